#!/usr/bin/env bash
# The aligned comparison on crafted inputs that cost much for their size (written by
# crafted_images, the test image builder's pairs; never committed): 8,192 headers over one
# 512-byte block, 65,535 headers, 24 headers over the same 1 MiB, 96 over the same 16 MiB,
# 16 MiB of random code and of jump-table words, each against another of its kind. Measured:
#   (a) per pair: time, peak resident memory (/usr/bin/time -v), the output's bytes, and the
#       goal of at most 64 times the two inputs' sizes plus 64 MB;
#   (b) hyperfine over the small pairs (the goal: at most 5 s each);
#   (c) random code of 1, 2, 4, 8 and 16 MiB: how the time grows with the size;
#   (d) every pair under ulimit -v 1 GiB: a result, or exit 2 and its message, never a signal.
#
#   bench/aligned/crafted_bench.sh
#   FERLO_CLI=path/to/ferlo-cli (default build/default/cli/ferlo-cli, built when missing)
#   FERLO_BENCH_RUNS=N hyperfine runs per command (default 3)
set -euo pipefail
cd "$(dirname "$0")/../.."
cli=${FERLO_CLI:-build/default/cli/ferlo-cli}
images=$(dirname "$(dirname "$cli")")/bench/aligned/crafted_images
[[ -x $cli && -x $images ]] || scripts/build.sh default >/dev/null
runs=${FERLO_BENCH_RUNS:-3}
work=build/bench-crafted
rm -rf "$work" && mkdir -p "$work"
mapfile -t pairs < <("$images" "$work")
small=(headers-8192-one-block headers-65535 headers-24-over-1MiB)

echo "== (a) each pair: time, peak memory, output, memory goal"
printf '%-26s %8s %10s %12s %10s\n' pair seconds "peak MB" "output B" "goal MB"
for pair in "${pairs[@]}"; do
    a=$work/$pair/a.exe b=$work/$pair/b.exe
    /usr/bin/time -v -o "$work/time.txt" "$cli" compare --aligned "$a" "$b" >"$work/out.txt" || true
    peak=$(awk -F': ' '/Maximum resident/ {print int($2 / 1024)}' "$work/time.txt")
    wall=$(awk -F': ' '/Elapsed \(wall/ {print $2}' "$work/time.txt")
    goal=$(( (64 * ($(stat -c %s "$a") + $(stat -c %s "$b")) >> 20) + 64 ))
    printf '%-26s %8s %10s %12s %10s\n' "$pair" "$wall" "$peak" "$(stat -c %s "$work/out.txt")" "$goal"
done

echo "== (b) hyperfine, the small pairs"
commands=()
for pair in "${small[@]}"; do
    commands+=("$cli compare --aligned $work/$pair/a.exe $work/$pair/b.exe")
done
hyperfine -N -i -w 1 -r "$runs" "${commands[@]}"

echo "== (c) random code by size"
commands=()
for size in 1048576 2097152 4194304 8388608 16777216; do
    "$images" "$work" random "$size" >/dev/null
    commands+=("$cli compare --aligned $work/random-$size/a.exe $work/random-$size/b.exe")
done
hyperfine -N -i -r "$runs" "${commands[@]}"

echo "== (d) under ulimit -v 1 GiB"
for pair in "${pairs[@]}"; do
    status=0
    (ulimit -v 1048576 && exec "$cli" compare --aligned "$work/$pair/a.exe" "$work/$pair/b.exe") \
        >/dev/null 2>"$work/err.txt" || status=$?
    printf '%-26s exit %3d  %s\n' "$pair" "$status" "$(head -c 100 "$work/err.txt")"
    (( status <= 2 )) || { echo "crafted_bench: $pair ended by a signal" >&2; exit 1; }
done
