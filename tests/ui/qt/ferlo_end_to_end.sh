#!/usr/bin/env bash
# The real program, end to end under Xvfb: compares two example builds picked in the real
# file dialogs, exports the result, and checks what came out of it; then in Aligned mode.
#
#   ferlo_end_to_end.sh FERLO FERLO_CLI FILE1 FILE2 WORKDIR
set -euo pipefail
ferlo=$1 cli=$2 file1=$3 file2=$4 work=$5
here=$(dirname "$0")

"$here/drive_ferlo.sh" "$ferlo" "$file1" "$file2" "$work"

fail() { echo "ferlo_end_to_end: $*" >&2; exit 1; }
[[ -s $work/ferlo.png ]] || fail "no screenshot"
# The GUI's export is the command line's export of the same two files, byte for byte.
status=0
"$cli" compare "$file1" "$file2" -o "$work/cli_export.txt" >/dev/null || status=$?
[[ $status == 1 ]] || fail "ferlo-cli compare gave $status, expected 1 (differences)"
cmp "$work/export.txt" "$work/cli_export.txt" || fail "the GUI's export differs from the CLI's"
cmp "$work/started.txt" "$work/cli_export.txt" ||
    fail "the export of \"ferlo FILE1 FILE2\" differs from the CLI's"
# In Aligned mode the export is what ferlo-cli compare --aligned -o writes.
status=0
"$cli" compare --aligned "$file1" "$file2" -o "$work/cli_aligned.txt" >/dev/null || status=$?
[[ $status == 1 ]] || fail "ferlo-cli compare --aligned gave $status, expected 1 (differences)"
cmp "$work/aligned.txt" "$work/cli_aligned.txt" ||
    fail "the GUI's Aligned mode export differs from the CLI's"
[[ -s $work/aligned.png ]] || fail "no screenshot of the Aligned mode run"
# A first start, with no option.ini, compares in Aligned mode at once.
cmp "$work/first_start.txt" "$work/cli_aligned.txt" ||
    fail "the first start's export is not the Aligned mode result"
[[ -f $work/first/option.ini ]] && grep -q '^Aligned_Mode=00000001' "$work/first/option.ini" ||
    fail "the first start did not keep Aligned mode in its option.ini"
read -r width height <"$work/size.txt"
grep -q "^Width=$width" "$work/bin/option.ini" || fail "option.ini does not keep the width $width"
grep -qF "Pair1_File1=\"$file1\"" "$work/bin/option.ini" || fail "option.ini has no recent pair"
grep -qF "$work/export.txt" "$work/opened.txt" || fail "the export file was not opened"
grep -q '^Compare_Single_Section=00000000' "$work/bin/option.ini" ||
    fail "option.ini was not written at close"
grep -q '^Compare_Scan_Mode=00000001' "$work/bin/option.ini" &&
    grep -q '^Aligned_Mode=00000001' "$work/bin/option.ini" ||
    fail "option.ini does not keep Normal mode beside Aligned mode"
echo "ferlo_end_to_end: passed; screenshot in $work/ferlo.png"
