#!/usr/bin/env bash
# Checks of the installed program. Usage: install_test.sh CHECK BUILD-DIR TOOL
#   tree     TOOL is cmake:  `cmake --install --strip` into a temporary prefix gives exactly the expected
#                            files: a stripped, hardened program, a valid desktop entry and description
#                            for software centres, the icons, a manual page man reads without a warning
#   deb      TOOL is cpack:  `cpack -G DEB` gives a package with those files and the run-time
#                            dependencies, which lintian accepts
#   windres  TOOL is windres: the Windows resource script compiles, with icon, version and manifest
set -u
check=$1
build=$2
tool=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

icon_sizes="256 128 96 72 64 48 32 24 16"

# The files an installation holds, relative to its prefix.
expected_files() {
  echo bin/ardelka
  echo share/applications/com.example.ardelka.desktop
  echo share/metainfo/com.example.ardelka.metainfo.xml
  for size in $icon_sizes; do
    echo "share/icons/hicolor/${size}x${size}/apps/ardelka.png"
  done
  echo share/icons/hicolor/scalable/apps/ardelka.svg
  echo share/man/man1/ardelka.1.gz
  echo share/doc/ardelka/copyright
  echo share/doc/ardelka/changelog.gz
  echo share/lintian/overrides/ardelka
}

# What the program's file says of itself: stripped, and built with the usual hardening.
check_program() { # file
  local sections dynamic symbols
  sections=$(readelf -SW "$1")
  dynamic=$(readelf -dW "$1")
  symbols=$(readelf --dyn-syms -W "$1")
  echo "$sections" | grep -q '\.symtab' && fail "the program is not stripped" || ok "the program is stripped"
  readelf -hW "$1" | grep -q 'Type: *DYN' && ok "a position-independent program" || fail "not position-independent"
  readelf -lW "$1" | grep -q 'GNU_RELRO' && ok "RELRO" || fail "no RELRO"
  echo "$dynamic" | grep -Eq '\((FLAGS|FLAGS_1)\).*\bNOW\b' && ok "immediate binding" || fail "no immediate binding"
  echo "$symbols" | grep -q '__stack_chk_fail' && ok "stack protection" || fail "no stack protection"
}

# Every source of the program was compiled with fortified functions and stack protection
# (whether a call can be fortified shows in the program only where a buffer's size is known
# when it is compiled).
check_compiled() { # build folder
  local commands
  commands=$(grep -E '"command": .*/(document/[a-z]+|toolkit|editor|forms|app)/[A-Za-z0-9]+\.cpp' "$1/compile_commands.json")
  [ -n "$commands" ] || { fail "no compile commands of the program"; return; }
  echo "$commands" | grep -v -- '-D_FORTIFY_SOURCE=2' && fail "compiled without fortified functions" \
    || ok "compiled with fortified functions"
  echo "$commands" | grep -v -- '-fstack-protector-strong' && fail "compiled without stack protection" \
    || ok "compiled with stack protection"
}

same_list() { # description, expected file, actual file
  if diff -u "$2" "$3"; then ok "$1"; else fail "$1"; fi
}

