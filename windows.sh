#!/usr/bin/env bash
# Ardelka for 64-bit Windows, made on Debian: installs what is missing, builds Qt for
# Windows once (scripts/windows-qt.sh, into the user's cache folder), cross-builds the
# program into build-windows/, packs ardelka-<version>-win64.zip and the installer
# ardelka-<version>-win64-setup.exe there, and tries both under Wine (windows/smoke-test.sh).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
ardelka_install_missing
ardelka_czech_locale

start=$(date +%s)
qt=$(scripts/windows-qt.sh)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
cmake -S . -B build-windows -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_BINDIR=. \
  -DARDELKA_TESTS=OFF -DARDELKA_BENCH=OFF >/dev/null
cmake --build build-windows -j2 --target ardelka
(cd build-windows && cpack -G ZIP && cpack -G NSIS)
version=$(sed -n 's/^project(Ardelka VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip=build-windows/ardelka-$version-win64.zip
setup=build-windows/ardelka-$version-win64-setup.exe
ls -l "$zip" "$setup"
echo "Built in $(( $(date +%s) - start )) s"
windows/smoke-test.sh "$zip" "$setup"
