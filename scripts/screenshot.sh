#!/usr/bin/env bash
# Takes the README's screenshots: builds, then starts the real ferlo under Xvfb as
# `ferlo FILE1 FILE2` with no option.ini on the two example builds (sample32_a.exe against
# sample32_c.exe, where an inserted statement shifts the code), on screens of 1024 x 600 and
# 1600 x 1000, as docs/ferlo_1024x600.png and docs/ferlo_1600x1000.png; then ferlo.exe under
# Wine (Normal mode, after F8 three times) as docs/ferlo_exe.png.
# The examples are copied to a neutral folder first, so the paths shown name no folder of the
# build machine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default >/dev/null
scripts/build.sh windows >/dev/null
build=$PWD/build/default
examples=/tmp/ferlo-example
mkdir -p "$examples"
cp "$build/examples/sample32_a.exe" "$build/examples/sample32_c.exe" "$examples/"
mkdir -p docs
# `ferlo FILE1 FILE2` as on a first start (no option.ini: Aligned mode, the window fitted to the
# screen), on a small and a large screen, once the result shows.
first_start() {
    local width=$1 height=$2 out=$3 dir display xvfb ferlo
    dir=$(mktemp -d)
    cp "$build/ui/qt/ferlo" "$dir/ferlo"
    Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$dir/display" 2>/dev/null &
    xvfb=$!
    for _ in $(seq 100); do [[ -s $dir/display ]] && break; sleep 0.1; done
    display=:$(head -1 "$dir/display")
    XDG_RUNTIME_DIR=$dir DISPLAY=$display "$dir/ferlo" "$examples/sample32_a.exe" \
        "$examples/sample32_c.exe" &
    ferlo=$!
    sleep 4
    DISPLAY=$display import -window root "$out"
    kill $ferlo $xvfb
    rm -rf "$dir"
}
first_start 1024 600 docs/ferlo_1024x600.png
first_start 1600 1000 docs/ferlo_1600x1000.png
tests/ui/qt/drive_ferlo_exe.sh build/windows/ui/win32/ferlo.exe "$examples/sample32_a.exe" \
    "$examples/sample32_c.exe" "$build/screenshot_exe"
cp "$build/screenshot_exe/ferlo_exe.png" docs/ferlo_exe.png
echo "docs/ferlo_1024x600.png docs/ferlo_1600x1000.png docs/ferlo_exe.png"
