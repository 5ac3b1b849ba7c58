#!/usr/bin/env bash
# Whole-process timing of a Hard-mode comparison of the code sections of two consecutive
# releases of a real Windows program, against diffing two objdump listings of the same pair.
# The two builds come from the npm registry into build/bench-pe/ (never committed).
#
#   bench/compare/hyperfine_compare.sh [PACKAGE OLD NEW EXE]
#   default: @esbuild/win32-ia32 0.28.1 0.28.2 esbuild.exe (PE32, .text of 5.8 MB)
# Then the whole-file Hard comparison of the same pair on 1, 2, 4 and 8 threads, and the
# peak memory of Hard mode over two 4 MiB sections of random bytes.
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

objdump=objdump
command -v i686-w64-mingw32-objdump >/dev/null && objdump=i686-w64-mingw32-objdump

ours="$cli compare --hard --section 0:0 $a $b -o $dir/ferlo.txt"
theirs="diff <($objdump -d -M intel $a) <($objdump -d -M intel $b) > $dir/objdump.diff"
hyperfine --warmup 1 --runs 5 -i --shell bash --export-markdown "$dir/hyperfine.md" \
    -n ferlo "$ours" -n objdump+diff "$theirs"

# Peak memory: ours is one process; for the pipeline each process's own peak is shown.
echo "peak resident memory (KiB):"
/usr/bin/time -f "  ferlo-cli        %M" $ours || true
/usr/bin/time -f "  objdump (File 1) %M" $objdump -d -M intel "$a" >/dev/null
/usr/bin/time -f "  objdump (File 2) %M" $objdump -d -M intel "$b" >/dev/null
$objdump -d -M intel "$a" >"$dir/a.asm"
$objdump -d -M intel "$b" >"$dir/b.asm"
/usr/bin/time -f "  diff             %M" diff "$dir/a.asm" "$dir/b.asm" >/dev/null || true
wc -l "$dir/ferlo.txt" "$dir/objdump.diff"

# The whole files, every section pair in Hard mode, on 1, 2, 4 and 8 threads.
hyperfine --warmup 1 --runs 5 -i --export-markdown "$dir/threads.md" -L jobs 1,2,4,8 \
    -n "{jobs} threads" "FERLO_JOBS={jobs} $cli compare --hard $a $b -o $dir/all.txt"

# Two PE32 files of one 4 MiB section of random bytes each.
random_pe() {  # seed path
    python3 - "$1" "$2" <<'PY'
import random, struct, sys
size = 4 << 20
data = random.Random(int(sys.argv[1])).randbytes(size)
dos = b"MZ" + bytes(0x3A) + struct.pack("<I", 0x80) + bytes(0x40)
coff = struct.pack("<HHIIIHH", 0x14C, 1, 0, 0, 0, 224, 0x102)
opt = struct.pack("<HBBIIIIIIIIIHHHHHHIIIIHHIIIIII", 0x10B, 0, 0, size, 0, 0, 0x1000, 0x1000,
                  0, 0x400000, 0x1000, 0x200, 4, 0, 0, 0, 4, 0, 0, 0x1000 + size, 0x200, 0, 3,
                  0, 0x100000, 0x1000, 0x100000, 0x1000, 0, 16) + bytes(128)
section = struct.pack("<8sIIIIIIHHI", b".text", size, 0x1000, size, 0x200, 0, 0, 0, 0,
                      0x60000020)
headers = dos + b"PE\0\0" + coff + opt + section
open(sys.argv[2], "wb").write(headers + bytes(0x200 - len(headers)) + data)
PY
}
random_pe 1 "$dir/random1.exe"
random_pe 2 "$dir/random2.exe"
echo "Hard mode over two 4 MiB random sections, peak resident memory (KiB):"
/usr/bin/time -f "  ferlo-cli        %M" $cli compare --hard "$dir/random1.exe" "$dir/random2.exe" \
    -o "$dir/random.txt" || true
