#!/usr/bin/env bash
# Sets everything up and runs every test: first the source tree's walls between rooms and its
# layout (cheap, before any build), then the warnings-as-errors build, the Windows cross
# build checked under Wine against it, the packages made from those builds (and the 32-bit
# Windows build) and checked (ferlo.exe from the 64-bit zip end to end under Wine), the
# sanitizer build with the fuzz targets, then the thread-sanitizer build of the engine, the
# CLI and the settings.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/setup.sh scripts/test_packages.txt
scripts/check_layers.py
scripts/check_format.sh
scripts/build.sh ci
ctest --preset ci -j "${FERLO_JOBS:-$(nproc)}"
scripts/windows_check.sh build/ci
scripts/package.sh ci
tests/package/package_test.sh build/packages build/ci/examples
scripts/build.sh asan
ctest --preset asan -j "${FERLO_JOBS:-$(nproc)}"
scripts/build.sh tsan
ctest --preset tsan -j "${FERLO_JOBS:-$(nproc)}"
