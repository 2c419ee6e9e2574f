#!/usr/bin/env bash
# Times a whole desktop program from its start until it is idle: the moment its CPU time
# last grew before it stayed still for a second. The program runs on its own virtual
# display (Xvfb), so a peer editor can be timed the same way on the same file:
#
#   bench/idle.sh [-n RUNS] FILE -- COMMAND [ARGS...]     (FILE is appended to ARGS)
#
#   build/bench/window/bench_window write 20 asia /tmp/asia.txt
#   bench/idle.sh -n 5 /tmp/asia.txt -- build/app/ardelka
#   bench/idle.sh -n 5 /tmp/asia.txt -- geany -i -m
#
# Prints each run's time to idle and CPU time, then their medians. The CPU time is the
# process's own (all its threads), sampled every 10 ms, so figures are good to about
# 20 ms. Needs Xvfb and xdpyinfo (scripts/setup.sh installs them); the peers are not
# installed by it.
set -euo pipefail
runs=3
if [ "${1:-}" = "-n" ]; then
  runs=$2
  shift 2
fi
file=$1
shift
[ "${1:-}" = "--" ] && shift
[ $# -gt 0 ] || { echo "usage: $0 [-n RUNS] FILE -- COMMAND [ARGS...]" >&2; exit 2; }

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
home=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; rm -rf "$home"' EXIT
# Qt ends a program with an abort when the display does not answer yet.
for ((i = 0; i < 100; i++)); do
  xdpyinfo -display "$display" >/dev/null 2>&1 && break
  sleep 0.1
done
if ! xdpyinfo -display "$display" >/dev/null 2>&1; then
  echo "$0: the virtual display $display never answered" >&2
  exit 1
fi
sleep 0.5 # and has settled

ticks=$(getconf CLK_TCK)
cpu_of() { # utime + stime of the process, in clock ticks
  awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo -1
}
now_ms() { date +%s%3N; }

idle=() cpu=()
for ((run = 1; run <= runs; run++)); do
  # A fresh home each run: no peer keeps a session or recent files between runs.
  rm -rf "$home"/* "$home"/.[!.]* 2>/dev/null || true
  start=$(now_ms)
  DISPLAY=$display HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
    "$@" "$file" >/dev/null 2>&1 &
  pid=$!
  # Idle: under 30 ms of CPU in the last second (a blinking caret costs a little). The
  # time to idle is the first sample after which at most 20 ms more were spent.
  times=() cpus=()
  while :; do
    sleep 0.01
    c=$(cpu_of $pid)
    if [ "$c" -lt 0 ]; then # a program that ended before it was idle measured nothing
      status=0
      wait $pid 2>/dev/null || status=$?
      echo "$0: run $run: the program ended before it was idle (exit status $status)" >&2
      exit 1
    fi
    times+=("$(now_ms)") cpus+=("$c")
    n=${#times[@]}
    for ((i = n - 1; i > 0 && times[n - 1] - times[i] < 1000; i--)); do :; done
    [ $((times[n - 1] - times[i])) -ge 1000 ] && [ $((c - cpus[i])) -lt $((3 * ticks / 100)) ] && break
  done
  n=${#cpus[@]}
  for ((i = 0; i < n && cpus[n - 1] - cpus[i] > 2 * ticks / 100; i++)); do :; done
  last=${cpus[n - 1]} last_at=${times[i]}
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  idle+=("$((last_at - start))") cpu+=("$((last * 1000 / ticks))")
  echo "run $run: idle after ${idle[-1]} ms, CPU ${cpu[-1]} ms"
done
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
echo "median: idle after $(median "${idle[@]}") ms, CPU $(median "${cpu[@]}") ms ($runs runs, $*)"
