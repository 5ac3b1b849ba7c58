#!/usr/bin/env bash
# Loading a large image's PDB against loading the image, side by side in one run:
#   (a) pdb_bench (Google Benchmark): FindPdbNames against LoadFile + ReadImageModel;
#   (b) hyperfine -N: `ferlo-cli info` of the image with its PDB beside it, and of a copy
#       alone (no PDB found).
# The pair is built once into $FERLO_BENCH_WORK (default build/bench-pdb/, never committed)
# with clang-cl and lld-link /DEBUG from generated C++: MODULES objects of 1,000 namespaced
# functions each, every one with a static helper and a type of its own (160 modules give an
# 11 MB image and a 145 MB PDB of 480,000 symbols).
#
#   bench/image/pdb_bench.sh [MODULES]
set -euo pipefail
cd "$(dirname "$0")/../.."
modules=${1:-160}
build=${FERLO_BUILD:-build/default}
work=${FERLO_BENCH_WORK:-build/bench-pdb}/$modules
[[ -x $build/bench/image/pdb_bench && -x $build/cli/ferlo-cli ]] ||
    cmake --build "$build" --target pdb_bench ferlo-cli >/dev/null

if [[ ! -f $work/big.pdb ]]; then
    mkdir -p "$work"
    python3 - "$work" "$modules" <<'EOF'
import sys
work, modules = sys.argv[1], int(sys.argv[2])
for m in range(modules):
    lines = [f"namespace n{m} {{", "struct S { int a; long long b; double c; };",
             "int g_table[1000];"]
    for f in range(1000):
        lines += [f"struct T{f} {{ int x{f}; S s; }};",
                  f"static int __attribute__((noinline)) st_{f}(int v) {{ return v ^ {f}; }}",
                  f"int __attribute__((noinline)) fn_{f}(int v) {{ T{f} t{{v, {{v, v * 2, 1.0}}}};"
                  f" g_table[{f}] += v; return t.x{f} * {f + 1} + (int)t.s.b + st_{f}(v); }}"]
    lines.append("}")
    lines.append(f'extern "C" int entry{m}(int v) {{ int s = 0;')
    lines += [f"  s += n{m}::fn_{f}(v + {f});" for f in range(1000)]
    lines.append("  return s; }")
    open(f"{work}/m{m}.cpp", "w").write("\n".join(lines) + "\n")
main = [f'extern "C" int entry{m}(int);' for m in range(modules)]
main.append('extern "C" int bench_entry() { int s = 0;')
main += [f"  s += entry{m}(s);" for m in range(modules)]
main.append("  return s; }")
open(f"{work}/main.cpp", "w").write("\n".join(main) + "\n")
EOF
    ls "$work"/*.cpp | xargs -P "${FERLO_JOBS:-6}" -I{} sh -c \
        'clang-cl-14 /nologo /c /O1 /Z7 /GS- "{}" /Fo"${0%.cpp}.obj"' {}
    (cd "$work" && lld-link /nologo /DEBUG /nodefaultlib /entry:bench_entry /subsystem:console \
        /pdbaltpath:%_PDB% ./*.obj /out:big.exe /pdb:big.pdb)
    rm -f "$work"/*.cpp "$work"/*.obj
    mkdir -p "$work/alone" && cp "$work/big.exe" "$work/alone/"
fi
ls -l "$work/big.exe" "$work/big.pdb"

FERLO_BENCH_PDB_IMAGE="$work/big.exe" "$build/bench/image/pdb_bench" \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
cli=$build/cli/ferlo-cli
hyperfine -N --warmup 2 --runs "${FERLO_BENCH_RUNS:-10}" --export-markdown "$work/hyperfine.md" \
    -n image "$cli info $work/alone/big.exe" -n "image and PDB" "$cli info $work/big.exe"
