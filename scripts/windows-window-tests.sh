#!/usr/bin/env bash
# Cross-builds the kit's, the editor's and the window's tests for 64-bit Windows (into
# build-win-qt/) against the cached Qt for Windows, and runs them under Wine offscreen in
# the Czech locale. Part of ./test.sh. It never builds Qt: without the cached Qt (made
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
ctest --test-dir build-win-qt --output-on-failure -j2 --timeout 300
