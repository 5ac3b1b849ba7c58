# What the end-to-end drivers of the desktop programs share: a display of their own, waiting
# for windows by name, giving them the focus, clicking controls by their place in dialog units
# and typing into them. Sourced by a driver, which sets before it:
#   driver      its name, for messages
#   work        the folder for steps.log and failure.png
#   program     the command (an array) that starts the program; its arguments follow
#   main_title  the main window's title
# and, for click_control, window, WIDTH and HEIGHT (the main window and its size), which
# find_main_window sets.

# Starts Xvfb and sets DISPLAY (exported); the server is stopped when the driver ends.
start_xvfb() {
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
    [[ -s $work/display ]] || { echo "$driver: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=:$(head -1 "$work/display")
}

# Every wait has the same generous limit: on a loaded machine a window may take long to come
# up, and a key press may reach the program before it has taken the focus over.
patience=${FERLO_E2E_PATIENCE:-120}
# What happened when, for the failure report.
step() { echo "${SECONDS}s $*" >>"$work/steps.log"; }
fail() {
    {
        echo "$driver: $*; the focus is on \"$(xdotool getwindowfocus getwindowname 2>&1)\""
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

# Whether the title $1 is the window name $2, or that name with the files' names after it.
named() { [[ $1 == "$2" || $1 == "$2 - "* ]]; }
focused_name() { xdotool getwindowfocus getwindowname 2>/dev/null || true; }

# The id of the visible window of exactly that name, or nothing.
visible_window() {
    local pattern
    pattern=$(printf '%s' "$1" | sed 's/[][\.+*?^$(){}|]/\\&/g')
    # The main window's title goes on with the files' names after " - ".
    xdotool search --onlyvisible --name "^$pattern( - .*)?\$" 2>/dev/null | head -1 || true
}

# Gives the window named $1 the keyboard focus if it is up (without a window manager nobody
# else does, and a new window does not always get it); true once it has the focus.
focus_on() {
    local id
    id=$(visible_window "$1")
    [[ -n $id ]] || return 1
    if ! named "$(focused_name)" "$1"; then
        xdotool windowfocus "$id" 2>/dev/null || true
        named "$(focused_name)" "$1" || return 1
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


wait_for_display() {
    # A display that has just come up on a loaded machine may not take a connection at once.
    deadline=$((SECONDS + patience))
    until xdotool getmouselocation >/dev/null 2>&1; do
        ((SECONDS < deadline)) || fail "the display did not answer"
        sleep 0.1
    done
}

# Starts the program (with the arguments given), and again if it ended before its window
# came up.
start_program() {
    local deadline=$((SECONDS + patience))
    while ((SECONDS < deadline)); do
        step "start $*"
        "${program[@]}" "$@" &
        ferlo=$!
        while kill -0 $ferlo 2>/dev/null && ((SECONDS < deadline)); do
            [[ -n $(visible_window "$main_title") ]] && return 0
            sleep 0.1
        done
    done
    fail "the main window did not come up"
}

# Waits for the main window, gives it the focus and sets window, WIDTH and HEIGHT.
find_main_window() {
    take_focus "$main_title"
    window=$(visible_window "$main_title")
    eval "$(x_client xdotool getwindowgeometry --shell "$window")"
}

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

# Alt+F4 asks the main window to close (Escape leaves it up: it is pressed first); it saves
# the options and the program ends.
close_program() {
    local deadline=$((SECONDS + patience))
    while kill -0 $ferlo 2>/dev/null && ((SECONDS < deadline)); do
        if focus_on "$main_title"; then
            step "Escape on $main_title"
            press_escape
            sleep 0.3
            kill -0 $ferlo 2>/dev/null || fail "Escape closed the window"
            step "Alt+F4 on $main_title"
            x_client xdotool key alt+F4
            for _ in $(seq 50); do kill -0 $ferlo 2>/dev/null || break; sleep 0.1; done
        fi
        sleep 0.1
    done
    kill -0 $ferlo 2>/dev/null && fail "the window did not close on Alt+F4"
    wait $ferlo
}
