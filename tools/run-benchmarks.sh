#!/usr/bin/env bash
# Runs every benchmark program of the build; each prints its figures beside the reference it is
# compared with, measured in the same run.
set -euo pipefail
build=${1:-build}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for b in "$build"/bin/bench_*; do
  [[ -x "$b" ]] || continue
  echo "== $(basename "$b")"
  "$b"
done
