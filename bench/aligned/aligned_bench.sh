#!/usr/bin/env bash
# How concise and how fast the aligned comparison is on real release pairs, against the
# listing diff people script instead. For each pair (fetched from the npm registry into
# build/bench-pe/, never committed):
#   (a) lines of `diff` between two address-blanked objdump listings of .text: each line
#       without its leading address and <symbol> notes, every 0x number of 5 or more digits and
#       every bare hex word of 6 or more digits replaced by one placeholder; `<` and `>` lines;
#   (b) lines the aligned comparison shows for code: lines1 + lines2 of its code hunks, and
#       the functions it reports changed, added, removed and moved;
#   (c) hyperfine, in one run: `ferlo-cli compare --aligned A B` against
#       `diff <(objdump -d -M intel A) <(objdump -d -M intel B)`;
#   (d) peak resident memory (/usr/bin/time -v) of ferlo-cli, and of each process of the
#       pipeline (they run at once, so their sum is the pipeline's peak).
# While ferlo-cli has no --aligned, only the listing side is measured.
#
#   bench/aligned/aligned_bench.sh [PACKAGE OLD NEW FILE]   (default: the pairs below)
#   FERLO_CLI=path/to/ferlo-cli (default build/default/cli/ferlo-cli, built when missing)
#   FERLO_BENCH_RUNS=N hyperfine runs per command (default 3)
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/npm_pe.sh

pairs=(
    # package                  old     new     file in the package
    "@esbuild/win32-ia32        0.28.1  0.28.2  esbuild.exe"   # PE32, Go
    "@esbuild/win32-x64         0.28.1  0.28.2  esbuild.exe"   # PE32+, Go
    "@parcel/watcher-win32-x64  2.5.0   2.5.1   watcher.node"  # PE32+ DLL, C++ (MSVC)
    "7zip-bin                   5.1.1   5.2.0   win/x64/7za.exe"   # PE32+, C++
    "7zip-bin                   5.1.1   5.2.0   win/ia32/7za.exe"  # PE32, C++
)
[[ $# -eq 4 ]] && pairs=("$*")

cli=${FERLO_CLI:-build/default/cli/ferlo-cli}
[[ -x $cli ]] || scripts/build.sh default >/dev/null
runs=${FERLO_BENCH_RUNS:-3}
aligned=yes
if ! "$cli" compare --help 2>&1 | grep -q -- --aligned; then
    aligned=
    echo "NOTE: $cli has no 'compare --aligned' yet: measuring the objdump side only."
fi

blanked_listing() {  # file
    objdump -d -M intel --no-show-raw-insn -j .text "$1" |
        sed -n '/^Disassembly of section/,$p' |
        sed -E 's/^ *[0-9a-f]+:\t//; s/<[^>]*>//g; s/0x[0-9a-f]{5,}/@/g; s/\<[0-9a-f]{6,}\>/@/g'
}

peak_of() {  # command... -> its maximum resident set size in KiB
    { /usr/bin/time -v "$@" 2>&1 >/dev/null || true; } |
        awk -F': ' '/Maximum resident set size/ {print $2}'
}

mean_s() {  # hyperfine json, command name
    python3 -c 'import json,sys; r={x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}; print("%.2f" % r[sys.argv[2]])' "$1" "$2"
}

mkdir -p build/bench-pe
summary=build/bench-pe/aligned-summary.md
{
    echo "| pair | .text bytes (File 1) | blanked diff lines | aligned code lines | functions changed/added/removed/moved | aligned s | objdump+diff s | speed-up | aligned peak KiB | diff peak KiB | objdump+objdump+diff peak KiB |"
    echo "|---|---|---|---|---|---|---|---|---|---|---|"
} >"$summary"

for pair in "${pairs[@]}"; do
    read -r package old new file <<<"$pair"
    dir=$(npm_pe_dir "$package")
    a=$(npm_pe_fetch "$package" "$old" "$file")
    b=$(npm_pe_fetch "$package" "$new" "$file")
    out=$dir/aligned-$old-$new-$(echo "$file" | tr / _)
    mkdir -p "$out"
    echo "== $package $old -> $new ($file)"
    text_bytes=$((16#$(objdump -h "$a" | awk '$2 == ".text" {print $3}')))

    blanked_listing "$a" >"$out/a.blanked"
    blanked_listing "$b" >"$out/b.blanked"
    blanked=$(diff "$out/a.blanked" "$out/b.blanked" | grep -c '^[<>]' || true)
    echo "(a) address-blanked objdump diff: $blanked lines"

    ours_lines=- functions=-
    if [[ -n $aligned ]]; then
        status=0
        "$cli" compare --aligned --json "$a" "$b" >"$out/aligned.json" || status=$?
        if ((status > 1)); then
            echo "(b) ferlo-cli compare --aligned exited $status"
        else
            "$cli" sections --json "$a" >"$out/sections1.json"
            "$cli" sections --json "$b" >"$out/sections2.json"
            ours_lines=$(python3 bench/aligned/code_hunk_lines.py "$out/aligned.json" \
                "$out/sections1.json" "$out/sections2.json")
            functions=$(python3 -c 'import json,sys; s=json.load(open(sys.argv[1]))["summary"]; print("/".join(str(s["functions" + k]) for k in ("Changed", "Added", "Removed", "Moved")))' "$out/aligned.json")
            echo "(b) aligned comparison, code hunks: $ours_lines lines; functions changed/added/removed/moved $functions"
        fi
    fi

    theirs="diff <(objdump -d -M intel '$a') <(objdump -d -M intel '$b') >/dev/null"
    commands=(-n objdump+diff "$theirs")
    [[ -n $aligned ]] && commands=(-n aligned "'$cli' compare --aligned '$a' '$b' >/dev/null" "${commands[@]}")
    hyperfine --warmup 1 --runs "$runs" -i --shell bash --export-json "$out/hyperfine.json" \
        --export-markdown "$out/hyperfine.md" "${commands[@]}"
    theirs_s=$(mean_s "$out/hyperfine.json" objdump+diff)
    ours_s=- speedup=-
    if [[ -n $aligned ]]; then
        ours_s=$(mean_s "$out/hyperfine.json" aligned)
        speedup=$(python3 -c "print('%.1fx' % ($theirs_s / max($ours_s, 0.005)))")
    fi

    objdump -d -M intel "$a" >"$out/a.asm"
    objdump -d -M intel "$b" >"$out/b.asm"
    ours_kib=-
    [[ -n $aligned ]] && ours_kib=$(peak_of "$cli" compare --aligned "$a" "$b")
    dump_a_kib=$(peak_of objdump -d -M intel "$a")
    dump_b_kib=$(peak_of objdump -d -M intel "$b")
    diff_kib=$(peak_of diff "$out/a.asm" "$out/b.asm")
    echo "(d) peak KiB: aligned $ours_kib; objdump $dump_a_kib + $dump_b_kib, diff $diff_kib"

    echo "| $package $old → $new $file | $text_bytes | $blanked | $ours_lines | $functions | $ours_s | $theirs_s | $speedup | $ours_kib | $diff_kib | $((dump_a_kib + dump_b_kib + diff_kib)) |" >>"$summary"
done
echo
cat "$summary"
