#!/usr/bin/env bash
# Portability check: cross-builds the engine, the settings and ferlo-cli for 64-bit Windows,
# runs the Windows build's own tests under Wine (the update check over WinHTTP against a local
# server), then runs the Windows program under Wine on the example builds and requires output
# byte for byte equal to the native program's (the instruction text must not depend on the
# platform), also for files in a folder whose name is not ASCII (the command line and the file
# names must reach the program and the files whole).
#
#   scripts/windows_check.sh [NATIVE_BUILD_DIR]   (default build/ci; it must hold ferlo-cli
#                                                 and the examples)
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:-build/ci}
scripts/build.sh windows >/dev/null

wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
export WINEPREFIX=$PWD/build/windows/wineprefix WINEDEBUG=-all
work=build/windows/check
rm -rf "$work" && mkdir -p "$work"

windows_cli() { "$wine" build/windows/cli/ferlo-cli.exe "$@"; }
native_cli() { "$native/cli/ferlo-cli" "$@"; }
# The first Wine call on a fresh prefix creates it and says so on standard error: make the
# prefix before any output is compared.
windows_cli --version >/dev/null 2>&1 || true
ctest --preset windows

# Runs one ferlo-cli command both ways; stdout, stderr and the exit status must agree.
check() {
    local name=$1 status_native=0 status_windows=0 stream
    shift
    native_cli "$@" >"$work/$name.native" 2>"$work/$name.err.native" || status_native=$?
    windows_cli "$@" >"$work/$name.windows" 2>"$work/$name.err.windows" || status_windows=$?
    for stream in "$name" "$name.err"; do
        # Text-mode output on Windows writes CR LF; the content must be the same.
        sed -i 's/\r$//' "$work/$stream.windows"
        if [[ $status_native != "$status_windows" ]] || ! cmp -s "$work/$stream.native" "$work/$stream.windows"; then
            echo "windows_check: $stream differs (exit $status_native native, $status_windows Windows)" >&2
            diff "$work/$stream.native" "$work/$stream.windows" | head -20 >&2
            exit 1
        fi
    done
}

examples=$native/examples
for pair in "32_a 32_b" "32_a 32_c" "64_a 64_b" "64_a 64_c"; do
    set -- $pair
    check "compare_$1_$2" compare "$examples/sample$1.exe" "$examples/sample$2.exe" --hard
    # The export file itself is written the same on both (CR LF, 8-bit).
    native_cli compare "$examples/sample$1.exe" "$examples/sample$2.exe" --hard \
        -o "$work/export.native" >/dev/null || true
    windows_cli compare "$examples/sample$1.exe" "$examples/sample$2.exe" --hard \
        -o "$work/export.windows" >/dev/null 2>&1 || true
    cmp "$work/export.native" "$work/export.windows" ||
        { echo "windows_check: export of $pair differs" >&2; exit 1; }
done
check sections_json sections --json "$examples/sample64_a.exe"
check info_json info --json "$examples/sample32_a.exe"
check info_symbols info --symbols "$examples/sample64_a.exe"
check disasm_32 disasm --arch 32 --file "$examples/sample32_c.exe" --offset 0x400 --length 0x4000
check disasm_64 disasm --arch 64 --file "$examples/sample64_c.exe" --offset 0x400 --length 0x4000
check missing_file compare "$examples/no_such.exe" "$examples/sample64_a.exe"

# Not ASCII: Latin-1 and Cyrillic letters in the folder and in a file's name.
folder="$work/dossier-é-Файл"
mkdir -p "$folder"
cp "$examples/sample32_a.exe" "$folder/"
cp "$examples/sample32_c.exe" "$folder/образец_c.exe"
check folder_compare compare "$folder/sample32_a.exe" "$folder/образец_c.exe"
check folder_json compare --json "$folder/sample32_a.exe" "$folder/образец_c.exe"
check folder_sections sections "$folder/образец_c.exe"
check folder_disasm disasm --arch 32 --file "$folder/образец_c.exe" --offset 0x400 --length 0x100
check folder_missing compare "$folder/sample32_a.exe" "$folder/absent-é.exe"
native_cli compare "$folder/sample32_a.exe" "$folder/образец_c.exe" -o "$folder/export.native" >/dev/null || true
windows_cli compare "$folder/sample32_a.exe" "$folder/образец_c.exe" -o "$folder/export-é.windows" >/dev/null 2>&1 || true
cmp "$folder/export.native" "$folder/export-é.windows" ||
    { echo "windows_check: the export into $folder differs" >&2; exit 1; }
echo "windows_check: the Windows build gives the native output on the examples"
