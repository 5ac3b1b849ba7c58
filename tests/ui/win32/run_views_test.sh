#!/usr/bin/env bash
# Runs the Windows views' tests under Wine on a display of their own (Xvfb), in a Wine prefix
# of their own whose server ends with the run: a server left running would keep using the
# display that is gone, and one started without a display cannot make windows.
#
#   run_views_test.sh TEST_EXE WINEPREFIX
set -euo pipefail
exe=$1
export WINEPREFIX=$2 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
"$wineserver" -k 2>/dev/null || true
trap '"$wineserver" -k 2>/dev/null || true' EXIT
# Its windows unmanaged: with no window manager on the display, Wine would wait two seconds
# for one at each window that closes.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c \
    '"$0" reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1
     exec "$0" "$1"' "$wine" "$exe"
