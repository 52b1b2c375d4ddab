#!/usr/bin/env bash
# Every window on a 1366 x 768 desktop with a window manager (Xvfb and Openbox), as on a clinic's
# laptop: one PNG of the whole screen per window, into FOLDER.
#   tools/desktop-screenshots.sh BUILD FOLDER [WIDTHxHEIGHT]
set -euo pipefail
build=${1:-build}
folder=${2:-$build/screenshots-1366}
size=${3:-1366x768}
mkdir -p "$folder"

display=:$(( 90 + RANDOM % 100 ))
Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
wm=
config=
trap 'kill $wm $xvfb 2>/dev/null || true; rm -f "$config"' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
# Openbox keeps a task bar's 40 pixels free at the bottom, as a desktop panel would.
config=$(mktemp --suffix=.xml)
cat >"$config" <<'XML'
<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>0</top><bottom>40</bottom><left>0</left><right>0</right></margins>
</openbox_config>
XML
openbox --config-file "$config" >/dev/null 2>&1 &
wm=$!
sleep 1
env -u QT_QPA_PLATFORM "$build/bin/aprumeta-screenshots" --desktop "$folder"
