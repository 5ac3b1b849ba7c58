#!/usr/bin/env bash
# Drives the real ferlo program under Xvfb with mouse and keyboard, as a user would: browse
# for File 1 and File 2 in the real file dialogs, Compare, take a screenshot of the window,
# Export through the real save dialog, then close the window with Escape. Then starts it as
# "ferlo FILE1 FILE2", which compares at once, presses F8 three times, makes the window
# larger with xdotool, exports again and closes it. Last the same start in Aligned mode:
# F8 three times, export, close. Last a first start with no option.ini: the Aligned result at
# once, Return and Escape in a pane, export, close.
#
#   drive_ferlo.sh FERLO FILE1 FILE2 WORKDIR
#
# Leaves in WORKDIR: ferlo.png (the window showing the result), export.txt (the export),
# started.txt (the export of the second run), larger.png (its window after F8 and the resize),
# size.txt (the size it was given), aligned.png and aligned.txt (the Aligned mode run's window
# after F8 and its export),
# failure.png (the screen, when a step failed),
# opened.txt (what the program asked the desktop to open), bin/option.ini (written at close).
# The program runs from a copy in WORKDIR/bin so that its option.ini lives there, with the
# compare range "All Sections" and no automatic update check.
set -euo pipefail
driver=drive_ferlo
# shellcheck source=tests/ui/qt/x_session.sh
source "$(dirname "$0")/x_session.sh"

if [[ ${1-} != --inside ]]; then
    ferlo=$1 file1=$2 file2=$3 work=$4
    rm -rf "$work" && mkdir -p "$work/bin" "$work/desktop"
    cp "$ferlo" "$work/bin/ferlo"
    printf '%b' '[DI_Ruvidad]\nCompare_Single_Section=0\nCompare_Scan_Mode=1\nAuto_Check_Update=0\n' \
        '[Ferlo_Window]\nX=0\nY=0\nWidth=1\nHeight=1\n' \
        >"$work/bin/option.ini"
    # The desktop's "open" for files: record the request instead of starting an editor.
    printf '#!/bin/sh\necho "$1" >>"%s/opened.txt"\n' "$work" >"$work/desktop/xdg-open"
    chmod +x "$work/desktop/xdg-open"
    export PATH="$work/desktop:$PATH" XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p -m 700 "$work/runtime"
    start_xvfb
    "$0" --inside "$work" "$file1" "$file2"
    exit
fi

work=$2 file1=$3 file2=$4
program=("$work/bin/ferlo")
main_title="Ferlo+ v0.4 beta"
wait_for_display

ferlo=
trap '[[ -n $ferlo ]] && kill $ferlo 2>/dev/null || true' EXIT
start_program
find_main_window  # WIDTH, HEIGHT: 342 x 233 dialog units
BASE_WIDTH=$WIDTH BASE_HEIGHT=$HEIGHT

# Picks a file in the Open dialog that a "..." button brings up.
browse() {
    click_until_window Open 20 "$@"
    until_gone Open type_path "$file"
}

file=$file1 browse 312 12 18 12  # File 1's "..."
file=$file2 browse 312 25 18 12  # File 2's "..."
# Compares, then clicks Export until its dialog comes up: Export does nothing until a result
# is shown, so its dialog marks the end of the comparison. A click that reaches the window
# while it still counts as blocked by the closing file dialog is lost, so Compare is clicked
# again when no result came after a while; Compare is disabled while a comparison runs, and
# comparing anew after the end only gives the same result again.
compare_until_result() {
    local deadline=$((SECONDS + patience))
    while ((SECONDS < deadline)); do
        take_focus "$main_title"
        step "click at 213 215 49 14: Compare"
        click_control 213 215 49 14
        for _ in $(seq 20); do
            take_focus "$main_title"
            click_control 265 215 49 14  # Export
            if up_within "Save As" 5; then
                step "Save As came up"
                take_focus "Save As"
                return 0
            fi
        done
    done
    fail "no result came: no window \"Save As\" came up"
}

