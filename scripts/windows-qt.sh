#!/usr/bin/env bash
# Builds Qt for 64-bit Windows once, from the distribution's own qt6-base source
# package of the host Qt's version (the cross build runs the host's Qt tools), into
# the user's cache folder, where every later build finds it; its source and build tree
# are removed once it is installed. Prints the folder.
# Only what the program uses: Core, Gui, Widgets, PrintSupport, Test, the Windows
# platform plugin and style. Tablet input is off: the distribution's source leaves out
# the tablet headers it needs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/setup.sh"

version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
upstream=${version#*:}
upstream=${upstream%%+*}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/ardelka
prefix=$cache/qt-$upstream-mingw64
if [ -f "$prefix/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
  echo "$prefix"
  exit 0
fi
ardelka_install_missing >&2

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

# The source package comes from the suites the system already uses.
ardelka_enable_sources() {
  apt-cache showsrc qt6-base 2>/dev/null | grep -qx "Version: $version" && return 0
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    case "$f" in *ardelka-src.sources) continue ;; esac
    grep -q '^Types:.*\bdeb\b' "$f" || continue
    sed 's/^Types:.*/Types: deb-src/' "$f"
    echo
  done | "${sudo[@]}" tee /etc/apt/sources.list.d/ardelka-src.sources >/dev/null
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list |
      "${sudo[@]}" tee /etc/apt/sources.list.d/ardelka-src.list >/dev/null
  fi
  "${sudo[@]}" apt-get update -qq
}

src=$cache/src/qtbase-$upstream
if [ ! -f "$src/CMakeLists.txt" ]; then
  ardelka_enable_sources
  mkdir -p "$cache/src"
  rm -rf "$cache/src/fetch"
  mkdir "$cache/src/fetch"
  (cd "$cache/src/fetch" && apt-get source -qq "qt6-base=$version" >&2)
  rm -rf "$src"
  mv "$cache/src/fetch/$(cd "$cache/src/fetch" && ls -d qt6-base-*/ | head -1)" "$src"
  rm -rf "$cache/src/fetch"
fi

build=$cache/build/qt-$upstream-mingw64
log=$cache/qt-$upstream-mingw64.log
mkdir -p "$build"
start=$(date +%s)
echo "Building Qt $upstream for Windows into $prefix (log: $log)" >&2
{
  echo "start: $(date -u)"
  cmake -S "$src" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_pkg_config=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_icu=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_tabletevent=OFF \
    -DFEATURE_vulkan=OFF -DFEATURE_zstd=OFF
  cmake --build "$build" --parallel "${ARDELKA_JOBS:-2}"
  cmake --install "$build"
  echo "end: $(date -u), $(( ($(date +%s) - start) / 60 )) minutes"
} >"$log" 2>&1 || { echo "Qt build failed, see $log" >&2; tail -30 "$log" >&2; exit 1; }
echo "Qt $upstream for Windows built in $(( ($(date +%s) - start) / 60 )) minutes" >&2
echo "$(( ($(date +%s) - start) / 60 )) minutes, $(date -u)" >"$prefix/ardelka-build-time.txt"
# Only the installed Qt is needed from now on: its source and build tree (over 2 GB) go.
rm -rf "$build" "$src"
rmdir "$cache/build" "$cache/src" 2>/dev/null || true
echo "$prefix"
