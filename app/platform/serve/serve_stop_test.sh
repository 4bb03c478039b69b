#!/usr/bin/env bash
# Serve mode ends in order once its pools are running: the program answers a
# simulation (the blocking pool and the data-parallel pool start), then SIGTERM
# or the page's quit must end it with exit status 0, not kill it.
# Every wait is bounded; a program that does not end is killed and fails.
# Usage: serve_stop_test.sh <ketterly> sigterm|quit
set -euo pipefail
program=$1
how=$2
work=$(mktemp -d)
pid=
cleanup() {
  [[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home/.config" "$work/home/.local/share"
fail() {
  echo "$1"
  cat "$work/err.txt" 2>/dev/null || true
  exit 1
}

# The program's standard output comes through a pipe: its banner is read as
# it arrives, and the pipe's end tells when the program has ended.
coproc served {
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    ASAN_OPTIONS=detect_leaks=0 exec "$program" --serve --port 0 2>"$work/err.txt"
}
pid=$served_PID
# A copy of the pipe's end of our own, which stays open after the program ends.
exec {out}<&"${served[0]}"

IFS= read -r -t 60 -u "$out" banner || fail "Serve mode printed no address within 60 s."
[[ $banner =~ ^Ketterly\ is\ serving\ at\ http://127\.0\.0\.1:([0-9]+)/\?token=([0-9a-f]+)$ ]] ||
  fail "Serve mode printed '$banner' instead of its address."
port=${BASH_REMATCH[1]}
token=${BASH_REMATCH[2]}

invoke() {
  curl -sS --max-time 120 -X POST -H "X-Ketterly-Token: $token" -H 'Content-Type: application/json' \
    --data-binary @- "http://127.0.0.1:$port/invoke/$1"
}
motor=$(echo '{}' | invoke templates | jq -c '.[0].motor')
answer=$(jq -c '{motor: .}' <<<"$motor" | invoke simulate) || fail "The simulation was not answered."
jq -e 'type == "object"' <<<"$answer" >/dev/null || fail "The simulation answered ${answer:0:300}"

if [[ $how == sigterm ]]; then
  # Every thread but the one that waits for the stop signals holds SIGTERM; the
  # system would hand it to any thread that does not, which ends the process.
  open=0
  for status_file in /proc/"$pid"/task/*/status; do
    mask=$(awk '/^SigBlk:/ { print $2 }' "$status_file" 2>/dev/null) || continue
    [[ -n $mask ]] || continue
    if (((16#$mask & 0x4000) == 0)); then open=$((open + 1)); fi
  done
  ((open <= 1)) || fail "$open of serve mode's threads take SIGTERM; only the one waiting for it may."

  kill -TERM "$pid"
else
  [[ $(echo '{}' | invoke quit_app) == null ]] || fail "The page's quit was not answered."
fi
# Whatever else it prints, the pipe ends when the program does.
status=0
while :; do
  IFS= read -r -t 60 -u "$out" line || { status=$?; break; }
done
((status <= 128)) || fail "Serve mode was still running 60 s after the $how."
code=0
wait "$pid" || code=$?
pid=
((code == 0)) || fail "Serve mode ended with status $code after the $how, not 0."
echo "Serve mode ended with status 0 after the $how."
