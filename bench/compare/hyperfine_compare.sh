#!/usr/bin/env bash
# Whole-process timing of a Hard-mode comparison of the code sections of two consecutive
# releases of a real Windows program, against diffing two objdump listings of the same pair.
# The two builds come from the npm registry into build/bench-pe/ (never committed).
#
#   bench/compare/hyperfine_compare.sh [PACKAGE OLD NEW EXE]
#   default: @esbuild/win32-x64 0.24.1 0.24.2 esbuild.exe (PE32+, .text of 5.2 MB)
set -euo pipefail
cd "$(dirname "$0")/../.."
package=${1:-@esbuild/win32-x64}
old=${2:-0.24.1}
new=${3:-0.24.2}
exe=${4:-esbuild.exe}
cli=build/default/cli/ferlo-cli
[[ -x $cli ]] || scripts/build.sh default >/dev/null

source bench/npm_pe.sh
dir=$(npm_pe_dir "$package")
a=$(npm_pe_fetch "$package" "$old" "$exe")
b=$(npm_pe_fetch "$package" "$new" "$exe")
ls -l "$a" "$b"

ours="$cli compare --hard --section 0:0 $a $b -o $dir/ferlo.txt"
theirs="diff <(objdump -d -M intel $a) <(objdump -d -M intel $b) > $dir/objdump.diff"
hyperfine --warmup 1 --runs 5 -i --shell bash --export-markdown "$dir/hyperfine.md" \
    -n ferlo "$ours" -n objdump+diff "$theirs"

# Peak memory: ours is one process; for the pipeline each process's own peak is shown.
echo "peak resident memory (KiB):"
/usr/bin/time -f "  ferlo-cli        %M" $ours || true
/usr/bin/time -f "  objdump (File 1) %M" objdump -d -M intel "$a" >/dev/null
/usr/bin/time -f "  objdump (File 2) %M" objdump -d -M intel "$b" >/dev/null
objdump -d -M intel "$a" >"$dir/a.asm"
objdump -d -M intel "$b" >"$dir/b.asm"
/usr/bin/time -f "  diff             %M" diff "$dir/a.asm" "$dir/b.asm" >/dev/null || true
wc -l "$dir/ferlo.txt" "$dir/objdump.diff"
