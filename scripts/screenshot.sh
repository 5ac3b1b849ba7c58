#!/usr/bin/env bash
# Takes the README's screenshots: builds, then runs the real ferlo under Xvfb on the two
# example builds (sample32_a.exe against sample32_c.exe, where an inserted statement shifts
# the code) and saves its Aligned mode window, after F8 three times, as docs/ferlo.png; then
# the same for ferlo.exe under Wine (Normal mode, after F8 three times) as docs/ferlo_exe.png.
# The examples are copied to a neutral folder first, so the paths shown name no folder of the
# build machine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default >/dev/null
scripts/build.sh windows >/dev/null
build=$PWD/build/default
work=$build/screenshot
examples=/tmp/ferlo-example
mkdir -p "$examples"
cp "$build/examples/sample32_a.exe" "$build/examples/sample32_c.exe" "$examples/"
tests/ui/qt/drive_ferlo.sh "$build/ui/qt/ferlo" "$examples/sample32_a.exe" "$examples/sample32_c.exe" \
    "$work"
mkdir -p docs
cp "$work/aligned.png" docs/ferlo.png
tests/ui/qt/drive_ferlo_exe.sh build/windows/ui/win32/ferlo.exe "$examples/sample32_a.exe" \
    "$examples/sample32_c.exe" "$build/screenshot_exe"
cp "$build/screenshot_exe/ferlo_exe.png" docs/ferlo_exe.png
echo "docs/ferlo.png docs/ferlo_exe.png"
