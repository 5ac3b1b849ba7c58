#!/usr/bin/env bash
# Configures and builds one preset (default: "default"); FERLO_JOBS caps parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "${FERLO_JOBS:-$(nproc)}"
