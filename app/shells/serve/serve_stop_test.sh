#!/usr/bin/env bash
# Serve mode ends in order once its pools are running: the program answers a
# simulation (the blocking pool and the data-parallel pool start), then, while
# a long study runs, SIGTERM or the page's quit must end it with exit status 0,
# not kill it, and soon: the study stops as on Stop and still answers, rather
# than holding the program for the whole of its run (over a minute here).
# Every wait is bounded; a program that does not end is killed and fails.
# Usage: serve_stop_test.sh <ketterly> sigterm|quit
set -euo pipefail
program=$1
how=$2
work=$(mktemp -d)
pid=
helpers=()
cleanup() {
  [[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null || true
  for helper in "${helpers[@]}"; do kill "$helper" 2>/dev/null || true; done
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

# The page's event stream, read through a pipe: its first line says it is open.
mkfifo "$work/events"
curl -sSN --max-time 120 "http://127.0.0.1:$port/events?token=$token" >"$work/events" &
helpers+=($!)
exec {events}<"$work/events"
IFS= read -r -t 60 -u "$events" line || fail "The event stream did not open within 60 s."

# A trade-off of fifteen searches: far longer than the bound below.
jq -c '{request: {base: {motor: .,
    variables: [{label: "Core", paths: ["grains.0.sections.0.start.core_d", "grains.1.sections.0.start.core_d"],
                 min: 0.016, max: 0.03},
                {label: "Throat", paths: ["nozzle.throat_d"], min: 0.008, max: 0.014},
                {label: "Length", paths: ["grains.0.length", "grains.1.length"], min: 0.06, max: 0.12}],
    objective: {kind: "max_impulse"}, resolution: "normal"},
  against: "peak_pressure", lower_is_better: true, points: 15}}' \
  <<<"$(echo '{}' | invoke templates | jq -c '.[] | select(.name == "BATES stack") | .motor')" |
  invoke study_tradeoff >"$work/study.txt" &
study=$!
helpers+=($study)
# Running once its first report reaches the page.
deadline=$((SECONDS + 60))
until [[ $line == "event: study-progress" ]]; do
  ((SECONDS < deadline)) && IFS= read -r -t 60 -u "$events" line ||
    fail "The study sent no progress within 60 s."
done
# The rest of the stream is read away, so that the program never waits to write it.
cat <&"$events" >/dev/null &
helpers+=($!)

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
bound=15
deadline=$((SECONDS + bound))
status=0
while :; do
  ((SECONDS < deadline)) || { status=129; break; }
  IFS= read -r -t "$((deadline - SECONDS))" -u "$out" line || { status=$?; break; }
done
((status <= 128)) || fail "Serve mode was still running $bound s after the $how, a study in flight."
code=0
wait "$pid" || code=$?
pid=
((code == 0)) || fail "Serve mode ended with status $code after the $how, not 0."
wait "$study" || fail "The study in flight was not answered before serve mode ended."
[[ -s $work/study.txt ]] || fail "The study in flight was answered with nothing."
echo "Serve mode ended with status 0 after the $how."
