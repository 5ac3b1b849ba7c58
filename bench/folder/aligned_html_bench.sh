#!/usr/bin/env bash
# How fast the report of a large aligned result opens in a browser: the esbuild pair
# (fetched from the npm registry into build/bench-pe/, never committed) compared with
# `ferlo-cli compare --aligned A B --html OUT`, then each page loaded by headless chromium.
# Measured per page: its size and rows, and the page's own time from navigation start until
# the whole page is parsed and laid out (performance.now() read by a script appended to a
# copy, after forcing layout); and in one hyperfine run, `chromium --headless --dump-dom` of
# the first page against about:blank (the browser's own start).
#
#   bench/folder/aligned_html_bench.sh
#   FERLO_CLI=path/to/ferlo-cli (default build/default/cli/ferlo-cli, built when missing)
#   FERLO_BENCH_RUNS=N hyperfine runs per command (default 3)
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/npm_pe.sh
cli=${FERLO_CLI:-build/default/cli/ferlo-cli}
[[ -x $cli ]] || scripts/build.sh default >/dev/null
runs=${FERLO_BENCH_RUNS:-3}
file1=$(npm_pe_fetch @esbuild/win32-ia32 0.28.1 esbuild.exe)
file2=$(npm_pe_fetch @esbuild/win32-ia32 0.28.2 esbuild.exe)

work=build/bench-html
rm -rf "$work" && mkdir -p "$work/pages"
"$cli" compare --aligned "$file1" "$file2" --html "$work/pages/esbuild.html" >/dev/null || true
flags=(--headless --disable-gpu --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --user-data-dir="$work/profile")
[[ $(id -u) -eq 0 ]] && flags+=(--no-sandbox)

echo "| page | bytes | rows | parsed and laid out (ms) |"
echo "|---|---|---|---|"
for page in $(ls -v "$work"/pages/*.html); do
    timed=$work/timed.html
    sed 's#</body>#<script>document.body.offsetHeight;document.documentElement.setAttribute("data-ms",String(Math.round(performance.now())));</script></body>#' \
        "$page" >"$timed"
    ms=$(chromium "${flags[@]}" --dump-dom "file://$PWD/$timed" 2>/dev/null |
         grep -o -m 1 'data-ms="[0-9]*"' | tr -dc 0-9)
    echo "| $(basename "$page") | $(stat -c %s "$page") | $(grep -c '<tr class' "$page") | $ms |"
done
hyperfine --runs "$runs" --export-markdown "$work/hyperfine.md" \
    "chromium ${flags[*]} --dump-dom about:blank" \
    "chromium ${flags[*]} --dump-dom file://$PWD/$work/pages/esbuild.html"
