#!/usr/bin/env bash
# Start time of the desktop programs on the example pair (sample32_a.exe against
# sample32_c.exe on the command line, so that the comparison starts at once): from the command
# to the main window shown, ferlo.exe under Wine beside the Qt ferlo, in one hyperfine run on a
# display of its own (Xvfb). The Wine prefix is made before the run, as after a first start.
#
#   bench/ui/start_time.sh   (builds the presets ci and windows when missing)
#   FERLO_BENCH_RUNS=N       hyperfine runs per command (default 10)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
work=$root/build/bench-start
driver=start_time
# shellcheck source=tests/ui/qt/x_session.sh
source tests/ui/qt/x_session.sh
[[ -x build/ci/ui/qt/ferlo ]] || scripts/build.sh ci >/dev/null
[[ -f build/windows/ui/win32/ferlo.exe ]] || scripts/build.sh windows >/dev/null

rm -rf "$work" && mkdir -p "$work/bin"
cp build/ci/ui/qt/ferlo build/windows/ui/win32/ferlo.exe "$work/bin/"
printf '[DI_Ruvidad]\nCompare_Single_Section=0\nCompare_Scan_Mode=1\nAuto_Check_Update=0\n' \
    >"$work/bin/option.ini"
a=$root/build/ci/examples/sample32_a.exe b=$root/build/ci/examples/sample32_c.exe
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
start_xvfb
trap '"$wineserver" -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT
wait_for_display
"$wine" wineboot -i >/dev/null 2>&1

# After the command started in the background: waits for the main window (looking every
# 10 ms; xdotool's own --sync looks every half second), then ends the program.
until_window="p=\$!; until xdotool search --onlyvisible --name '^Ferlo\\+ v0\\.4 beta\$' >/dev/null; do sleep 0.01; done; kill \$p; wait \$p"
hyperfine --warmup 2 --runs "${FERLO_BENCH_RUNS:-10}" -i --shell bash \
    --export-markdown "$work/hyperfine.md" \
    -n "ferlo.exe (Wine)" "$wine $work/bin/ferlo.exe '$(windows_path "$a")' '$(windows_path "$b")' 2>/dev/null & $until_window" \
    -n "ferlo (Qt)" "$work/bin/ferlo '$a' '$b' 2>/dev/null & $until_window"
