#!/usr/bin/env bash
# Starts the main program. On a machine whose configuration names no data location yet, it first
# creates a demonstration data directory and a demonstration administration code (printed once).
set -euo pipefail
build=${1:-build}
bin="$build/bin"
alias_name=Aprumeta_V_3_0

if [[ ! -x "$bin/Aprumeta" || ! -x "$bin/aprumeta-setup" ]]; then
  echo "run-demo: $bin/Aprumeta is not built; run 'make build' first." >&2
  exit 1
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "run-demo: no graphical display here (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
  echo "          Run it from a desktop session, or under a virtual one: xvfb-run -a make run" >&2
  exit 1
fi

# The configuration file the programs read: APRUMETA_CONFIG, else the user's, else the system's.
user_config="$HOME/.config/aprumeta/aprumeta.ini"
if [[ -n "${APRUMETA_CONFIG:-}" ]]; then
  config=$APRUMETA_CONFIG
elif [[ -f "$user_config" ]]; then
  config=$user_config
elif [[ -f /etc/aprumeta/aprumeta.ini ]]; then
  config=/etc/aprumeta/aprumeta.ini
else
  config=$user_config
fi

has_alias() {
  [[ -f "$1" ]] && awk -v s="[$alias_name]" '
    $0 == s { inside = 1; next }
    /^\[/ { inside = 0 }
    inside && /^engine=/ { found = 1 }
    END { exit !found }' "$1"
}

if ! has_alias "$config"; then
  if [[ -e "$config" && ! -w "$config" ]]; then
    # A system file we may not change: the demonstration goes into the user's own file.
    config=$user_config
  fi
  export APRUMETA_CONFIG=$config
  demo="${XDG_DATA_HOME:-$HOME/.local/share}/aprumeta/demo"
  echo "run-demo: creating a demonstration data directory in $demo"
  "$bin/aprumeta-setup" create --sqlite "$demo" --evaluator "CLÍNICA DEMONSTRAÇÃO" --complete-existing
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
