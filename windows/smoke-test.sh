#!/usr/bin/env bash
# The real program from the portable zip under Wine on a virtual display, in the Czech
# locale (ANSI code page 1250): it opens a Czech file given on its command line, shows
# its name in the caption, saves typed text in the file's own encoding with Ctrl+S,
# shows its About window, asks before Alt+F4 closes a modified document, carries its
# version 1.0.0.3, and leaves nothing in the registry after the system's Open and Font
# dialogs; then the installer installs, with its Start-menu entries, and uninstalls
# silently. (The installer's own tests: scripts/windows-installer-tests.sh.)
# Usage: smoke-test.sh ZIP SETUP.EXE
set -euo pipefail
zip=$(realpath "$1")
setup=$(realpath "$2")
source "$(dirname "$0")/../scripts/wine.sh"
ardelka_wine_prefix
work=$(mktemp -d)
pids=()
cleanup() {
  local p
  "$wineserver" -k 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "smoke test FAILED: $*" >&2; exit 1; }

# A window whose name matches, within the time given (seconds); prints its id.
wait_window() {
  local pattern=$1 seconds=$2 id
  for _ in $(seq $((seconds * 4))); do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -1) && [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.25
  done
  return 1
}

display=$(( 90 + RANDOM % 100 ))
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$display"
sleep 1

(cd "$work" && cmake -E tar xf "$zip")
[ -f "$work/ardelka.exe" ] || fail "no ardelka.exe at the top of the zip"
strings -el "$work/ardelka.exe" | grep -qx "1.0.0.3" || fail "the version resource does not say 1.0.0.3"

# "Příliš žluťoučký kůň" in code page 1250.
printf 'P\xf8\xedli\x9a \x9elu\x9dou\xe8k\xfd k\xf9\xf2' >"$work/dopis.txt"
"$wine" "$work/ardelka.exe" "Z:${work//\//\\}\\dopis.txt" >/dev/null 2>&1 &
pids+=($!)
main=$(wait_window '^dopis\.txt - Ardelka$' 60) || fail "no window with the caption 'dopis.txt - Ardelka'"
echo "caption: $(xdotool getwindowname "$main")"

# Typing marks the document modified; Ctrl+S writes it back in code page 1250.
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers ctrl+End
xdotool type --delay 50 ' ž'
wait_window '^\* dopis\.txt - Ardelka$' 10 >/dev/null || fail "typing did not mark the caption modified"
xdotool key --clearmodifiers ctrl+s
wait_window '^dopis\.txt - Ardelka$' 10 >/dev/null || fail "Ctrl+S did not clear the mark"
# The loaded text ends with a line break (the editor's line rule), after which the typing goes.
expected=$(printf 'P\xf8\xedli\x9a \x9elu\x9dou\xe8k\xfd k\xf9\xf2\r\n \x9e' | od -An -tx1)
[ "$(od -An -tx1 <"$work/dopis.txt")" = "$expected" ] || fail "the saved bytes are not the text in code page 1250:$(od -An -tx1 <"$work/dopis.txt")"
echo "saved: $(od -An -tx1 <"$work/dopis.txt" | tr -s ' ')"

# Alt+F4 on a modified document asks first; Escape (Cancel) keeps the window.
xdotool type --delay 50 'x'
xdotool key --clearmodifiers alt+F4
sleep 2
[ "$(xdotool search --onlyvisible --name . 2>/dev/null | wc -l)" -ge 2 ] || fail "Alt+F4 asked nothing"
xdotool key Escape
sleep 1
xdotool search --onlyvisible --name '^\* dopis\.txt - Ardelka$' >/dev/null || fail "Cancel closed the window"
echo "Alt+F4 asked, Cancel kept the window"

# A second program, the system's Open and Font dialogs shown and closed, then the
# program closed: nothing of it is left in the registry (Qt's dialogs would keep their
# folders and fonts under QtProject).
# (What an earlier build left in the prefix goes first.)
program_keys=('HKCU\Software\QtProject' 'HKCU\Software\Kavrin' 'HKCU\Software\Ardelka')
for key in "${program_keys[@]}"; do
  "$wine" reg delete "$key" /f >/dev/null 2>&1 || true
done
"$wine" "$work/ardelka.exe" >/dev/null 2>&1 &
second=$!
pids+=($second)
untitled=$(wait_window '^Bez názvu - Ardelka$' 60) || fail "the second program shows no window 'Bez názvu - Ardelka'"
# Wine's own dialogs, in Czech: "Otevřít" and "Písmo"; each closed with Esc.
for dialog in 'Otevřít' 'Písmo'; do
  xdotool windowfocus --sync "$untitled"
  if [ "$dialog" = 'Otevřít' ]; then
    xdotool key --clearmodifiers ctrl+o
  else
    xdotool key --clearmodifiers alt+f
    sleep 0.5
    xdotool key Down Return
  fi
  shown=$(wait_window "^$dialog\$" 20) || fail "no system dialog '$dialog'"
  xdotool windowfocus --sync "$shown" 2>/dev/null || true
  xdotool key Escape
  for _ in $(seq 40); do xdotool search --onlyvisible --name "^$dialog\$" >/dev/null 2>&1 || break; sleep 0.25; done
  ! xdotool search --onlyvisible --name "^$dialog\$" >/dev/null 2>&1 || fail "Esc did not close '$dialog'"
done
echo "the system's Open and Font dialogs shown and closed"
xdotool windowfocus --sync "$untitled"
xdotool key --clearmodifiers alt+F4
for _ in $(seq 40); do kill -0 "$second" 2>/dev/null || break; sleep 0.25; done
! kill -0 "$second" 2>/dev/null || fail "Alt+F4 did not close the unmodified second program"
for key in "${program_keys[@]}"; do
  ! "$wine" reg query "$key" >/dev/null 2>&1 || fail "the program left $key in the registry"
done
echo "the program left nothing in the registry"

# Help, About: the About window opens (its version line is read from the resource that
# the Windows tests check; the window's text cannot be read from here). Under Wine on a
# display without a window manager it takes no keys to close it, so it is checked last.
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers alt+v
sleep 1
xdotool key Return
wait_window '^O aplikaci Ardelka$' 10 >/dev/null || fail "Help, About showed no About window"
echo "About window shown"

# The installer, silently, for the current user; then its uninstaller.
"$wine" "$setup" /S
programs="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Local/Programs/Ardelka"
[ -f "$programs/ardelka.exe" ] || fail "the installer put no ardelka.exe into $programs"
"$wine" reg query 'HKCU\Software\Classes\Applications\ardelka.exe\shell\open\command' 2>/dev/null |
  grep -q 'Ardelka\\ardelka.exe" "%1"' || fail "the installer did not offer the program under Open with"
menu="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Ardelka"
[ -f "$menu/Ardelka.lnk" ] && [ -f "$menu/Odinstalovat.lnk" ] || fail "the Start menu holds: $(ls "$menu" 2>&1 | tr '\n' ' ')"
ardelka_wine_uninstall "$programs"
[ ! -f "$programs/ardelka.exe" ] || fail "the uninstaller left ardelka.exe"
for key in 'HKCU\Software\Kavrin' 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ardelka'; do
  ! "$wine" reg query "$key" >/dev/null 2>&1 || fail "the uninstaller left $key"
done
echo "installer and uninstaller ran silently"
echo "smoke test passed"
