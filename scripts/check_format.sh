#!/usr/bin/env bash
# Fails when a C++ source that git knows is not laid out as .clang-format says, printing
# file:line:column of each place. clang-format 14 (Debian's) by name: other versions lay out
# some code differently.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run -Werror
