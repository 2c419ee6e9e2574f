#!/usr/bin/env bash
# Cross-builds the kit's, the editor's and the window's tests for 64-bit Windows (into
# build-win-qt/) against the cached Qt for Windows, and runs them under Wine offscreen in
# the Czech locale, then the row tests once more with Windows's own font engine on a
# virtual display. Part of ./test.sh. It never builds Qt: without the cached Qt (made
# once by ./windows.sh or scripts/windows-qt.sh) it says so and does nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine.sh
version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
upstream=${version#*:}
upstream=${upstream%%+*}
qt=${XDG_CACHE_HOME:-$HOME/.cache}/ardelka/qt-$upstream-mingw64
if [ ! -f "$qt/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
  echo "SKIPPED: the window tests for Windows: no Qt for Windows in $qt" \
    "(made once, in about half an hour, by ./windows.sh or scripts/windows-qt.sh)"
  exit 0
fi
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
cmake -S tests/win32 -B build-win-qt -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" >/dev/null
cmake --build build-win-qt -j"${ARDELKA_JOBS:-2}"
ardelka_wine_server
# Now and then (about once in twenty runs of the work test, more often on a busy machine)
# a program under Wine stops for good inside Wine's PeekMessageW, or inside a wait for
# messages asked to return at once, using no processor: a test that runs out of time is
# run again, up to five times in all; one that fails is not.
ctest --test-dir build-win-qt --output-on-failure -j2 --timeout 180 --repeat after-timeout:5

# The row counts once more with Windows's own font engine (Qt's Windows platform, on a
# virtual display): there, fonts have whole-pixel advances, Wine draws a missing font
# in one of many advances, and each script is matched a font of its own. Each test runs
# in a process of its own: Qt's font fallback under Wine crashes in its font database
# when it looks for CJK punctuation in DejaVu Sans Mono after the fonts of Japanese,
# Korean, Thai and Hindi were loaded (inside QFontMetricsF::inFontUcs4), and on emoji
# with modifiers in any case, so the tests of those are left out.
display=$(( 190 + RANDOM % 50 ))
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; "$wineserver" -k 2>/dev/null || true' EXIT
sleep 1
qtbin="Z:${qt//\//\\}\\bin"
rows=build-win-qt/bin/editor_row_predictor_test.exe
tests=$(DISPLAY=":$display" WINEPATH="$qtbin" "$wine" "$rows" -platform windows --gtest_list_tests \
  --gtest_filter='-*RowsOfEveryScript*:*RandomClusters*' | tr -d '\r' |
  awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
[ -n "$tests" ] || { echo "no row tests found in $rows"; exit 1; }
for test in $tests; do
  for attempt in 1 2 3 4 5; do # run again only when it ran out of time, as the tests above
    status=0
    DISPLAY=":$display" WINEPATH="$qtbin" timeout 300 "$wine" "$rows" -platform windows \
      --gtest_brief=1 --gtest_filter="$test" || status=$?
    [ $status -eq 124 ] || break
    echo "$test ran out of time (attempt $attempt)"
  done
  [ $status -eq 0 ] || { echo "FAILED: $test with Windows's font engine"; exit 1; }
done
echo "the row tests passed with Windows's font engine:" $tests
