#!/usr/bin/env bash
# Cross-builds the document layer and its tests for 64-bit Windows (into build-win/)
# and runs them under Wine in the Czech locale, where the system's ANSI code page is
# 1250. Part of ./test.sh; needs no Qt for Windows.
set -euo pipefail
cd "$(dirname "$0")/.."
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX=${XDG_CACHE_HOME:-$HOME/.cache}/ardelka/wine64
export WINEDEBUG=-all LANG=cs_CZ.UTF-8 LC_ALL=cs_CZ.UTF-8
# No offers to install Mono or Gecko while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the Wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1
fi
cmake -S tests/document/win32 -B build-win --toolchain "$PWD/cmake/mingw-w64.cmake" >/dev/null
cmake --build build-win -j2
# One server for all the test programs: left to itself it quits a moment after each
# program ends, and a program starting just then loses its connection to it.
wineserver="$(dirname "$wine")/wineserver"
"$wineserver" -k 2>/dev/null || true
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true' EXIT
# The services a first program starts stay with the server: started here, they hold no
# test's output open.
"$wine" cmd /c exit >/dev/null 2>&1 || true
ctest --test-dir build-win --output-on-failure -j2 --timeout 300