case "$check" in
tree)
  "$tool" --install "$build" --strip --prefix "$work/prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
  prefix=$work/prefix
  expected_files | sort >"$work/expected"
  (cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$work/actual"
  same_list "the installed files" "$work/expected" "$work/actual"
  [ -x "$prefix/bin/ardelka" ] && ok "the program is executable" || fail "the program is not executable"
  check_program "$prefix/bin/ardelka"
  check_compiled "$build"
  if desktop-file-validate "$prefix/share/applications/com.example.ardelka.desktop"; then
    ok "the desktop entry is valid"
  else
    fail "desktop-file-validate"
  fi
  metainfo=$prefix/share/metainfo/com.example.ardelka.metainfo.xml
  if appstreamcli validate --pedantic --no-net "$metainfo"; then ok "the description for software centres is valid"
  else fail "appstreamcli validate"; fi
  grep -q '<launchable type="desktop-id">com.example.ardelka.desktop</launchable>' "$metainfo" \
    && ok "it names the desktop entry" || fail "it does not name the desktop entry"
  for size in $icon_sizes; do
    got=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x${size}/apps/ardelka.png" 2>&1)
    [ "$got" = "${size}x${size}" ] && ok "icon ${size}x${size}" || fail "icon ${size}x${size} is $got"
  done
  grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/ardelka.svg" && ok "a scalable icon" || fail "no scalable icon"
  # As lintian reads a manual page: every warning of man and groff counts.
  page=$prefix/share/man/man1/ardelka.1.gz
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >"$work/man.out" 2>"$work/man.err"
  [ -s "$work/man.out" ] && [ ! -s "$work/man.err" ] && ok "man reads the manual page without a warning" \
    || { cat "$work/man.err"; fail "man on the manual page"; }
  for part in SYNOPSIS ENCODINGS KEYS FILES 'EXIT STATUS'; do
    zcat "$page" | grep -q "^\.SH \"\?$part" && ok "the manual page tells $part" || fail "no $part in the manual page"
  done
  ;;
deb)
  (cd "$build" && "$tool" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
  deb=$(ls "$work"/package/*.deb 2>/dev/null | head -1)
  if [ -z "$deb" ]; then
    fail "no package was made"
  else
    expected_files | sed 's|^|usr/|' | sort >"$work/expected"
    dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort >"$work/actual"
    same_list "the package's files" "$work/expected" "$work/actual"
    [ "$(dpkg-deb -f "$deb" Package)" = ardelka ] && ok "package name" || fail "package name"
    [ "$(dpkg-deb -f "$deb" Version)" = 1.0.0.3 ] && ok "package version" || fail "package version"
    depends=$(dpkg-deb -f "$deb" Depends)
    for library in 'libqt6core6' 'libqt6gui6' 'libqt6widgets6' 'libicu[0-9]+'; do
      if echo "$depends" | grep -Eq "(^|, )$library( |,|$)"; then ok "depends on $library"
      else fail "no dependency on $library in: $depends"; fi
    done
    mkdir "$work/unpacked"
    dpkg-deb -x "$deb" "$work/unpacked"
    check_program "$work/unpacked/usr/bin/ardelka"
    # lintian: no error, no warning, of its notes none on hardening, and nothing overridden
    # but the one the package says is no fault.
    lintian --info --display-info --show-overrides "$deb" >"$work/lintian.log" 2>/dev/null
    grep -E '^[EW]: ' "$work/lintian.log" && fail "lintian reports errors or warnings" || ok "lintian: no errors or warnings"
    grep -E '^I: .*hardening' "$work/lintian.log" && fail "lintian finds hardening missing" || ok "lintian: hardened"
    grep -E '^O: ' "$work/lintian.log" | grep -v 'hardening-no-fortify-functions \[usr/bin/ardelka\]' \
      && fail "lintian findings overridden" || ok "lintian: only the fortification note overridden"
  fi
  ;;
windres)
  script="$build/app/ardelka.rc"
  # Only the preprocessor of the host is needed: the script includes no Windows headers.
  pp=(--preprocessor=cpp --preprocessor-arg=-P)
  "$tool" "${pp[@]}" -i "$script" -O coff -o "$work/ardelka.res.o" || fail "compiling to an object file"
  "$tool" "${pp[@]}" -i "$script" -O res -o "$work/ardelka.res" || fail "compiling to a resource file"
  "$tool" -i "$work/ardelka.res" -O rc >"$work/back.rc" 2>&1 || fail "reading the resources back"
  expect() { # description, extended regular expression
    grep -Eq "$2" "$work/back.rc" && ok "$1" || fail "$1"
  }
  expect "the icon group MAINICON" '^"MAINICON" 14 '
  expect "eight images in it" 'Has 8 elements'
  [ "$(grep -c 'RT_ICON \*/' "$work/back.rc")" = 8 ] && ok "eight icon images" || fail "eight icon images"
  [ "$(grep -Ec '", 1, 32, ' "$work/back.rc")" = 8 ] && ok "all of 32-bit colour" || fail "all of 32-bit colour"
  expect "file version 1.0.0.3" '^ FILEVERSION 1, 0, 0, 3$'
  expect "product version 1.0.0.0" '^ PRODUCTVERSION 1, 0, 0, 0$'
  expect "the manifest, identifier 1" '^1 24 '
  expect "per-monitor awareness in it" 'PerMonitorV2'
  ;;
*)
  echo "unknown check $check"; exit 2 ;;
esac

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
