#!/usr/bin/env bash
# Sets up everything on a fresh Debian machine, builds Ardelka and starts it:
#   ./ardelka.sh [FILE]
# Without a display it runs on a virtual X display, saves a screenshot of the
# window, prints where, and ends.
set -euo pipefail
caller=$(pwd)
cd "$(dirname "$0")"
root=$(pwd)
source scripts/setup.sh
ardelka_install_missing run
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target ardelka -j2
app="$root/build/app/ardelka"
cd "$caller"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$app" "$@"
fi

echo "No display available: running Ardelka on a virtual X display to take a screenshot."
shots=$(mktemp -d)
# Xvfb picks a free display itself and writes its number once it accepts clients;
# -noreset keeps it from restarting (and refusing clients) when the last one leaves.
Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 -nolisten tcp 3>"$shots/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 200); do [ -s "$shots/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$shots/display")"
QT_QPA_PLATFORM=xcb "$app" "$@" &
pid=$!
window=""
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --name " - Ardelka$" 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
sleep 1
shot="$shots/ardelka.png"
if [ -n "$window" ]; then
  import -window "$window" "$shot"
else
  import -window root "$shot"
fi
kill "$pid" 2>/dev/null || true
echo "Screenshot: $shot"
