#!/usr/bin/env bash
# Drives the real ferlo program under Xvfb with mouse and keyboard, as a user would: browse
# for File 1 and File 2 in the real file dialogs, Compare, take a screenshot of the window,
# Export through the real save dialog, then close the window with Escape.
#
#   drive_ferlo.sh FERLO FILE1 FILE2 WORKDIR
#
# Leaves in WORKDIR: ferlo.png (the window showing the result), export.txt (the export),
# failure.png (the screen, when a step failed),
# opened.txt (what the program asked the desktop to open), bin/option.ini (written at close).
# The program runs from a copy in WORKDIR/bin so that its option.ini lives there, with the
# compare range "All Sections" and no automatic update check.
set -euo pipefail

if [[ ${1-} != --inside ]]; then
    ferlo=$1 file1=$2 file2=$3 work=$4
    rm -rf "$work" && mkdir -p "$work/bin" "$work/desktop"
    cp "$ferlo" "$work/bin/ferlo"
    printf '[DI_Ruvidad]\nCompare_Single_Section=0\nCompare_Scan_Mode=1\nAuto_Check_Update=0\n' \
        >"$work/bin/option.ini"
    # The desktop's "open" for files: record the request instead of starting an editor.
    printf '#!/bin/sh\necho "$1" >>"%s/opened.txt"\n' "$work" >"$work/desktop/xdg-open"
    chmod +x "$work/desktop/xdg-open"
    export PATH="$work/desktop:$PATH" XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p -m 700 "$work/runtime"
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inside "$work" "$file1" "$file2"
fi

work=$2 file1=$3 file2=$4
fail() {
    echo "drive_ferlo: $*; the focus is on \"$(xdotool getwindowfocus getwindowname 2>&1)\"" >&2
    import -window root "$work/failure.png" || true
    exit 1
}

# Waits until a window of that exact name has the keyboard focus.
await_focus() {
    for _ in $(seq 300); do
        [[ $(xdotool getwindowfocus getwindowname 2>/dev/null) == "$1" ]] && return 0
        sleep 0.1
    done
    fail "no window \"$1\" came up"
}

# Gives the keyboard back to the main window (without a window manager nobody else does).
focus_main_window() {
    xdotool windowfocus --sync "$window"
    await_focus "Ferlo+ v0.4 beta"
}

# Types a full path into the file dialog's name box, accepts it, waits until it has gone.
answer_file_dialog() {
    await_focus "$1"
    xdotool key ctrl+a
    xdotool type --delay 2 "$2"
    xdotool key Return
    for _ in $(seq 300); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || break
        sleep 0.1
    done
    focus_main_window
}

"$work/bin/ferlo" &
ferlo=$!
trap 'kill $ferlo 2>/dev/null || true' EXIT
window=$(timeout 60 xdotool search --sync --name '^Ferlo\+ v0\.4 beta$' | head -1 || true)
[[ -n $window ]] || fail "the main window did not come up"
focus_main_window
eval "$(xdotool getwindowgeometry --shell "$window")"  # WIDTH, HEIGHT: 342 x 233 dialog units

# Clicks the centre of a control given by its place in dialog units (x, y, width, height).
click_control() {
    xdotool mousemove --window "$window" $(((($1 * 2 + $3) * WIDTH) / 684)) \
        $(((($2 * 2 + $4) * HEIGHT) / 466)) click 1
}

# Clicks a control until the window named $1 has the focus: $2 tries, $3 tenths of a second
# apart. A click on the main window while a dialog is up goes nowhere, so repeating is safe.
click_until_focus() {
    local name=$1 tries=$2 tenths=$3
    shift 3
    for _ in $(seq "$tries"); do
        click_control "$@"
        for _ in $(seq "$tenths"); do
            [[ $(xdotool getwindowfocus getwindowname 2>/dev/null) == "$name" ]] && return 0
            sleep 0.1
        done
    done
    fail "no window \"$name\" came up"
}

sleep 1  # let the freshly shown window settle before the first click
click_until_focus Open 10 20 312 12 18 12  # File 1's "..."
answer_file_dialog Open "$file1"
click_until_focus Open 10 20 312 25 18 12  # File 2's "..."
answer_file_dialog Open "$file2"
sleep 0.3
click_control 213 215 49 14  # Compare

# Export does nothing until a result is shown, so the first click that brings up its dialog
# marks the end of the comparison.
click_until_focus "Save As" 120 5 265 215 49 14
xdotool key Escape
focus_main_window
xdotool mousemove 0 0  # no hover effects in the picture
import -window "$window" "$work/ferlo.png"

click_until_focus "Save As" 10 20 265 215 49 14
answer_file_dialog "Save As" "$work/export.txt"
xdotool key Escape
for _ in $(seq 200); do kill -0 $ferlo 2>/dev/null || break; sleep 0.1; done
kill -0 $ferlo 2>/dev/null && fail "the window did not close on Escape"
trap - EXIT
wait $ferlo
