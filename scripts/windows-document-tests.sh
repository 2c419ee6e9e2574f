#!/usr/bin/env bash
# Cross-builds the document layer and its tests for 64-bit Windows (into build-win/)
# and runs them under Wine in the Czech locale, where the system's ANSI code page is
# 1250. Part of ./test.sh; needs no Qt for Windows.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine.sh
cmake -S tests/document/win32 -B build-win --toolchain "$PWD/cmake/mingw-w64.cmake" >/dev/null
cmake --build build-win -j2
ardelka_wine_server
ctest --test-dir build-win --output-on-failure -j2 --timeout 300
