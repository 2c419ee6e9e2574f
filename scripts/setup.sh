# Installs the Debian packages the project needs that are missing, then configures
# and builds into build/. Sourced by ./ardelka.sh, ./test.sh and ./windows.sh.

# What building and running the editor needs (./ardelka.sh): the compiler, CMake, Qt
# with its translations and ICU, a font, and the virtual display with the tools that
# take its screenshot where there is no display.
ARDELKA_RUN_PACKAGES=(
  cmake g++ make pkg-config
  libicu-dev qt6-base-dev libgl-dev qt6-translations-l10n libfontconfig-dev
  fonts-dejavu-core
  xvfb xdotool imagemagick
)

# What the tests, the benchmarks, the packages and the Windows builds need besides.
ARDELKA_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev qt6-svg-dev
  xauth x11-utils acl xclip
  # What a desktop installs for Chinese, Japanese, Korean, Thai, Hindi, Arabic and emoji:
  # the benchmarks measure with them. The tests pass with them and with DejaVu alone
  # (scripts/dejavu-only.sh).
  fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji fonts-droid-fallback
  # DejaVu's Math TeX Gyre: a font of many advances without kerning, whose words the row
  # tests count (and the one Wine draws a missing Consolas with, where it is installed).
  fonts-dejavu-extra
  desktop-file-utils dpkg-dev binutils-mingw-w64-x86-64 lintian appstream
  g++-mingw-w64-x86-64-posix wine64 nsis ninja-build locales
)

# Installs what is missing of the lists named (run, test), or of both.
ardelka_install_missing() {
  local missing=() p list packages=()
  [ $# -gt 0 ] || set -- run test
  for list in "$@"; do
    case "$list" in
    run) packages+=("${ARDELKA_RUN_PACKAGES[@]}") ;;
    test) packages+=("${ARDELKA_TEST_PACKAGES[@]}") ;;
    *) echo "unknown package list $list" >&2; return 2 ;;
    esac
  done
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The Czech locale: under Wine the system's ANSI code page follows it (1250), which the
# Windows tests of the document layer check.
ardelka_czech_locale() {
  locale -a 2>/dev/null | grep -qix 'cs_CZ\.utf-\?8' && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Generating the locale cs_CZ.UTF-8"
  "${sudo[@]}" sed -i 's/^# *\(cs_CZ\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^cs_CZ\.UTF-8 UTF-8' /etc/locale.gen || echo 'cs_CZ.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo[@]}" locale-gen >/dev/null
}

# Extra arguments go to cmake's configure step (the tests build with -DARDELKA_CHECKS=ON).
ardelka_build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build build -j2
}
