#!/usr/bin/env bash
# Whole-process timing and peak memory of an aligned comparison of two consecutive releases of
# a real Windows program, against diffing two objdump listings of the same pair, in one run;
# then how many lines each shows for the code: ours are the lines of the code hunks, the
# listing's are the < and > lines of a diff of two address-blanked listings of .text.
# The two builds come from the npm registry into build/bench-pe/ (never committed).
#
#   bench/aligned/hyperfine_aligned.sh [PACKAGE OLD NEW EXE]
#   default: @esbuild/win32-ia32 0.28.1 0.28.2 esbuild.exe (PE32, .text of 5.8 MB)
set -euo pipefail
cd "$(dirname "$0")/../.."
package=${1:-@esbuild/win32-ia32}
old=${2:-0.28.1}
new=${3:-0.28.2}
exe=${4:-esbuild.exe}
cli=${FERLO_CLI:-build/default/cli/ferlo-cli}
[[ -x $cli ]] || scripts/build.sh default >/dev/null

source bench/npm_pe.sh
dir=$(npm_pe_dir "$package")
a=$(npm_pe_fetch "$package" "$old" "$exe")
b=$(npm_pe_fetch "$package" "$new" "$exe")
ls -l "$a" "$b"

ours="$cli compare --aligned $a $b -o $dir/aligned.txt"
theirs="diff <(objdump -d -M intel $a) <(objdump -d -M intel $b) > $dir/objdump.diff"
hyperfine --warmup 1 --runs 5 -i --shell bash --export-markdown "$dir/aligned.md" \
    -n aligned "$ours" -n objdump+diff "$theirs"

# Peak memory: ours is one process; of the pipeline, the largest process's (the diff).
echo "peak resident memory (KiB):"
/usr/bin/time -f "  ferlo-cli --aligned %M" $ours || true
/usr/bin/time -f "  objdump+diff        %M" bash -c "$theirs" || true

# Lines shown for the code.
blanked() {
    objdump -d -M intel --no-show-raw-insn -j .text "$1" |
        sed -E 's/^ *[0-9a-f]+:\t//; s/ *<[^>]*>//g; s/0x[0-9a-f]{5,}/ADDR/g; s/\b[0-9a-f]{6,}\b/ADDR/g'
}
blanked "$a" >"$dir/a.blanked"
blanked "$b" >"$dir/b.blanked"
echo "code lines: objdump, addresses blanked: $(diff "$dir/a.blanked" "$dir/b.blanked" | grep -c '^[<>]')"
$cli compare --aligned --json "$a" "$b" >"$dir/aligned.json" || true
python3 - "$dir/aligned.json" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
code = {s["name"] for s in doc["sections"] if s["code"]}
lines = sum(len(h["lines1"]) + len(h["lines2"]) for h in doc["hunks"] if h["file1"]["section"] in code)
print(f"code lines: aligned mode: {lines}")
print("summary:", json.dumps(doc["summary"]))
PY
