#!/usr/bin/env bash
# The Windows program end to end under Wine and Xvfb (tests/ui/drive_ferlo_exe.sh drives it),
# checked against the Windows ferlo-cli.exe given the same paths: the exports are its
# `compare -o` byte for byte, F8 moved the view, Options reached option.ini and the next
# comparison, and files in a folder whose name is not ASCII opened. The driver itself fails
# unless the automatic update check (WinHTTP) found a newer version on a local page and OK in
# its box opened that page.
#
#   ferlo_exe_end_to_end.sh FERLO_EXE FERLO_CLI_EXE FILE1 FILE2 WORKDIR
set -euo pipefail
exe=$1 cli=$2 file1=$(realpath "$3") file2=$(realpath "$4") work=$(realpath -m "$5")
here=$(dirname "$0")
fail() { echo "ferlo_exe_end_to_end: $*" >&2; exit 1; }

"$here/drive_ferlo_exe.sh" "$exe" "$file1" "$file2" "$work"

wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
trap '"$wineserver" -k 2>/dev/null || true' EXIT
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# ferlo-cli.exe compare, its export written to $1; 1 (differences) is the status expected.
cli_export() {
    local out=$1 status=0
    shift
    "$wine" "$cli" compare "$@" -o "$(windows_path "$out")" >/dev/null 2>&1 || status=$?
    [[ $status == 1 ]] || fail "ferlo-cli.exe compare $* gave $status, expected 1 (differences)"
}

[[ -s $work/shown.png && -s $work/ferlo_exe.png ]] || fail "no screenshots"
moved=$(compare -metric AE "$work/shown.png" "$work/ferlo_exe.png" null: 2>&1 || true)
[[ $moved =~ ^[0-9]+$ && $moved -gt 0 ]] || fail "F8 did not change the window ($moved pixels)"

cli_export "$work/cli_export.txt" "$(windows_path "$file1")" "$(windows_path "$file2")"
cmp "$work/export.txt" "$work/cli_export.txt" || fail "ferlo.exe's export differs from ferlo-cli.exe's"

ini=$work/bin/option.ini
grep -q '^Compare_Scan_Mode=00000000' "$ini" || fail "option.ini does not keep Hard mode from Options"
grep -q '^Compare_Single_Section=00000000' "$ini" || fail "option.ini lost the compare range"

# The second run compared in Hard mode, as Options left it, the files in the folder not ASCII.
{ read -r folder1 && read -r folder2; } <"$work/folder_paths.txt"
cli_export "$work/cli_folder.txt" --hard "$folder1" "$folder2"
cmp "$work/folder.txt" "$work/cli_folder.txt" ||
    fail "the export of the files in the folder not ASCII differs from ferlo-cli.exe's"
echo "ferlo_exe_end_to_end: passed; $(paste -sd ' ' "$work/timings.txt"); screenshot in $work/ferlo_exe.png"
