#!/usr/bin/env bash
# Sets everything up, builds, and runs the main job on the file the user names.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default >/dev/null
exec build/default/cli/ferlo-cli "$@"
