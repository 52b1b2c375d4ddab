#!/usr/bin/env bash
# Starts the main program. On a machine whose configuration names no data location yet, it first
# creates a demonstration data directory, filled with demonstration clients and exams when it is new,
# and a demonstration administration code (printed once).
set -euo pipefail
build=${1:-build}
bin="$build/bin"

if [[ ! -x "$bin/Aprumeta" || ! -x "$bin/aprumeta-setup" ]]; then
  echo "run-demo: $bin/Aprumeta is not built; run 'make build' first." >&2
  exit 1
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "run-demo: no graphical display here (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
  echo "          Run it from a desktop session, or under a virtual one: xvfb-run -a make run" >&2
  exit 1
fi

# The configuration file the programs read, and whether it already names a data location.
configured=0
config=$("$bin/aprumeta-setup" config-path) || configured=$?
[[ $configured -eq 0 || $configured -eq 3 ]] || exit "$configured"
user_config="$HOME/.config/aprumeta/aprumeta.ini"

if [[ $configured -eq 3 ]]; then
  if [[ -e "$config" && ! -w "$config" ]]; then
    # A system file we may not change: the demonstration goes into the user's own file.
    config=$user_config
  fi
  export APRUMETA_CONFIG=$config
  demo="${XDG_DATA_HOME:-$HOME/.local/share}/aprumeta/demo"
  if [[ -e "$demo" ]]; then
    echo "run-demo: using the demonstration data directory $demo"
    "$bin/aprumeta-setup" create --sqlite "$demo" --evaluator "CLÍNICA DEMONSTRAÇÃO" --complete-existing
  else
    echo "run-demo: creating a demonstration data directory in $demo, with two clients and their exams"
    echo "          (photographs, values and reports) to show the program in use"
    "$bin/aprumeta-setup" create --sqlite "$demo" --evaluator "CLÍNICA DEMONSTRAÇÃO" --demo
  fi
  chars=ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789
  code=
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    code+=${chars:$(( (RANDOM * 32768 + RANDOM) % ${#chars} )):1}
  done
  printf '%s\n' "$code" | "$bin/aprumeta-setup" access-code
  echo
  echo "  Demonstration administration code (Ctrl+Shift+I in the main window): $code"
  echo "  It is stored only as a salted hash in $config and is not shown again."
  echo
fi

export APRUMETA_CONFIG=$config
exec "$bin/Aprumeta"
