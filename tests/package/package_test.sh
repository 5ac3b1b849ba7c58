#!/usr/bin/env bash
# The packages scripts/package.sh makes, checked without installing anything: the Debian
# package extracted with dpkg-deb -x into a temporary folder holds every file an installation
# needs, and its programs run from there (ferlo-cli --version, a comparison of the example
# builds, ferlo under Qt's offscreen platform painting its window); the zips hold ferlo.exe,
# ferlo-cli.exe, README.md and LICENSE, and the 64-bit zip's ferlo.exe runs end to end under
# Wine (tests/ui/qt/ferlo_exe_end_to_end.sh); every name and the programs show the one version.
#
#   tests/package/package_test.sh PACKAGES_DIR EXAMPLES_DIR
set -euo pipefail
packages=$1
examples=$2
fail() { echo "package_test: $*" >&2; exit 1; }

deb=$(ls "$packages"/ferlo_*_amd64.deb)
version=$(dpkg-deb -f "$deb" Version)
[[ $(basename "$deb") == "ferlo_${version}_amd64.deb" ]] || fail "$deb is not named for version $version"

root=$(mktemp -d)
trap 'kill "${ferlo-}" 2>/dev/null || true; rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
for file in usr/bin/ferlo usr/bin/ferlo-cli usr/share/applications/ferlo.desktop \
    usr/share/icons/hicolor/{32x32,48x48,64x64,128x128,256x256}/apps/ferlo.png \
    usr/share/man/man1/ferlo.1.gz usr/share/man/man1/ferlo-cli.1.gz \
    usr/share/bash-completion/completions/ferlo-cli \
    usr/share/doc/ferlo/copyright usr/share/doc/ferlo/changelog.gz; do
    [[ -f $root/$file ]] || fail "$deb has no $file"
done
[[ $(dpkg-deb -f "$deb" Depends) == *libqt6widgets6* ]] || fail "the dependencies were not computed"
[[ $(dpkg-deb -f "$deb" Recommends) == fonts-noto-cjk* ]] || fail "no CJK font is recommended"

cli=$root/usr/bin/ferlo-cli
[[ $("$cli" --version) == "ferlo-cli $version" ]] || fail "ferlo-cli --version: $("$cli" --version)"
status=0
result=$("$cli" compare "$examples/sample32_a.exe" "$examples/sample32_b.exe") || status=$?
[[ $status == 1 ]] || fail "the comparison of the examples ends with status $status"
grep -q "cmp ebx, 000003E8h.*cmp ebx, 000004D2h" <<<"$result" || fail "the comparison misses the changed constant"

# The desktop program from a folder of its own, so that its option.ini lives there (no update
# check, no first-start dialog). Qt's own log says when the main window is painted, and under
# which title.
bin=$root/usr/bin
printf '[DI_Ruvidad]\nCompare_Single_Section=0\nCompare_Scan_Mode=1\nAuto_Check_Update=0\n' >"$bin/option.ini"
QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="qt.widgets.painting=true;qt.accessibility.cache=true" \
    "$bin/ferlo" >"$root/ferlo.log" 2>&1 &
ferlo=$!
painted=""
for _ in $(seq 100); do
    grep -q "Drawing QRegion.* of ferlo::CFerloDlg" "$root/ferlo.log" && { painted=yes; break; }
    kill -0 "$ferlo" 2>/dev/null || break
    sleep 0.1
done
[[ -n $painted ]] || { tail -20 "$root/ferlo.log" >&2; fail "ferlo did not paint its window"; }
grep -q "name=\"Ferlo+ v$version beta\" role=Dialog" "$root/ferlo.log" ||
    fail "the window's title is not \"Ferlo+ v$version beta\""
kill "$ferlo"

for kind in win64 win32; do
    zip=$packages/ferlo-$version-$kind.zip
    [[ -f $zip ]] || fail "no $zip"
    listing=$(cmake -E tar tf "$zip" | LC_ALL=C sort | paste -sd ' ')
    top=ferlo-$version-$kind
    [[ $listing == "$top/LICENSE $top/README.md $top/ferlo-cli.exe $top/ferlo.exe" ]] ||
        fail "$zip holds $listing"
done
# The 64-bit zip's programs under Wine (no 32-bit Wine here): the desktop program end to end,
# against its own ferlo-cli.exe; what the run leaves (screenshots, logs) stays beside the
# packages.
cmake -E chdir "$root" cmake -E tar xf "$(realpath "$packages/ferlo-$version-win64.zip")"
"$(dirname "$0")/../ui/qt/ferlo_exe_end_to_end.sh" "$root/ferlo-$version-win64/ferlo.exe" \
    "$root/ferlo-$version-win64/ferlo-cli.exe" "$examples/sample32_a.exe" "$examples/sample32_c.exe" \
    "$packages/ferlo_exe_end_to_end"
echo "package_test: $(basename "$deb") and the zips hold and run what they should"
