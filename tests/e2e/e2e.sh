#!/usr/bin/env bash
# End-to-end scenarios: the real binary in a virtual X display.
# Usage: e2e.sh SCENARIO PATH-TO-ARDELKA     (nodisplay: the program without any display)
#        e2e.sh qt PATH-TO-TEST-PROGRAM GTEST-FILTER   (Qt tests that need what only X11 has)
set -u
# Window titles hold accented letters: xdotool matches them only in a UTF-8 locale.
export LC_ALL=C.UTF-8
scenario=$1
app=$2
work=$(mktemp -d)
failures=0
passes=0
pids=()

cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

check() { # description, then a command that must succeed
  local what=$1; shift
  if "$@"; then passes=$((passes + 1)); echo "ok: $what"
  else
    failures=$((failures + 1)); echo "FAILED: $what"
    echo "--- program output:"; cat "$work/app.log" 2>/dev/null
    echo "--- windows:"; xdotool search --name . getwindowname %@ 2>/dev/null | head -20
    for f in "$work"/*.txt; do [ -f "$f" ] && { echo "--- $(basename "$f"):"; od -c "$f" | head -5; }; done
  fi
}

wait_for() { # seconds, command...
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.1
  done
}

window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
has_window() { [ -n "$(window_named "$1")" ]; }
no_window() { [ -z "$(window_named "$1")" ]; }
gone() { ! kill -0 "$1" 2>/dev/null; }
alive() { kill -0 "$1" 2>/dev/null; }
same_bytes() { cmp -s "$1" "$2"; }
# The sizes of a window's icons, as "128x128 96x96 ...".
icon_sizes() { xprop -id "$1" _NET_WM_ICON 2>/dev/null | sed -n 's/^.*Icon (\([0-9]*\) x \([0-9]*\)).*$/\1x\2/p' | tr '\n' ' '; }
has_icons() { [ "$(icon_sizes "$1")" = "$2" ]; }

start() { # args...
  (cd "$work" && exec env QT_QPA_PLATFORM=xcb DISPLAY=$display "$app" "$@") >"$work/app.log" 2>&1 &
  pid=$!
  pids+=("$pid")
}

# A fingerprint of the bottom strip of a window, where the status bar is.
status_strip() { # window
  import -window "$1" png:- 2>/dev/null | convert png:- -gravity South -crop 100%x22+0+0 +repage rgb:- | md5sum
}

# The status strip once it has stopped changing: two looks half a second apart agree.
# A busy machine paints late; a fixed pause would take a strip half painted.
settled_strip() { # window
  local last now
  sleep 0.5
  last=$(status_strip "$1")
  for _ in $(seq 40); do
    sleep 0.5
    now=$(status_strip "$1")
    [ "$now" = "$last" ] && break
    last=$now
  done
  echo "$last"
}
strip_is_not() { [ "$(status_strip "$1")" != "$2" ]; } # window, fingerprint

# The primary selection holds exactly the bytes of the given file.
primary_is() { # file
  xclip -o -selection primary >"$work/primary" 2>/dev/null && cmp -s "$work/primary" "$1"
}

# The window lies wholly on the screen.
on_screen() { # window
  local geometry screen
  geometry=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, x + w, y + h}')
  screen=$(xwininfo -root | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w, h}')
  echo "window from and to: $geometry, screen: $screen"
  read -r left top right bottom <<<"$geometry"
  read -r width height <<<"$screen"
  [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ "$right" -le "$width" ] && [ "$bottom" -le "$height" ]
}

# A window that has just been mapped may not take keys yet on a busy machine.
settle() { sleep 1; }

keys() { # window, keys...
  local w=$1; shift
  xdotool windowactivate --sync "$w" 2>/dev/null || xdotool windowfocus --sync "$w"
  xdotool key --clearmodifiers --delay 50 "$@"
}

# Without a display: the program says so in its own words and ends with 1, whether
# Qt would choose its plugin or is told to take X11 or Wayland.
if [ "$scenario" = nodisplay ]; then
  for platform in "" xcb wayland "xcb;wayland"; do
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM="$platform" "$app" >"$work/out" 2>"$work/app.log"
    rc=$?
    check "with QT_QPA_PLATFORM='$platform' it ends with 1" test "$rc" -eq 1
    check "and says that no display was found" \
      grep -qx 'ardelka: nenalezen žádný displej (není nastavena proměnná DISPLAY ani WAYLAND_DISPLAY)' "$work/app.log"
    check "and nothing else" test "$(wc -l <"$work/app.log")" -eq 1 -a ! -s "$work/out"
  done
  echo "$passes passed, $failures failed"
  [ "$failures" -eq 0 ]
  exit
fi

# Xvfb picks a free display itself and writes its number once it accepts clients;
# -noreset keeps it from restarting (and refusing clients) when the last one leaves.
Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
wait_for 20 test -s "$work/display" || { echo "Xvfb did not start"; exit 1; }
display=":$(head -1 "$work/display")"
export DISPLAY=$display

case "$scenario" in
window)
  start
  check "the window opens untitled" wait_for 40 has_window "Bez názvu - Ardelka"
  w=$(window_named "Bez názvu - Ardelka")
  keys "$w" alt+o alt+x alt+q
  settle
  check "Alt with a letter of no menu types nothing" has_window "Bez názvu - Ardelka"
  keys "$w" a b c
  check "typing puts the marker into the title" wait_for 10 has_window "\\* Bez názvu - Ardelka"
  kill "$pid"

  start
  check "a second window opens" wait_for 40 has_window "Bez názvu - Ardelka"
  w=$(window_named "Bez názvu - Ardelka")
  keys "$w" alt+F4
  check "Alt+F4 on an unmodified window ends the program" wait_for 10 gone "$pid"

  # Drawn twice as large, the design size would not fit this screen.
  QT_SCALE_FACTOR=2 start
  check "a window at twice the scale opens" wait_for 40 has_window "Bez názvu - Ardelka"
  w=$(window_named "Bez názvu - Ardelka")
  check "and fits the screen" on_screen "$w"
  kill "$pid"
  ;;
files)
  printf 'first\nsecond' >"$work/doc.txt"
  start doc.txt
  check "the file named on the command line opens" wait_for 40 has_window "doc.txt - Ardelka"
  w=$(window_named "doc.txt - Ardelka")
  keys "$w" ctrl+Home x
  check "typing adds the marker" wait_for 10 has_window "\\* doc.txt - Ardelka"
  keys "$w" ctrl+s
  printf 'xfirst\r\nsecond\r\n' >"$work/expected.txt"
  check "Ctrl+S writes the text back" wait_for 10 same_bytes "$work/doc.txt" "$work/expected.txt"
  check "the marker goes after saving" wait_for 10 has_window "doc.txt - Ardelka"
  keys "$w" y
  check "typing again adds the marker" wait_for 10 has_window "\\* doc.txt - Ardelka"
  keys "$w" alt+F4
  check "Alt+F4 on a modified document asks" wait_for 10 has_window "Uložit změny"
  q=$(window_named "Uložit změny")
  keys "$q" Escape
  check "Esc closes the question" wait_for 10 no_window "Uložit změny"
  check "and keeps the window" alive "$pid"
  check "with its document" has_window "\\* doc.txt - Ardelka"
  kill "$pid"

  # A name that is not valid UTF-8 reaches that very file, and Save writes it.
  name=$'\xe8aj.txt'
  printf 'x' >"$work/$name"
  start "$name"
  title=$'\xef\xbf\xbd'"aj\\.txt - Ardelka" # the byte shown as U+FFFD
  check "a name that is not UTF-8 opens its file" wait_for 40 has_window "$title"
  w=$(window_named "$title")
  keys "$w" y ctrl+s
  printf 'x\r\ny' >"$work/expected.txt"
  check "Ctrl+S writes that file" wait_for 10 same_bytes "$work/$name" "$work/expected.txt"
  check "and no file of another name" test ! -e "$work/"$'\xef\xbf\xbd'"aj.txt"
  kill "$pid"

  start absent.txt
  check "a missing file shows its error box" wait_for 40 has_window "ardelka"
  check "before the window is on screen" no_window "absent.txt - Ardelka"
  e=$(window_named "ardelka")
  keys "$e" Return
  check "then the window shows the name" wait_for 10 has_window "absent.txt - Ardelka"
  kill "$pid"
  ;;
about)
  start
  check "the window opens" wait_for 40 has_window "Bez názvu - Ardelka"
  w=$(window_named "Bez názvu - Ardelka")
  check "it carries the program's icon in eight sizes" \
    has_icons "$w" "128x128 96x96 72x72 64x64 48x48 32x32 24x24 16x16 "
  keys "$w" alt+v o
  check "Help, About shows the About window" wait_for 10 has_window "O aplikaci Ardelka"
  a=$(window_named "O aplikaci Ardelka")
  check "it has its design size" bash -c "xwininfo -id $a | grep -q 'Width: 632' && xwininfo -id $a | grep -q 'Height: 403'"
  keys "$a" Escape
  check "Esc closes it" wait_for 10 no_window "O aplikaci Ardelka"
  keys "$w" alt+v o
  check "About shows it again" wait_for 10 has_window "O aplikaci Ardelka"
  a=$(window_named "O aplikaci Ardelka")
  keys "$a" Return
  check "Enter presses OK, which closes it" wait_for 10 no_window "O aplikaci Ardelka"
  check "and the program goes on" alive "$pid"
  kill "$pid"
  ;;
startup)
  # A line that fits the window but would wrap in a narrow editor: the first status
  # must already be the one that a key release shows.
  printf 'hello world again' >"$work/line.txt"
  start line.txt
  check "the file named on the command line opens" wait_for 40 has_window "line.txt - Ardelka"
  w=$(window_named "line.txt - Ardelka")
  before=$(settled_strip "$w")
  keys "$w" shift
  after=$(settled_strip "$w")
  check "the first status is the one a key release shows" test "$before" = "$after"
  keys "$w" Return
  check "and a new line shows in it" wait_for 10 strip_is_not "$w" "$after"
  kill "$pid"
  ;;
search)
  printf 'one two one two\n' >"$work/words.txt"
  start words.txt
  check "the file opens" wait_for 40 has_window "words.txt - Ardelka"
  w=$(window_named "words.txt - Ardelka")
  keys "$w" ctrl+Home ctrl+f
  check "Ctrl+F opens the find dialog" wait_for 10 has_window "Najít"
  f=$(window_named "Najít")
  settle
  keys "$f" t w o Return
  check "Enter finds and the dialog stays" has_window "Najít"
  keys "$f" Escape
  check "Esc closes the find dialog" wait_for 10 no_window "Najít"
  keys "$w" F3 X
  check "typing replaces what F3 selected" wait_for 10 has_window "\\* words.txt - Ardelka"
  keys "$w" ctrl+s
  printf 'one two one X\r\n' >"$work/expected.txt"
  check "the first Enter found the first two, F3 the second" wait_for 10 same_bytes "$work/words.txt" "$work/expected.txt"
  keys "$w" ctrl+Home ctrl+h
  check "Ctrl+H opens the replace dialog" wait_for 10 has_window "Nahradit"
  r=$(window_named "Nahradit")
  settle
  keys "$r" o n e alt+h 1 alt+v
  check "Replace All changes the text" wait_for 10 has_window "\\* words.txt - Ardelka"
  keys "$r" Escape
  check "Esc closes the replace dialog" wait_for 10 no_window "Nahradit"
  keys "$w" ctrl+s
  printf '1 two 1 X\r\n' >"$work/expected.txt"
  check "Replace All and Ctrl+S write the expected bytes" wait_for 10 same_bytes "$work/words.txt" "$work/expected.txt"
  kill "$pid"
  ;;
safety)
  # What an interrupted save left beside the file is named before the text shows.
  printf 'mixed\n' >"$work/notes.txt"
  printf 'old whole\n' >"$work/notes.txt.k3j2h1g0.bak"
  start notes.txt
  check "a warning comes first" wait_for 40 has_window "ardelka"
  check "before the window is on screen" no_window "notes.txt - Ardelka"
  e=$(window_named "ardelka")
  keys "$e" Return
  check "then the window shows the file" wait_for 10 has_window "notes.txt - Ardelka"
  check "and the left-over is still there" test -f "$work/notes.txt.k3j2h1g0.bak"
  kill "$pid"

  # A file that nobody may read keeps that rule through a save.
  printf 'secret\n' >"$work/acl.txt"
  chmod 644 "$work/acl.txt"
  if setfacl -m u:nobody:--- "$work/acl.txt" 2>/dev/null; then
    before=$(getfacl -c "$work/acl.txt")
    start acl.txt
    check "the file opens" wait_for 40 has_window "acl.txt - Ardelka"
    w=$(window_named "acl.txt - Ardelka")
    keys "$w" ctrl+End x ctrl+s
    printf 'secret\r\nx' >"$work/expected.txt"
    check "Ctrl+S writes it" wait_for 10 same_bytes "$work/acl.txt" "$work/expected.txt"
    check "its access control list is kept" test "$(getfacl -c "$work/acl.txt")" = "$before"
    if [ "$(id -u)" -eq 0 ]; then
      chmod 755 "$work"
      check "nobody still may not read it" bash -c "! setpriv --reuid=nobody --regid=nogroup --clear-groups cat '$work/acl.txt' >/dev/null 2>&1"
    fi
    kill "$pid"
  else
    echo "skipped: this file system takes no access control lists"
  fi
  ;;
selection)
  # Any selection, however made, is there for the middle button of another program.
  printf 'first line\nsecond\n' >"$work/lines.txt"
  start lines.txt
  check "the file opens" wait_for 40 has_window "lines.txt - Ardelka"
  w=$(window_named "lines.txt - Ardelka")
  settle
  keys "$w" ctrl+Home shift+End
  printf 'first line' >"$work/expected"
  check "Shift+End: the selected text is the primary selection" wait_for 10 primary_is "$work/expected"
  keys "$w" ctrl+a
  printf 'first line\nsecond\n' >"$work/expected"
  check "Ctrl+A: the whole text, lines ended by line feeds" wait_for 10 primary_is "$work/expected"
  keys "$w" ctrl+Home ctrl+f
  check "Ctrl+F opens the find dialog" wait_for 10 has_window "Najít"
  f=$(window_named "Najít")
  settle
  keys "$f" s e c Return
  printf 'sec' >"$work/expected"
  check "what Find selects" wait_for 10 primary_is "$work/expected"
  kill "$pid"
  ;;
qt)
  # A test program of the editor on the X display, where the platform has what the
  # offscreen one lacks; a test that skips for want of it fails here.
  (cd "$work" && QT_QPA_PLATFORM=xcb "$app" --gtest_filter="$3") >"$work/app.log" 2>&1
  rc=$?
  check "the tests pass on X11" test "$rc" -eq 0
  check "and none skipped" bash -c "! grep -q 'SKIPPED' '$work/app.log'"
  check "at least one ran" grep -q '^\[       OK \]' "$work/app.log"
  ;;
*)
  echo "unknown scenario $scenario"; exit 2 ;;
esac

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
