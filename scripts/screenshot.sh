#!/usr/bin/env bash
# Takes the README's screenshot: builds, then runs the real ferlo under Xvfb, picks the two
# example builds in its file dialogs (sample32_a.exe against sample32_c.exe, where an inserted
# statement shifts the code), compares them and saves the window as docs/ferlo.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default >/dev/null
build=$PWD/build/default
work=$build/screenshot
tests/ui/drive_ferlo.sh "$build/ui/ferlo" "$build/examples/sample32_a.exe" \
    "$build/examples/sample32_c.exe" "$work"
mkdir -p docs
cp "$work/ferlo.png" docs/ferlo.png
echo "docs/ferlo.png"
