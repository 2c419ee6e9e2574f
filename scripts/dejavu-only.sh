#!/usr/bin/env bash
# Runs a command with no font visible but those of fonts-dejavu-core, as on a machine
# that has installed no other: the tests must pass there as with every font installed.
#   scripts/dejavu-only.sh ctest --test-dir build -j2 --output-on-failure
# The system's own settings still hold (hinting, aliases); only the font files are
# narrowed down. Fontconfig's cache of that set is kept in a folder of its own.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }
dejavu=/usr/share/fonts/truetype/dejavu
[ -d "$dejavu" ] || { echo "$dejavu is missing: install fonts-dejavu-core" >&2; exit 1; }
# Fontconfig asks the same of every folder it enters as of every file: the folders on the
# way to DejaVu's are let through, everything else turned away.
accepted="<glob>$dejavu/*</glob>"
folder=$dejavu
while [ "$folder" != / ]; do
  accepted+="<glob>$folder</glob>"
  folder=$(dirname "$folder")
done
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
cat >"$config/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <cachedir>$config/cache</cachedir>
  <selectfont>
    <acceptfont>$accepted</acceptfont>
    <rejectfont><glob>/*</glob></rejectfont>
  </selectfont>
</fontconfig>
CONF
FONTCONFIG_FILE="$config/fonts.conf" "$@"
