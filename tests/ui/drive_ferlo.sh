#!/usr/bin/env bash
# Drives the real ferlo program under Xvfb with mouse and keyboard, as a user would: browse
# for File 1 and File 2 in the real file dialogs, Compare, take a screenshot of the window,
# Export through the real save dialog, then close the window with Escape. Then starts it as
# "ferlo FILE1 FILE2", which compares at once, presses F8 three times, makes the window
# larger with xdotool, exports again and closes it. Last the same start in Aligned mode:
# F8 three times, export, close.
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
    # A display of its own: the server picks a free number itself, so that runs started at
    # the same moment cannot pick the same one.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    trap 'kill $xvfb 2>/dev/null || true' EXIT
    for _ in $(seq 600); do
        [[ -s $work/display ]] && break
        kill -0 $xvfb 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
        sleep 0.1
    done
    [[ -s $work/display ]] || { echo "drive_ferlo: Xvfb did not start" >&2; exit 1; }
    DISPLAY=:$(head -1 "$work/display") "$0" --inside "$work" "$file1" "$file2"
    exit
fi

work=$2 file1=$3 file2=$4
# Every wait has the same generous limit: on a loaded machine a window may take long to come
# up, and a key press may reach the program before it has taken the focus over.
patience=${FERLO_E2E_PATIENCE:-120}
# What happened when, for the failure report.
step() { echo "${SECONDS}s $*" >>"$work/steps.log"; }
fail() {
    {
        echo "drive_ferlo: $*; the focus is on \"$(xdotool getwindowfocus getwindowname 2>&1)\""
        echo "windows shown:"
        xdotool search --onlyvisible --name '' 2>/dev/null | while read -r id; do
            echo "  $id \"$(xdotool getwindowname "$id" 2>&1)\""
        done
        echo "steps:"
        cat "$work/steps.log" 2>/dev/null
    } >&2
    import -window root "$work/failure.png" || true
    exit 1
}

# Runs an X client, again when it could not connect: on a loaded machine a connection to the
# display now and then fails, before anything was sent.
x_client() {
    for _ in $(seq 10); do
        "$@" && return 0
        sleep 0.2
    done
    fail "$* failed"
}

focused_name() { xdotool getwindowfocus getwindowname 2>/dev/null || true; }

# The id of the visible window of exactly that name, or nothing.
visible_window() {
    local pattern
    pattern=$(printf '%s' "$1" | sed 's/[][\.+*?^$(){}|]/\\&/g')
    xdotool search --onlyvisible --name "^$pattern\$" 2>/dev/null | head -1 || true
}

# Gives the window named $1 the keyboard focus if it is up (without a window manager nobody
# else does, and a new window does not always get it); true once it has the focus.
focus_on() {
    local id
    id=$(visible_window "$1")
    [[ -n $id ]] || return 1
    if [[ $(focused_name) != "$1" ]]; then
        xdotool windowfocus "$id" 2>/dev/null || true
        [[ $(focused_name) == "$1" ]] || return 1
    fi
    sleep 0.3  # lets the program take the focus over before keys arrive
}

# Waits until the window named $1 is up and has the focus.
take_focus() {
    local deadline=$((SECONDS + patience))
    while ((SECONDS < deadline)); do
        focus_on "$1" && return 0
        sleep 0.1
    done
    fail "no window \"$1\" came up"
}

# True once the window named $1 has gone, waiting at most $2 tenths of a second.
gone_within() {
    for _ in $(seq "$2"); do
        [[ -z $(visible_window "$1") ]] && return 0
        sleep 0.1
    done
    return 1
}

# True once the window named $1 is up, waiting at most $2 tenths of a second.
up_within() {
    for _ in $(seq "$2"); do
        [[ -n $(visible_window "$1") ]] && return 0
        sleep 0.1
    done
    return 1
}

# Runs the command "$2 …" on the window named $1 until that window goes: a key press that
# arrives before the program has moved its focus over is lost, and then it is sent again.
until_gone() {
    local name=$1 deadline=$((SECONDS + patience))
    shift
    while ((SECONDS < deadline)); do
        [[ -z $(visible_window "$name") ]] && return 0
        if focus_on "$name"; then
            step "$* on $name"
            "$@"
            gone_within "$name" 50 && return 0
        fi
        sleep 0.1
    done
    fail "the window \"$name\" did not go"
}

press_escape() { x_client xdotool key Escape; }

# Types a full path into the file dialog's name box and accepts it.
type_path() {
    x_client xdotool key ctrl+a
    x_client xdotool type --delay 2 "$1"
    x_client xdotool key Return
}

main_title="Ferlo+ v0.4 beta"
# A display that has just come up on a loaded machine may not take a connection at once.
deadline=$((SECONDS + patience))
until xdotool getmouselocation >/dev/null 2>&1; do
    ((SECONDS < deadline)) || fail "the display did not answer"
    sleep 0.1
done

# Starts the program (with the arguments given), and again if it ended before its window
# came up.
start_program() {
    local deadline=$((SECONDS + patience))
    while ((SECONDS < deadline)); do
        step "start $*"
        "$work/bin/ferlo" "$@" &
        ferlo=$!
        while kill -0 $ferlo 2>/dev/null && ((SECONDS < deadline)); do
            [[ -n $(visible_window "$main_title") ]] && return 0
            sleep 0.1
        done
    done
    fail "the main window did not come up"
}

ferlo=
trap '[[ -n $ferlo ]] && kill $ferlo 2>/dev/null || true' EXIT
start_program
take_focus "$main_title"
window=$(visible_window "$main_title")
eval "$(x_client xdotool getwindowgeometry --shell "$window")"  # WIDTH, HEIGHT: 342 x 233 dialog units
BASE_WIDTH=$WIDTH BASE_HEIGHT=$HEIGHT

# Clicks the centre of a control given by its place in dialog units (x, y, width, height).
click_control() {
    x_client xdotool mousemove --window "$window" $(((($1 * 2 + $3) * WIDTH) / 684)) \
        $(((($2 * 2 + $4) * HEIGHT) / 466)) click 1
}

# Clicks a control of the main window until the window named $1 is up, $2 tenths of a second
# apart, and gives that window the focus. A click on the main window while a dialog is up goes
# nowhere, so repeating is safe.
click_until_window() {
    local name=$1 tenths=$2 deadline=$((SECONDS + patience))
    shift 2
    while ((SECONDS < deadline)); do
        take_focus "$main_title"
        step "click at $* for $name"
        click_control "$@"
        if up_within "$name" "$tenths"; then
            take_focus "$name"
            return 0
        fi
    done
    fail "no window \"$name\" came up"
}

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

# Escape asks the main window to close; it saves the options and the program ends.
close_program() {
    local deadline=$((SECONDS + patience))
    while kill -0 $ferlo 2>/dev/null && ((SECONDS < deadline)); do
        if focus_on "$main_title"; then
            step "Escape on $main_title"
            press_escape
            for _ in $(seq 50); do kill -0 $ferlo 2>/dev/null || break; sleep 0.1; done
        fi
        sleep 0.1
    done
    kill -0 $ferlo 2>/dev/null && fail "the window did not close on Escape"
    wait $ferlo
}
close_program

# The second run: both files on the command line; the comparison starts by itself, so
# Export brings its dialog up once the result is shown.
start_program "$file1" "$file2"
take_focus "$main_title"
window=$(visible_window "$main_title")
eval "$(x_client xdotool getwindowgeometry --shell "$window")"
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
take_focus "$main_title"
window=$(visible_window "$main_title")
eval "$(x_client xdotool getwindowgeometry --shell "$window")"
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
trap - EXIT
