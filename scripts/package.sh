#!/usr/bin/env bash
# Makes the packages in build/packages/:
#   ferlo_<version>_amd64.deb           from the build of PRESET (default "default", the
#                                        release build with debug info, stripped in the
#                                        package), checked by lintian (no errors allowed;
#                                        every tag it reports is kept in lintian.txt)
#   ferlo-<version>-win64.zip           ferlo.exe and ferlo-cli.exe for 64-bit Windows,
#                                        README.md, LICENSE
#   ferlo-<version>-win32.zip           the same for 32-bit Windows
#
#   scripts/package.sh [PRESET]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
scripts/setup.sh
scripts/setup.sh scripts/test_packages.txt
out=$PWD/build/packages
rm -rf "$out" && mkdir -p "$out"

# Runs cpack with one generator on one preset's build tree and keeps what it makes.
package() {
    local build=$1 generator=$2
    cpack --config "$build/CPackConfig.cmake" -G "$generator" -B "$out/work" >/dev/null
    mv "$out/work"/*."${generator,,}" "$out/"
}

for build in "$preset" windows windows32; do
    scripts/build.sh "$build" >/dev/null
done
package "build/$preset" DEB
package build/windows ZIP
package build/windows32 ZIP
rm -rf "$out/work"

deb=$(ls "$out"/*.deb)
# Every tag, informational and pedantic ones included; only an error fails.
lintian --display-info --pedantic --fail-on error "$deb" 2>/dev/null | tee "$out/lintian.txt"
ls "$out"