compare_until_result
until_gone "Save As" press_escape
take_focus "$main_title"
x_client xdotool mousemove 0 0  # no hover effects in the picture
x_client import -window "$window" "$work/ferlo.png"

click_until_window "Save As" 20 265 215 49 14
until_gone "Save As" type_path "$work/export.txt"

close_program

# The second run: both files on the command line; the comparison starts by itself, so
# Export brings its dialog up once the result is shown.
start_program "$file1" "$file2"
find_main_window
click_until_window "Save As" 5 265 215 49 14
until_gone "Save As" press_escape
for _ in 1 2 3; do
    take_focus "$main_title"
    step "F8"
    x_client xdotool key F8
done
# Larger by half: the buttons move with the bottom right corner, so their places are
# worked out again from the new size.
larger_width=$((WIDTH * 3 / 2)) larger_height=$((HEIGHT * 3 / 2))
x_client xdotool windowmove "$window" 0 0  # the larger window stays on the screen
x_client xdotool windowsize "$window" $larger_width $larger_height
deadline=$((SECONDS + patience))
until eval "$(x_client xdotool getwindowgeometry --shell "$window")" &&
    [[ $WIDTH == "$larger_width" && $HEIGHT == "$larger_height" ]]; do
    ((SECONDS < deadline)) || fail "the window did not take the size $larger_width x $larger_height"
    sleep 0.1
done
echo "$WIDTH $HEIGHT" >"$work/size.txt"
take_focus "$main_title"
x_client xdotool mousemove 0 0
x_client import -window "$window" "$work/larger.png"
# Export keeps its distance from the right and the bottom edge.
click_far() {
    x_client xdotool mousemove --window "$window" $((WIDTH - ((684 - 2 * $1 - $3) * BASE_WIDTH) / 684)) \
        $((HEIGHT - ((466 - 2 * $2 - $4) * BASE_HEIGHT) / 466)) click 1
}
click_until_far_window() {
    local name=$1 deadline=$((SECONDS + patience))
    shift
    while ((SECONDS < deadline)); do
        take_focus "$main_title"
        step "click far at $* for $name"
        click_far "$@"
        if up_within "$name" 20; then
            take_focus "$name"
            return 0
        fi
    done
    fail "no window \"$name\" came up"
}
click_until_far_window "Save As" 265 215 49 14
until_gone "Save As" type_path "$work/started.txt"
close_program

# The third run: the same in Aligned mode, chosen in option.ini; the window comes back at the
# size the second run gave it.
printf '[Ferlo_Options]\nAligned_Mode=1\n' >>"$work/bin/option.ini"
start_program "$file1" "$file2"
find_main_window
click_until_far_window "Save As" 265 215 49 14
until_gone "Save As" press_escape
for _ in 1 2 3; do
    take_focus "$main_title"
    step "F8"
    x_client xdotool key F8
done
take_focus "$main_title"
x_client xdotool mousemove 0 0
x_client import -window "$window" "$work/aligned.png"
click_until_far_window "Save As" 265 215 49 14
until_gone "Save As" type_path "$work/aligned.txt"
close_program

# The fourth run: a first start, a copy of the program with no option.ini beside it: "ferlo
# FILE1 FILE2" compares in Aligned mode at once; Return and Escape in the left pane leave the
# window up; the export is written.
mkdir -p "$work/first"
cp "$work/bin/ferlo" "$work/first/ferlo"
program=("$work/first/ferlo")
start_program "$file1" "$file2"
find_main_window
click_until_far_window "Save As" 265 215 49 14
until_gone "Save As" press_escape
take_focus "$main_title"
step "Return and Escape in the left pane"
click_control 60 120 10 10
x_client xdotool key Return Escape Return
sleep 0.5
kill -0 $ferlo 2>/dev/null || fail "Return or Escape in a pane closed the window"
click_until_far_window "Save As" 265 215 49 14
until_gone "Save As" type_path "$work/first_start.txt"
close_program
trap - EXIT
