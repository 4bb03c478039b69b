#!/usr/bin/env bash
# Started for a window where there is no display, the program says that it
# cannot run and why, and ends with start-up's failure status instead of the
# toolkit's own message and status.
# Usage: no_display_test.sh <ketterly>
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"

# No X display and no Wayland socket: the runtime folder is empty.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u GDK_BACKEND HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
  XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" ASAN_OPTIONS=detect_leaks=0 \
  timeout 60 "$program" >"$work/out.txt" 2>"$work/err.txt" || status=$?
fail() {
  echo "$1"
  echo "--- standard error:"
  cat "$work/err.txt"
  exit 1
}
((status == 101)) || fail "The program ended with status $status, not 101."
mapfile -t lines <"$work/err.txt"
[[ ${lines[0]-} == "error while running Ketterly" ]] || fail "The first line of standard error is '${lines[0]-}'."
[[ ${lines[1]-} == *display* ]] || fail "The second line does not give the toolkit's reason: '${lines[1]-}'."
((${#lines[@]} == 2)) || fail "Standard error holds ${#lines[@]} lines, not the two of the failure."
[[ ! -s $work/out.txt ]] || fail "The program wrote to standard output: $(cat "$work/out.txt")"
# Nothing of a started program was left behind.
[[ ! -e $work/home/Documents/Brennock/Apps/Ketterly.json ]] || fail "A presence record was written."
echo "Without a display: status $status, '${lines[1]}'."
