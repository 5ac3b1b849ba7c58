#!/usr/bin/env bash
# The HTML report in a real browser: headless chromium loads the report of the example pair
# with the console log on, and renders it to a PNG. The page must log nothing (no script
# error, no refused fetch), its script must have run, and both columns must be on the
# screen in the colour of a changed line. Exit 77 (skipped) when chromium is missing or
# cannot start here, saying why.
#
#   tests/cli/chromium_render_test.sh FERLO_CLI EXAMPLES_DIR
set -euo pipefail
cli=$1
examples=$2
skip() { echo "html_report_in_chromium: SKIPPED: $*" >&2; exit 77; }
fail() { echo "html_report_in_chromium: $*" >&2; exit 1; }

browser=$(command -v chromium || true)
[[ -n $browser ]] || skip "chromium is not installed (scripts/test.sh installs it)"
[[ -f $examples/sample32_a.exe ]] || skip "the example PE files were not built (no mingw-w64)"
command -v convert >/dev/null || fail "ImageMagick's convert is missing (scripts/setup.sh installs it)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --user-data-dir="$work/profile")
# The sandbox cannot start as root; anyone else keeps it.
[[ $(id -u) -eq 0 ]] && flags+=(--no-sandbox)
run_browser() { timeout 60 "$browser" "${flags[@]}" "$@"; }

if ! run_browser --dump-dom about:blank >"$work/blank.html" 2>"$work/blank.log"; then
    skip "chromium cannot start here: $(tail -n 3 "$work/blank.log" | tr '\n' ' ')"
fi

page=$work/report.html
status=0
"$cli" compare --html "$page" "$examples/sample32_a.exe" "$examples/sample32_b.exe" >/dev/null ||
    status=$?
[[ $status -eq 1 ]] || fail "ferlo-cli compare --html ended with $status, not 1 (differences)"

run_browser --enable-logging=stderr --v=0 --dump-dom "file://$page" >"$work/dom.html" \
    2>"$work/console.log" || fail "chromium failed on the report: $(tail -n 3 "$work/console.log")"
if grep -E 'CONSOLE|Uncaught|Refused to' "$work/console.log" >&2; then
    fail "the page logged the lines above"
fi
grep -q 'data-navigation="keys"' "$work/dom.html" || fail "the page's script did not run"
grep -q '<td class="l">' "$work/dom.html" || fail "no File 1 column in the rendered page"
grep -q '<td class="r">' "$work/dom.html" || fail "no File 2 column in the rendered page"

run_browser --window-size=1200,800 --screenshot="$work/shot.png" "file://$page" \
    2>"$work/shot.log" >/dev/null || fail "chromium could not render: $(tail -n 3 "$work/shot.log")"
[[ -s $work/shot.png ]] || fail "no screenshot"
# The share of each half's pixels in the changed-line colour (#fff1c2): both columns show it.
for half in 0 1; do
    share=$(convert "$work/shot.png" -crop 2x1@ +repage "$work/half-%d.png" &&
            convert "$work/half-$half.png" -fill black +opaque '#fff1c2' -fill white \
                -opaque '#fff1c2' -format '%[fx:mean]' info:)
    awk -v s="$share" 'BEGIN { exit !(s > 0.001) }' ||
        fail "half $half of the screenshot shows no changed line (share $share)"
done
echo "html_report_in_chromium: the report loaded without a console message and shows both columns"
