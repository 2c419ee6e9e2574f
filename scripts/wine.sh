# Wine as every Windows test runs it: the project's own prefix (made on first use) in
# the Czech locale, where the system's ANSI code page is 1250. Sourced by the scripts
# that run Wine; sets $wine and $wineserver.

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver="$(dirname "$wine")/wineserver"
export WINEPREFIX=${XDG_CACHE_HOME:-$HOME/.cache}/ardelka/wine64
export WINEDEBUG=-all LANG=cs_CZ.UTF-8 LC_ALL=cs_CZ.UTF-8
# No offers to install Mono or Gecko while the prefix is made, and no menu builder: it
# would put menu entries and icons of whatever runs into the home folder.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# A program that crashes prints its backtrace and ends: the crash dialog Wine shows on a
# display would wait for a click that never comes.
ardelka_wine_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the Wine prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    "$wine" wineboot --init >/dev/null 2>&1
  fi
  grep -q '"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg" 2>/dev/null ||
    "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
}

# One server for all the programs of a run, stopped when the script ends: left to itself
# it quits a moment after each program ends, and a program starting just then loses its
# connection to it. The services a first program starts (and the desktop and the COM
# server that the first window brings up) stay with the server: started here, they hold
# no test's output open. Only this prefix's server is ever stopped.
ardelka_wine_server() {
  ardelka_wine_prefix
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -p
  trap '"$wineserver" -k 2>/dev/null || true' EXIT
  "$wine" cmd /c exit >/dev/null 2>&1 || true
  "$wine" rundll32.exe user32.dll,GetDesktopWindow >/dev/null 2>&1 || true
}

# Runs the uninstaller in a program folder silently and waits until it is done: it runs
# from a copy of itself and returns at once, and its last step is the "Open with" keys.
ardelka_wine_uninstall() { # PROGRAM_FOLDER
  "$wine" "$1/Uninstall.exe" /S
  for _ in $(seq 60); do
    "$wine" reg query 'HKCU\Software\Classes\Applications\ardelka.exe' >/dev/null 2>&1 || break
    sleep 0.5
  done
  sleep 1
}
