#!/usr/bin/env bash
# Sets up everything on a fresh Debian machine, builds, and runs every test: natively,
# then, cross-built for Windows, under Wine: the document layer, the installer (with a
# stand-in of the program), and the kit's, the editor's and the window's tests where Qt
# for Windows is cached (./windows.sh makes it).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
ardelka_install_missing run test
ardelka_czech_locale
ardelka_build -DARDELKA_CHECKS=ON # the preconditions checked while the tests run
(cd build && ctest --output-on-failure --no-tests=error -j2 --timeout 300)
scripts/windows-document-tests.sh
scripts/windows-installer-tests.sh
scripts/windows-window-tests.sh
