#!/usr/bin/env bash
# Drives the Windows program ferlo.exe under Wine on a display of its own (Xvfb), in a Wine
# prefix made afresh, with mouse and keyboard as a user would:
#   1. "ferlo.exe FILE1 FILE2" compares at once (Export brings its dialog up once the result is
#      shown); a screenshot, F8 three times, a screenshot; Export through the real save dialog;
#      Ctrl+G to the address of a line of that export, Ctrl+C there; Ctrl+F for "call", F3
#      and Shift+F3, Ctrl+C after each; About and Escape; Options: Hard mode, OK; Escape
#      closes the window, which writes option.ini.
#   2. The same two files copied into a folder whose name is not ASCII and given on the
#      command line (as Explorer passes them), with the automatic update check on against a
#      local page that names a newer version: the box "New Version Found." comes up, OK
#      opens the page; the result is shown and exported.
#   3. No files on the command line and "Single Section" in option.ini: run 1's pair from the
#      Recent menu, then File 1 pasted with Ctrl+V (the copy in the folder not ASCII); Compare
#      brings the section dialog up, a double-click on File 1's first row copies it, the
#      first rows of both lists and OK compare them; the result is exported.
# Each export is opened with the program for text files, which in the fresh prefix hands it
# to the desktop like the update page.
#
#   drive_ferlo_exe.sh FERLO_EXE FILE1 FILE2 WORKDIR
#
# Leaves in WORKDIR: shown.png and ferlo_exe.png (the window before and after F8), export.txt
# (run 1's export), goto_address.txt and goto.txt (the address gone to, and the line copied
# there), find.txt, find_next.txt and find_previous.txt (the lines copied after Ctrl+F, F3
# and Shift+F3), folder.txt (run 2's export), folder_paths.txt (run 2's two Windows paths,
# one a line), update_url.txt (the update page's address), section_row.txt and single.txt
# (run 3's copied row and its export), opened.txt (what Wine handed to the desktop to open,
# one a line: the exports and the update page), bin/option.ini (written at close), timings.txt (seconds: the prefix made, each start until the main window showed),
# wine.log (what Wine said), failure.png (the screen, when a step failed).
# The program runs from a copy in WORKDIR/bin so that its option.ini lives there, with the
# compare range "All Sections", Normal mode and, in run 1, no automatic update check.
set -euo pipefail
driver=drive_ferlo_exe
# shellcheck source=tests/ui/qt/x_session.sh
source "$(dirname "$0")/x_session.sh"

# Whole paths: they are handed to Windows programs as paths on drive Z:.
exe=$1 file1=$(realpath "$2") file2=$(realpath "$3") work=$(realpath -m "$4")
rm -rf "$work" && mkdir -p "$work/bin"
cp "$exe" "$work/bin/ferlo.exe"
printf '%b' '[DI_Ruvidad]\nCompare_Single_Section=0\nCompare_Scan_Mode=1\nAuto_Check_Update=0\n' \
    '[Ferlo_Window]\nX=0\nY=0\nWidth=1\nHeight=1\n' \
    >"$work/bin/option.ini"

# The desktop's "open" (Wine's browser hands addresses and files to xdg-open): record the
# request instead of starting a browser or an editor.
mkdir -p "$work/desktop"
printf '#!/bin/sh\necho "$1" >>"%s/opened.txt"\n' "$work" >"$work/desktop/xdg-open"
chmod +x "$work/desktop/xdg-open"
export PATH="$work/desktop:$PATH"

wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
# No Mono or Gecko: the program needs neither, and their installers would ask.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
start_xvfb
# The prefix's server and every program in it end with the driver, before the display.
server=
clipper=
trap '"$wineserver" -k 2>/dev/null || true; kill $xvfb $server $clipper 2>/dev/null || true' EXIT
wait_for_display

# A path as Windows programs under Wine see it: drive Z: is the root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# Seconds since $1 (from date +%s%N), to two decimals.
since() {
    local centiseconds=$((($(date +%s%N) - $1) / 10000000))
    printf '%d.%02d' $((centiseconds / 100)) $((centiseconds % 100))
}

started=$(date +%s%N)
"$wine" wineboot -i >/dev/null 2>&1
echo "prefix $(since "$started")" >>"$work/timings.txt"
# A fresh prefix knows no program for text files: Wine's browser, which hands the file to the
# desktop's "open" like the update page.
"$wine" reg add 'HKCR\.txt' /ve /d txtfile /f >/dev/null 2>&1
"$wine" reg add 'HKCR\txtfile\shell\open\command' /ve /f \
    /d 'C:\windows\system32\winebrowser.exe "%1"' >/dev/null 2>&1

