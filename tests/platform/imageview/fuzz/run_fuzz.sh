#!/bin/sh
# Builds the object-block fuzz target with clang and runs it briefly on the seed corpus.
# Usage: run_fuzz.sh <source dir> <build dir> <seconds>
set -e
src="$1"; out="$2"; seconds="$3"
cmake -S "$src/tests/platform/imageview/fuzz" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAPRUMETA_SOURCE_DIR="$src" >/dev/null
cmake --build "$out" >/dev/null
mkdir -p "$out/corpus"
cp "$src"/tests/platform/imageview/fuzz/corpus/* "$out/corpus/" 2>/dev/null || true
cd "$out"
exec ./fuzz_objectblock -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 corpus
