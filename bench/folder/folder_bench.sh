#!/usr/bin/env bash
# Folder comparison against diffoscope on the same two folders of real PE files. The folders
# are built here, never committed: 240 DLLs of Debian's wine64 package (the smallest of its
# x86_64-windows folder) in DIR1, and in DIR2 the same DLLs of which a third are unchanged,
# a third carry other build stamps (TimeDateStamp, CheckSum) and a third have one byte of
# their first code section changed; plus the example builds (a against b and c, 32 and 64
# bit). Measured in one run:
#   hyperfine: `ferlo-cli compare -j 8 DIR1 DIR2` (Aligned mode, the default for folders) and
#   the same with --normal against `diffoscope --text /dev/null DIR1 DIR2`;
#   peak resident memory (/usr/bin/time -v) of ferlo-cli with -j 1 and -j 8, and of diffoscope.
#
#   bench/folder/folder_bench.sh
#   FERLO_CLI=path/to/ferlo-cli (default build/default/cli/ferlo-cli, built when missing)
#   FERLO_BENCH_RUNS=N hyperfine runs per command (default 3)
#   FERLO_BENCH_FILES=N DLLs per folder (default 240)
set -euo pipefail
cd "$(dirname "$0")/../.."
cli=${FERLO_CLI:-build/default/cli/ferlo-cli}
[[ -x $cli ]] || scripts/build.sh default >/dev/null
runs=${FERLO_BENCH_RUNS:-3}
count=${FERLO_BENCH_FILES:-240}
examples=$(dirname "$(dirname "$cli")")/examples

# diffoscope only for this benchmark: never part of the run or the test command.
if ! command -v diffoscope >/dev/null; then
    sudo_cmd=()
    [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
        diffoscope-minimal >/dev/null
fi
dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
[[ -d $dlls ]] || { echo "folder_bench: $dlls is missing (scripts/setup.sh installs wine64)" >&2; exit 1; }

work=build/bench-folder
rm -rf "$work" && mkdir -p "$work/one/wine" "$work/two/wine" "$work/one/examples" "$work/two/examples"
find "$dlls" -maxdepth 1 -name '*.dll' -printf '%s %p\n' | sort -n | head -n "$count" |
    cut -d' ' -f2- | while read -r dll; do cp "$dll" "$work/one/wine/"; done
python3 - "$work/one/wine" "$work/two/wine" <<'PY'
import os, shutil, struct, sys
one, two = sys.argv[1:]
for k, name in enumerate(sorted(os.listdir(one))):
    data = bytearray(open(os.path.join(one, name), "rb").read())
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if k % 3 == 1:  # another build of the same source: its stamps only
        struct.pack_into("<I", data, pe + 8, struct.unpack_from("<I", data, pe + 8)[0] ^ 0x5A5A)
        struct.pack_into("<I", data, pe + 24 + 64, struct.unpack_from("<I", data, pe + 88)[0] + 1)
    elif k % 3 == 2:  # one byte of the first code section changed
        sections = pe + 24 + struct.unpack_from("<H", data, pe + 20)[0]
        for s in range(struct.unpack_from("<H", data, pe + 6)[0]):
            size, raw = struct.unpack_from("<II", data, sections + 40 * s + 16)
            if struct.unpack_from("<I", data, sections + 40 * s + 36)[0] & 0x20 and size:
                data[raw + size // 2] ^= 0x01
                break
    open(os.path.join(two, name), "wb").write(data)
PY
for bits in 32 64; do
    for variant in b c; do
        cp "$examples/sample${bits}_a.exe" "$work/one/examples/sample${bits}_$variant.exe"
        cp "$examples/sample${bits}_$variant.exe" "$work/two/examples/sample${bits}_$variant.exe"
    done
done
echo "Folders: $(find "$work/one" -type f | wc -l) files each, $(du -sh "$work/one" | cut -f1) in DIR1"
{ "$cli" compare -j 8 "$work/one" "$work/two" || true; } | tail -n 1

hyperfine --runs "$runs" -i --export-markdown "$work/hyperfine.md" \
    "$cli compare -j 8 $work/one $work/two" \
    "$cli compare --normal -j 8 $work/one $work/two" \
    "diffoscope --text /dev/null $work/one $work/two"

peak() {  # label command...
    local label=$1
    shift
    /usr/bin/time -v "$@" >/dev/null 2>"$work/time.txt" || true
    echo "$label: peak $(awk -F': ' '/Maximum resident/ { print $2 }' "$work/time.txt") KiB," \
        "$(awk -F': ' '/Elapsed/ { print $2 }' "$work/time.txt") wall"
}
peak "ferlo-cli -j 1" "$cli" compare -j 1 "$work/one" "$work/two"
peak "ferlo-cli -j 8" "$cli" compare -j 8 "$work/one" "$work/two"
peak "diffoscope --text" diffoscope --text /dev/null "$work/one" "$work/two"