# Wine's own messages go to wine.log.
run_ferlo_exe() { exec "$wine" "$work/bin/ferlo.exe" "$@" 2>>"$work/wine.log"; }
program=(run_ferlo_exe)
main_title="Ferlo+ v0.4 beta"
ferlo=
timed_start() {
    local started
    started=$(date +%s%N)
    start_program "$@"
    echo "start $(since "$started")" >>"$work/timings.txt"
    find_main_window
}

# In a dialog of its own size (in dialog units), clicks the centre of a control given by its
# place there.
click_in_dialog() {
    local name=$1 units_wide=$2 units_high=$3 id
    shift 3
    id=$(visible_window "$name")
    [[ -n $id ]] || return 1
    eval "$(x_client xdotool getwindowgeometry --shell "$id" | sed 's/^/DIALOG_/')"
    x_client xdotool mousemove --window "$id" $(((($1 * 2 + $3) * DIALOG_WIDTH) / (2 * units_wide))) \
        $(((($2 * 2 + $4) * DIALOG_HEIGHT) / (2 * units_high))) click 1
}

# The clipboard's text as X has it: Wine hands the Windows clipboard over to X.
clipboard() { timeout 10 xclip -selection clipboard -o 2>/dev/null || true; }
# Puts $1 on the clipboard until a program takes it over; xclip keeps serving it meanwhile.
fill_clipboard() {
    [[ -z $clipper ]] || kill $clipper 2>/dev/null || true
    printf '%s' "$1" | xclip -selection clipboard -quiet -i >/dev/null 2>&1 &
    clipper=$!
}
# Ctrl+C in the main window's focused pane; the line copied into file $1. The clipboard holds
# a mark before, so that the copy is seen to have arrived.
copy_into() {
    local deadline=$((SECONDS + patience)) mark="(nothing copied)"
    fill_clipboard "$mark"
    while ((SECONDS < deadline)); do
        take_focus "$main_title"
        step "Ctrl+C into $(basename "$1")"
        x_client xdotool key ctrl+c
        for _ in $(seq 20); do
            clipboard >"$1"
            [[ -s $1 && $(cat "$1") != "$mark" ]] && return 0
            sleep 0.1
        done
    done
    fail "Ctrl+C copied nothing into $1"
}
# Types $2 into the one-line prompt named $1 that the keys $3 bring up, and accepts it.
ask() {
    local name=$1 text=$2 keys=$3 deadline=$((SECONDS + patience))
    while ((SECONDS < deadline)); do
        take_focus "$main_title"
        step "$keys for $name"
        x_client xdotool key "$keys"
        if up_within "$name" 20; then
            take_focus "$name"
            until_gone "$name" type_line "$text"
            return 0
        fi
    done
    fail "$keys brought no window \"$name\" up"
}
# The text of the path field at $1 $2 $3 $4 (dialog units), through the clipboard.
field_text() {
    local mark="(nothing copied)" copied
    fill_clipboard "$mark"
    take_focus "$main_title"
    click_control "$@"
    x_client xdotool key ctrl+a ctrl+c
    for _ in $(seq 20); do
        copied=$(clipboard)
        [[ $copied != "$mark" ]] && break
        sleep 0.1
    done
    printf '%s' "$copied"
}
# Picks run 1's pair, the second entry of the Recent menu after run 2's, with the mouse, until
# File 2 shows its path. The menu opens under the button, its right edge at the button's; an
# entry is 19 pixels tall. A pick compares at once: with "Single Section" the section dialog
# comes up, and is cancelled.
recent_second_pair() {
    local deadline=$((SECONDS + patience)) expected
    expected=$(windows_path "$file2")
    while ((SECONDS < deadline)); do
        take_focus "$main_title"
        step "Recent: the second pair"
        click_control 290 0 40 11
        sleep 0.5
        x_client xdotool mousemove --window "$window" $((330 * WIDTH / 342 - 40)) \
            $((11 * HEIGHT / 233 + 30)) click 1
        if up_within "Select sections to be compared" 50; then
            until_gone "Select sections to be compared" press_escape
            [[ $(field_text 38 25 270 12) == "$expected" ]] && return 0
        fi
    done
    fail "the Recent menu did not give File 2 $expected"
}
type_line() {
    x_client xdotool type --delay 2 "$1"
    x_client xdotool key Return
}

screenshot() {
    take_focus "$main_title"
    x_client xdotool mousemove 0 0  # no hover effects in the picture
    x_client import -window "$window" "$1"
}

# Run 1.
timed_start "$(windows_path "$file1")" "$(windows_path "$file2")"
click_until_window "Save As" 5 265 215 49 14  # Export: the result is shown
until_gone "Save As" press_escape
screenshot "$work/shown.png"
for _ in 1 2 3; do
    take_focus "$main_title"
    step "F8"
    x_client xdotool key F8
