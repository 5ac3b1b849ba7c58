#!/usr/bin/env bash
# The mutation harness of the aligned comparison at scale: the test command's files (the
# examples, the corpus's C and C++ base builds, the mutation DLLs, 32 and 64 bit) and the
# older file of each aligned bench pair from the npm registry (fetched into build/bench-pe/,
# never committed), PER_KIND cases of each edit kind on each file. Prints the outcomes by
# kind for each file and for all of them: ok, same (a real edit gave exit 0), unlocated
# (reported, not in its function or table), reported (a noise edit reported), error.
#
#   bench/aligned/mutation_bench.sh [PER_KIND]   (default 40; 0: every place found)
#   FERLO_BUILD=build dir (default build/default, built when missing)
#   FERLO_BENCH_JOBS=N comparisons at once (default: the cores)
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/npm_pe.sh

per_kind=${1:-40}
build=${FERLO_BUILD:-build/default}
[[ -f $build/tests/aligned/mutation/mutation64.dll ]] || scripts/build.sh "$(basename "$build")" >/dev/null
corpus=$build/tests/aligned/corpus
mutation=$build/tests/aligned/mutation

inputs=()
for bits in 32 64; do
    inputs+=(--input "$build/examples/sample${bits}_a.exe"
        --input "$corpus/corpus${bits}_base.exe=$corpus/corpus${bits}_base.sym.exe"
        --input "$corpus/corpuscpp${bits}_base.exe=$corpus/corpuscpp${bits}_base.sym.exe"
        --input "$mutation/mutation${bits}.dll=$mutation/mutation${bits}.sym.dll")
done
npm_files=(
    # package                  version  file in the package
    "@esbuild/win32-ia32        0.28.1   esbuild.exe"       # PE32, Go
    "@esbuild/win32-x64         0.28.1   esbuild.exe"       # PE32+, Go
    "@parcel/watcher-win32-x64  2.5.0    watcher.node"      # PE32+ DLL, C++ (MSVC)
    "7zip-bin                   5.1.1    win/x64/7za.exe"   # PE32+, C++
    "7zip-bin                   5.1.1    win/ia32/7za.exe"  # PE32, C++
)
for entry in "${npm_files[@]}"; do
    read -r package version file <<<"$entry"
    inputs+=(--input "$(npm_pe_fetch "$package" "$version" "$file")")
done

time python3 tests/aligned/mutation/mutation_test.py --cli "$build/cli/ferlo-cli" "${inputs[@]}" \
    --per-kind "$per_kind" --jobs "${FERLO_BENCH_JOBS:-$(nproc)}" --by-file
