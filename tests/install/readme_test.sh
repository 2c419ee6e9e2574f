#!/usr/bin/env bash
# The README's commands for Linux, each as it stands there and in the order it gives
# them, as a new user runs them on a fresh copy of the source (no build folder) without
# a display and with a home of its own: ./ardelka.sh takes the screenshot, the
# installation into ~/.local follows, then the Debian package. What needs root is left
# out, but the package it installs must be the one made.
# Usage: readme_test.sh SOURCE-DIR
set -u
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

# The source as a clone has it: no build folders, no repository.
copy=$work/ardelka
mkdir "$copy"
tar -C "$src" --exclude='./build*' --exclude='./.git' --exclude='./fuzz-out' -cf - . | tar -C "$copy" -xf -
mkdir "$work/home" "$work/tmp" # the screenshot's folder goes into the latter

# The indented lines of the README from "Getting it" up to the Windows program.
sed -n '/^## Getting it/,/^### For Windows/p' "$copy/README.md" | sed -n 's/^    \(.\)/\1/p' >"$work/commands"
[ -s "$work/commands" ] || fail "no commands found in the README"

# The compiled objects of the build, to tell what a step compiled.
objects() { [ -d "$copy/build" ] && find "$copy/build" -name '*.o' | sort; }

step=0
while IFS= read -r command; do
  step=$((step + 1))
  case "$command" in
  sudo\ apt\ install\ *)
    package=${command#sudo apt install ./}
    [ -f "$copy/build/$package" ] && ok "the package the README installs was made: $package" \
      || fail "no $package in build/ for: $command"
    continue ;;
  sudo\ *) echo "skipped (needs root): $command"; continue ;;
  esac
  # The optional argument of the editor is left out: no file.
  command=${command% \[FILE\]}
  echo "--- $command"
  objects >"$work/objects-before"
  (cd "$copy" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" TMPDIR="$work/tmp" \
    bash -c "$command" </dev/null) >"$work/step$step.log" 2>&1
  rc=$?
  [ $rc -eq 0 ] && ok "$command" || { cat "$work/step$step.log"; fail "$command ended with $rc"; }
  case "$command" in
  ./ardelka.sh)
    shot=$(sed -n 's/^Screenshot: //p' "$work/step$step.log")
    [ -n "$shot" ] && [ "$(identify -format '%m' "$shot" 2>/dev/null)" = PNG ] \
      && ok "it took the screenshot" || fail "no screenshot: '$shot'"
    ;;
  *--prefix\ ~/.local*)
    for file in bin/ardelka share/man/man1/ardelka.1.gz share/doc/ardelka/changelog.gz \
      share/applications/com.example.ardelka.desktop; do
      [ -f "$work/home/.local/$file" ] && ok "installed $file" || fail "not installed: $file"
    done
    ;;
  *cpack*)
    objects | diff "$work/objects-before" - >/dev/null && ok "making the package compiled nothing" \
      || fail "making the package compiled: $(objects | diff "$work/objects-before" - | grep -c '^>') objects"
    ;;
  esac
done <"$work/commands"

# Only what running and installing need was built: no test, no benchmark.
built=$(find "$copy/build" -type f -executable \( -name '*_test' -o -name 'bench_*' \) | head -5)
[ -z "$built" ] && ok "no test or benchmark was built" || fail "built besides the program: $built"

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
