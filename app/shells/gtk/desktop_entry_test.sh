#!/usr/bin/env bash
# The installed desktop entry names an icon that the install puts where the
# desktop looks for it, at every size the program ships, and starts the
# program the build installs.
# Usage: desktop_entry_test.sh <build folder> <program file name>
set -euo pipefail
build=$1
program=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" --component desktop >/dev/null

entry=$prefix/share/applications/org.brennock.Ketterly.desktop
[[ -f $entry ]] || { echo "No desktop entry was installed."; exit 1; }
icon=$(sed -n 's/^Icon=//p' "$entry")
[[ -n $icon ]] || { echo "The desktop entry names no icon."; exit 1; }
for size in 16 32 48 256; do
  file=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
  [[ -f $file ]] || { echo "The icon $icon is not installed at ${size} pixels ($file)."; exit 1; }
  got=$(identify -format "%wx%h" "$file")
  [[ $got == "${size}x${size}" ]] || { echo "The ${size}-pixel icon is $got."; exit 1; }
done
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[[ $exec_name == "$program" ]] || { echo "The entry starts '$exec_name', not the program '$program'."; exit 1; }
echo "The desktop entry's icon $icon is installed at 16, 32, 48 and 256 pixels."
