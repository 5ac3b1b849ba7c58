#!/usr/bin/env bash
# Sets everything up, builds, and runs the main job:
#   scripts/run.sh                   on a display: starts the desktop program ferlo;
#                                    without one: compares the two example builds the build
#                                    makes (sample32_a.exe against sample32_b.exe: one constant
#                                    changed)
#   scripts/run.sh FILE1 FILE2 [...] compares FILE1 with FILE2 (options as for ferlo-cli compare)
#   scripts/run.sh SUBCOMMAND [...]  runs any other ferlo-cli subcommand (sections, disasm, ...)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default >/dev/null
examples=build/default/examples
[[ $# == 0 && -n ${DISPLAY-}${WAYLAND_DISPLAY-} ]] && exec build/default/ui/qt/ferlo
case "${1-}" in
    "") set -- compare "$examples/sample32_a.exe" "$examples/sample32_b.exe" ;;
    sections | disasm | compare | -*) ;;
    *) set -- compare "$@" ;;
esac
exec build/default/cli/ferlo-cli "$@"
