#!/usr/bin/env bash
# The Windows program end to end under Wine and Xvfb (tests/ui/qt/drive_ferlo_exe.sh drives it),
# checked against the Windows ferlo-cli.exe given the same paths: the exports are its
# `compare -o` byte for byte (one of them of the single section pair chosen in the section
# dialog, its File 1 pasted and its File 2 from the Recent menu), F8 moved the view, Ctrl+G
# went to the line of the address and Ctrl+F, F3 and Shift+F3 to lines holding the text,
# the section dialog's double-click copied the row, Options reached option.ini and the next
# comparison, files in a folder whose name is not ASCII opened, and each export was opened
# with the program for text files. The driver itself fails unless the automatic update check
# (WinHTTP) found a newer version on a local page and OK in its box opened that page.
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
# Run 3 started with "Single Section" and kept it.
grep -q '^Compare_Single_Section=00000001' "$ini" || fail "option.ini lost the compare range"

# The second run compared in Hard mode, as Options left it, the files in the folder not ASCII.
{ read -r folder1 && read -r folder2; } <"$work/folder_paths.txt"
cli_export "$work/cli_folder.txt" --hard "$folder1" "$folder2"
cmp "$work/folder.txt" "$work/cli_folder.txt" ||
    fail "the export of the files in the folder not ASCII differs from ferlo-cli.exe's"

# Ctrl+C copies the caret's line: the one of the address typed, then lines with "call", the
# second after F3 (in either pane) and the first again after Shift+F3.
address=$(cat "$work/goto_address.txt")
expected=$(grep -a "^$address " "$work/export.txt" | head -1 | cut -f1 | sed 's/ *$//')
[[ $(cat "$work/goto.txt") == "$expected" ]] ||
    fail "Ctrl+G $address reached \"$(cat "$work/goto.txt")\", not \"$expected\""
for found in find find_next find_previous; do
    grep -q 'call' "$work/$found.txt" || fail "$found.txt holds no \"call\": $(cat "$work/$found.txt")"
done
! cmp -s "$work/find.txt" "$work/find_next.txt" || fail "F3 did not move on from the first find"
cmp -s "$work/find.txt" "$work/find_previous.txt" || fail "Shift+F3 did not go back to the first find"

# The third run: File 1 pasted (the copy in the folder not ASCII), File 2 from run 1's pair in
# the Recent menu, the first section of each; the double-click copied File 1's row.
read -ra row <"$work/section_row.txt" || true  # the copy ends in no line end
read -ra listed < <("$wine" "$cli" sections "$folder1" 2>/dev/null | tr -d '\r' | grep -a '^\.text ')
[[ ${row[*]} == "${listed[*]}" ]] ||
    fail "the section dialog copied \"${row[*]}\", not ferlo-cli.exe's \"${listed[*]}\""
cli_export "$work/cli_single.txt" --hard --section 0:0 "$folder1" "$(windows_path "$file2")"
cmp "$work/single.txt" "$work/cli_single.txt" ||
    fail "the export of the sections chosen differs from ferlo-cli.exe's"
for export in export folder single; do
    grep -qxF "file://$work/$export.txt" "$work/opened.txt" ||
        fail "$export.txt was not opened after the export: $(paste -sd ' ' "$work/opened.txt")"
done
echo "ferlo_exe_end_to_end: passed; $(paste -sd ' ' "$work/timings.txt"); screenshot in $work/ferlo_exe.png"
