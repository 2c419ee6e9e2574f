#!/usr/bin/env bash
# The installer for Windows, tested under Wine in the Czech locale without the program
# (which needs Qt for Windows): windows/installer-test packs a stand-in of the program's
# folder with the installer's own script and settings, as an earlier version and as the
# current one. The script that CPack makes must show the program's licence and speak
# Czech alone; silently, the earlier version installs for the user, with its Start-menu
# entries; the current one, installed over it, replaces it; its uninstaller removes every
# file and leaves the user's registry as it was before the first install. Part of
# ./test.sh; needs no Qt for Windows. Its Wine prefix is its own and new on every run
# (made in seconds, and removed after): nothing else that runs in the project's prefix
# meanwhile, and nothing an earlier run left, shows in the registry it compares.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/wine.sh
build=build-win-installer
work=$(mktemp -d)
export WINEPREFIX=$work/wine64
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

for version in earlier current; do
  earlier=OFF
  [ $version = earlier ] && earlier=ON
  cmake -S windows/installer-test -B "$build/$version" -DARDELKA_EARLIER=$earlier >/dev/null
  (cd "$build/$version" && cpack -G NSIS >"$work/cpack-$version.log" 2>&1) ||
    { cat "$work/cpack-$version.log"; echo "FAILED: cpack -G NSIS"; exit 1; }
done
trap 'rm -rf "$work"' EXIT
ardelka_wine_server
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT

# The script CPack made of the template.
script=$(ls "$build"/current/_CPack_Packages/*/NSIS/project.nsi)
licence=$(sed -n 's/^ *!insertmacro MUI_PAGE_LICENSE "\(.*\)"$/\1/p' "$script")
[ "$licence" = "$PWD/windows/Licence.txt" ] && ok "the licence page shows windows/Licence.txt" ||
  fail "the licence page shows '$licence'"
[ "$(head -c 3 windows/Licence.txt | od -An -tx1 | tr -d ' ')" = efbbbf ] && ok "the licence is UTF-8 with a byte-order mark" ||
  fail "the licence has no byte-order mark: the installer would read it in the ANSI code page"
[ "$(grep -o 'MUI_LANGUAGE "[A-Za-z]*"' "$script")" = 'MUI_LANGUAGE "Czech"' ] && ok "the installer speaks Czech alone" ||
  fail "the installer's languages: $(grep -o 'MUI_LANGUAGE "[A-Za-z]*"' "$script" | tr '\n' ' ')"
grep -Eq '\$DOCUMENTS|HKLM|SHCTX' "$script" && fail "the script writes or reads outside the user's own places" ||
  ok "the script keeps to the user's own places"

# The user's folders and registry as Wine has them.
user=${USER:-$(id -un)}
programs="$WINEPREFIX/drive_c/users/$user/AppData/Local/Programs/Ardelka"
menu="$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Ardelka"
registry() { # file
  "$wine" reg export 'HKCU\Software' "Z:${1//\//\\}" /y >/dev/null 2>&1
  iconv -f UTF-16 -t UTF-8 "$1" | tr -d '\r' | sed '/^$/d'
}
# Wine's own keys change as programs run; the program's shell keys are the system's.
registry_of_programs() { # file
  registry "$1" | awk '/^\[/ { keep = $0 !~ /\\(Wine|Microsoft\\Windows\\CurrentVersion\\Explorer)(\\|\])/ } keep'
}
installed_files() { (cd "$programs" 2>/dev/null && find . -type f | sed "s|^\./||" | LC_ALL=C sort | tr '\n' ' '); }
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# Keys every Windows has and a fresh prefix lacks: the parents of the install's own keys,
# which an uninstall rightly keeps.
"$wine" reg add 'HKCU\Software\Classes\Applications' /f >/dev/null 2>&1
"$wine" reg add "$uninstall_key" /f >/dev/null 2>&1
# And an empty key of .txt that was there before (as Explorer leaves one): the uninstaller
# removes only the keys the installer made.
"$wine" reg add 'HKCU\Software\Classes\.txt' /f >/dev/null 2>&1
"$wine" reg delete 'HKCU\Software\Classes\.txt\OpenWithList' /f >/dev/null 2>&1 || true
registry_of_programs "$work/before.reg" >"$work/before"
"$wine" "$build/earlier/setup.exe" /S
[ "$(installed_files)" = "Uninstall.exe ardelka.exe earlier.dll platforms/qwindows.dll " ] &&
  ok "the earlier version installs into the user's programs folder" || fail "installed files: $(installed_files)"
[ -f "$menu/Ardelka.lnk" ] && [ -f "$menu/Odinstalovat.lnk" ] && ok "Start menu: Ardelka, Odinstalovat" ||
  fail "Start menu: $(ls "$menu" 2>&1 | tr '\n' ' ')"
"$wine" reg query "$uninstall_key\\Ardelka" /v UninstallString 2>/dev/null | grep -q 'Ardelka\\Uninstall.exe"' &&
  ok "Apps and Features has it under HKCU" || fail "no uninstall key under HKCU"
"$wine" reg query 'HKCU\Software\Classes\Applications\ardelka.exe\shell\open\command' 2>/dev/null |
  grep -q 'Ardelka\\ardelka.exe" "%1"' && ok "offered under Open with" || fail "not offered under Open with"

"$wine" "$build/current/setup.exe" /S
[ "$(installed_files)" = "Uninstall.exe ardelka.exe platforms/qwindows.dll " ] &&
  ok "the current version, installed over it, replaces it" || fail "installed files after the second install: $(installed_files)"
[ "$("$wine" reg query "$uninstall_key" 2>/dev/null | grep -c 'Uninstall\\Ardelka')" = 1 ] &&
  ok "one uninstall key" || fail "uninstall keys: $("$wine" reg query "$uninstall_key" 2>/dev/null | tr -d '\r' | tr '\n' ' ')"

ardelka_wine_uninstall "$programs"
[ ! -d "$programs" ] && ok "the uninstaller removes the program's folder" || fail "left: $(installed_files)"
[ ! -d "$menu" ] && ok "and the Start-menu folder" || fail "left in the Start menu: $(ls "$menu" | tr '\n' ' ')"
registry_of_programs "$work/after.reg" >"$work/after"
if diff -u "$work/before" "$work/after"; then ok "the user's registry is as it was before"
else fail "the registry after the uninstall is not as it was before the install"; fi

[ $failures -eq 0 ] || { echo "$failures check(s) of the installer failed"; exit 1; }
echo "the installer's tests passed"
