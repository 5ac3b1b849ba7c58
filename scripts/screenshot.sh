#!/usr/bin/env bash
# Takes the README's screenshot: builds, then runs the real ferlo under Xvfb on the two
# example builds (sample32_a.exe against sample32_c.exe, where an inserted statement shifts
# the code) and saves its Aligned mode window, after F8 three times, as docs/ferlo.png. The
# examples are copied to a neutral folder first, so the paths shown name no folder of the
# build machine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default >/dev/null
build=$PWD/build/default
work=$build/screenshot
examples=/tmp/ferlo-example
mkdir -p "$examples"
cp "$build/examples/sample32_a.exe" "$build/examples/sample32_c.exe" "$examples/"
tests/ui/drive_ferlo.sh "$build/ui/ferlo" "$examples/sample32_a.exe" "$examples/sample32_c.exe" \
    "$work"
mkdir -p docs
cp "$work/aligned.png" docs/ferlo.png
echo "docs/ferlo.png"