done
sleep 0.5  # the last scroll painted
screenshot "$work/ferlo_exe.png"
click_until_window "Save As" 20 265 215 49 14
until_gone "Save As" type_path "$(windows_path "$work/export.txt")"
# Go to the address of the tenth line File 1 shows in the export, and copy the line there.
deadline=$((SECONDS + patience))
until [[ -s $work/export.txt ]]; do
    ((SECONDS < deadline)) || fail "no export was written"
    sleep 0.1
done
grep -a '^[0-9A-F]\{8\} ' "$work/export.txt" | sed -n 10p | cut -d' ' -f1 >"$work/goto_address.txt"
ask "Go to address" "$(cat "$work/goto_address.txt")" ctrl+g
copy_into "$work/goto.txt"
ask Find call ctrl+f
copy_into "$work/find.txt"
take_focus "$main_title"
x_client xdotool key F3
copy_into "$work/find_next.txt"
take_focus "$main_title"
x_client xdotool key shift+F3
copy_into "$work/find_previous.txt"
click_until_window "About Ferlo+" 20 317 215 15 15
until_gone "About Ferlo+" press_escape
# Options (128 x 139 dialog units): Hard mode, then OK.
click_until_window Options 20 161 215 49 14
step "click Hard mode"
click_in_dialog Options 128 139 17 62 51 10
until_gone Options click_in_dialog Options 128 139 82 118 39 14
close_program

# Run 2: not ASCII in the folder's name and in a file's name.
folder="$work/dossier-é-Файл"
mkdir -p "$folder"
cp "$file1" "$folder/"
cp "$file2" "$folder/образец_$(basename "$file2")"
folder1=$(windows_path "$folder/$(basename "$file1")")
folder2=$(windows_path "$folder/образец_$(basename "$file2")")
printf '%s\n%s\n' "$folder1" "$folder2" >"$work/folder_paths.txt"
# The update page, served on a port the system picks.
mkdir -p "$work/site"
printf '<html>\n<head>\n<title>Ferlo+0.5.rar</title>\n</head>\n</html>\n' >"$work/site/index.html"
python3 -u -m http.server --bind 127.0.0.1 --directory "$work/site" 0 >"$work/site.log" 2>&1 &
server=$!
deadline=$((SECONDS + patience))
until port=$(grep -o 'port [0-9]*' "$work/site.log" | grep -o '[0-9]*'); do
    ((SECONDS < deadline)) || fail "the update page's server did not start"
    sleep 0.1
done
update_url=http://127.0.0.1:$port/
echo "$update_url" >"$work/update_url.txt"
sed -i -e 's/^Auto_Check_Update=.*/Auto_Check_Update=1/' \
    -e "/^\[DI_Ruvidad\]/a Update_Page_Url=$update_url" "$work/bin/option.ini"
timed_start "$folder1" "$folder2"
take_focus Attention
until_gone Attention x_client xdotool key Return
deadline=$((SECONDS + patience))
until grep -qF "$update_url" "$work/opened.txt" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "OK in the update box did not open $update_url"
    sleep 0.1
done
click_until_window "Save As" 5 265 215 49 14
until_gone "Save As" type_path "$(windows_path "$work/folder.txt")"
close_program

# Run 3: the files from the Recent menu and the clipboard, one section of each.
sed -i -e 's/^Auto_Check_Update=.*/Auto_Check_Update=0/' \
    -e 's/^Compare_Single_Section=.*/Compare_Single_Section=1/' "$work/bin/option.ini"
timed_start
recent_second_pair
fill_clipboard "$folder1"
take_focus "$main_title"
step "Ctrl+V in File 1"
click_control 38 12 270 12
x_client xdotool key ctrl+v
# The section dialog (310 x 174 dialog units): the first row of each list, File 1's copied.
click_until_window "Select sections to be compared" 20 213 215 49 14
sections="Select sections to be compared"
fill_clipboard "(nothing copied)"
step "double-click on File 1's first section"
id=$(visible_window "$sections")
eval "$(x_client xdotool getwindowgeometry --shell "$id" | sed 's/^/DIALOG_/')"
x_client xdotool mousemove --window "$id" $((20 * DIALOG_WIDTH / 310)) $((23 * DIALOG_HEIGHT / 174)) \
    click --repeat 2 --delay 80 1
deadline=$((SECONDS + patience))
until clipboard >"$work/section_row.txt" && [[ $(cat "$work/section_row.txt") != "(nothing copied)" ]]; do
    ((SECONDS < deadline)) || fail "the double-click copied no section"
    sleep 0.1
done
click_in_dialog "$sections" 310 174 10 93 20 4
until_gone "$sections" click_in_dialog "$sections" 310 174 253 153 50 14
click_until_window "Save As" 5 265 215 49 14
until_gone "Save As" type_path "$(windows_path "$work/single.txt")"
close_program
kill $clipper 2>/dev/null || true
trap - EXIT
"$wineserver" -k 2>/dev/null || true
kill $xvfb $server 2>/dev/null || true
