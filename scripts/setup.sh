# Installs every Debian package the project needs that is missing, then configures
# and builds into build/. Sourced by ./test.sh and ./ardelka.sh.

ARDELKA_PACKAGES=(
  cmake g++ make pkg-config
  libicu-dev libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev qt6-translations-l10n qt6-svg-dev
  fonts-dejavu-core
  xvfb xauth xdotool x11-utils imagemagick acl xclip
  desktop-file-utils dpkg-dev binutils-mingw-w64-x86-64 lintian appstream
  g++-mingw-w64-x86-64-posix wine64 nsis ninja-build locales
)

ardelka_install_missing() {
  local missing=() p
  for p in "${ARDELKA_PACKAGES[@]}"; do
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
