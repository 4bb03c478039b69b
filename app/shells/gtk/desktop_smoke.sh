#!/usr/bin/env bash
# Desktop smoke test: starts the program on a virtual display with its own
# session bus, lets the page answer one command through the bridge, and checks
# that the window has the program's icon and its picture shows the page,
# rendered with its style sheets.
# Usage: desktop_smoke.sh <ketterly>
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"

# GTK and fontconfig keep caches for the life of the process; they are not ours.
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  ASAN_OPTIONS=detect_leaks=0 KETTERLY_SMOKE_DIR="$work" \
  timeout 120 xvfb-run -a -s "-screen 0 1400x900x24" dbus-run-session -- "$program" >"$work/log.txt" 2>&1 || {
  cat "$work/log.txt"; echo "The desktop smoke test could not run the program."; exit 1; }

answer=$(cat "$work/bridge.txt" 2>/dev/null || true)
if [[ $answer != "0.34.0" ]]; then
  grep -i console "$work/log.txt" || true
  echo "The page's command through the bridge answered '$answer', not the version."; exit 1
fi
# The window manager was given the program's icon at each size it ships.
icon=$(cat "$work/icon.txt" 2>/dev/null || true)
if [[ $icon != "16x16 32x32 48x48 256x256" ]]; then
  echo "The window's icon holds '$icon', not the program's icon at 16, 32, 48 and 256 pixels."; exit 1
fi
spread=$(identify -format "%[fx:standard_deviation]" "$work/window.png")
if ! awk -v s="$spread" 'BEGIN { exit !(s > 0.001) }'; then
  echo "The window's picture is blank (spread $spread)."; exit 1
fi
# The rendered page, not only some pixels: its text brings many colours (edges
# smoothed against the background) and the style sheets give the sidebar its
# colour (light or dark theme) down its left edge.
colours=$(identify -format "%k" "$work/window.png")
if ((colours < 50)); then
  echo "The window's picture shows no rendered page: only $colours colours."; exit 1
fi
sidebar=$(convert "$work/window.png" -format "%[pixel:p{100,600}]" info:)
if [[ $sidebar != "srgb(15,27,45)" && $sidebar != "srgb(22,36,61)" ]]; then
  echo "The window's picture shows the page without its style: the sidebar is $sidebar."; exit 1
fi
[[ -f $work/home/Documents/Brennock/Apps/Ketterly.json ]] || { echo "No presence record was written."; exit 1; }
for registry in eb-fields.json eb-reference-motors.json; do
  [[ -f $work/home/Documents/Brennock/$registry ]] || { echo "The registry $registry was not published."; exit 1; }
done
echo "Desktop smoke test passed: bridge answered $answer, icon $icon, picture spread $spread, $colours colours."
