#!/usr/bin/env bash
# What the aligned comparison costs in CPU, not only in wall time, on real release pairs
# (fetched from the npm registry into build/bench-pe/, never committed). For each pair, in
# one hyperfine run: `ferlo-cli compare --aligned A B` on all threads and with FERLO_JOBS=1,
# the same for an older build when FERLO_CLI_OLD is set, and
# `diff <(objdump -d -M intel A) <(objdump -d -M intel B)`; each command's wall and CPU
# (user + system) time, the ratios to objdump + diff, and the peak resident memory
# (/usr/bin/time -v) beside the two inputs' size. With perf, also the serial share of the
# first pair's wall time: perf samples every thread at 4 kHz; of the 2 ms windows in which
# any thread of ferlo-cli ran, the share in which exactly one did.
#
#   bench/aligned/cpu_bench.sh [PACKAGE OLD NEW FILE]   (default: the pairs below)
#   FERLO_CLI=path/to/ferlo-cli (default build/default/cli/ferlo-cli, built when missing)
#   FERLO_CLI_OLD=path/to/an/older/ferlo-cli (optional)
#   FERLO_BENCH_RUNS=N hyperfine runs per command (default 3; the 115 MB pair: 1)
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/npm_pe.sh

pairs=(
    "@esbuild/win32-ia32          0.28.1  0.28.2  esbuild.exe"
    "@esbuild/win32-x64           0.28.1  0.28.2  esbuild.exe"
    "@parcel/watcher-win32-x64    2.5.0   2.5.1   watcher.node"
    "7zip-bin                     5.1.1   5.2.0   win/x64/7za.exe"
    "7zip-bin                     5.1.1   5.2.0   win/ia32/7za.exe"
    "@next/swc-win32-x64-msvc     16.5.1  16.5.2  next-swc.win32-x64-msvc.node"
)
[[ $# -eq 4 ]] && pairs=("$*")

cli=${FERLO_CLI:-build/default/cli/ferlo-cli}
[[ -x $cli ]] || scripts/build.sh default >/dev/null
old=${FERLO_CLI_OLD:-}

peak_kib() {  # command... -> its maximum resident set size in KiB
    { /usr/bin/time -v "$@" 2>&1 >/dev/null || true; } |
        awk -F': ' '/Maximum resident set size/ {print $2}'
}

serial_share() {  # a b -> the serial share of ferlo-cli's wall time, in percent
    perf record -q -F 4000 -e cpu-clock -o build/bench-pe/serial.data \
        "$cli" compare --aligned "$1" "$2" >/dev/null 2>&1 || true
    perf script -i build/bench-pe/serial.data -F tid,time 2>/dev/null | python3 -c '
import sys, collections
windows = collections.defaultdict(set)
for line in sys.stdin:
    p = line.split()
    if len(p) >= 2: windows[int(float(p[1].rstrip(":")) / 0.002)].add(p[0])
busy = [len(t) for t in windows.values()]
print("%.0f" % (100.0 * sum(1 for b in busy if b == 1) / max(1, len(busy))))'
}

summary=build/bench-pe/cpu-summary.md
mkdir -p build/bench-pe
{
    echo "| pair | command | wall s | CPU s | wall × | CPU × | peak MiB | inputs MiB |"
    echo "|---|---|---|---|---|---|---|---|"
} >"$summary"
first=yes
for pair in "${pairs[@]}"; do
    read -r package from to file <<<"$pair"
    a=$(npm_pe_fetch "$package" "$from" "$file")
    b=$(npm_pe_fetch "$package" "$to" "$file")
    out=$(npm_pe_dir "$package")/cpu-$from-$to-$(echo "$file" | tr / _)
    mkdir -p "$out"
    runs=${FERLO_BENCH_RUNS:-3}
    (($(stat -c %s "$a") > 64 << 20)) && runs=${FERLO_BENCH_RUNS:-1}
    commands=(-n aligned "'$cli' compare --aligned '$a' '$b' >/dev/null"
        -n "aligned jobs=1" "FERLO_JOBS=1 '$cli' compare --aligned '$a' '$b' >/dev/null")
    [[ -n $old ]] && commands+=(-n "old aligned" "'$old' compare --aligned '$a' '$b' >/dev/null"
        -n "old aligned jobs=1" "FERLO_JOBS=1 '$old' compare --aligned '$a' '$b' >/dev/null")
    commands+=(-n objdump+diff "diff <(objdump -d -M intel '$a') <(objdump -d -M intel '$b') >/dev/null")
    echo "== $package $from -> $to ($file)"
    hyperfine --warmup $((runs > 1 ? 1 : 0)) --runs "$runs" -i --shell bash --style none \
        --export-json "$out/hyperfine.json" "${commands[@]}" >/dev/null
    declare -A peak=()
    peak[aligned]=$(peak_kib "$cli" compare --aligned "$a" "$b")
    peak["aligned jobs=1"]=$(peak_kib env FERLO_JOBS=1 "$cli" compare --aligned "$a" "$b")
    if [[ -n $old ]]; then
        peak["old aligned"]=$(peak_kib "$old" compare --aligned "$a" "$b")
        peak["old aligned jobs=1"]=$(peak_kib env FERLO_JOBS=1 "$old" compare --aligned "$a" "$b")
    fi
    inputs=$((($(stat -c %s "$a") + $(stat -c %s "$b")) >> 10))
    peaks=""
    for name in "${!peak[@]}"; do peaks+="$name@${peak[$name]};"; done
    python3 - "$out/hyperfine.json" "$package $from → $to $file" "$inputs" "$peaks" >>"$summary" <<'EOF'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
peaks = dict(p.split("@") for p in sys.argv[4].split(";") if p)
base = results["objdump+diff"]
base_cpu = base["user"] + base["system"]
for name, r in results.items():
    cpu = r["user"] + r["system"]
    peak = "%.0f" % (int(peaks[name]) / 1024) if name in peaks else "-"
    ratio = lambda x, y: "-" if name == "objdump+diff" else "%.1f" % (x / max(y, 0.001))
    print("| %s | %s | %.2f | %.2f | %s | %s | %s | %s |" % (sys.argv[2], name, r["mean"], cpu,
          ratio(base["mean"], r["mean"]), ratio(base_cpu, cpu), peak, "%.1f" % (int(sys.argv[3]) / 1024)))
EOF
    if [[ -n $first ]] && command -v perf >/dev/null; then
        echo "serial share of the wall time ($package): $(serial_share "$a" "$b") %" >>"$summary"
    fi
    first=
done
cat "$summary"
