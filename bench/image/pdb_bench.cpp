// Loading an image's PDB against loading the image itself: finding, reading and adding the
// PDB's names (FindPdbNames) has to cost no more than LoadFile and ReadImageModel of the
// image it belongs to (ratio <= 1.0). The pair is named by FERLO_BENCH_PDB_IMAGE (the image;
// its PDB beside it, or where its CodeView record says); bench/image/pdb_bench.sh builds a
// large one with clang-cl and lld-link and runs this. Page cache warm.
//
//   FERLO_BENCH_PDB_IMAGE=big.exe build/default/bench/image/pdb_bench
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

#include "engine/foundation/loaded_file.h"
#include "engine/image/image_model.h"
#include "engine/image/pdb/pdb_search.h"

namespace {

namespace fs = std::filesystem;

const fs::path& ImagePath() {
    static const fs::path path = [] {
        const char* value = std::getenv("FERLO_BENCH_PDB_IMAGE");
        if (value == nullptr || *value == '\0') {
            std::cerr << "pdb_bench: set FERLO_BENCH_PDB_IMAGE to an image with its PDB\n";
            std::exit(2);
        }
        return fs::path(value);
    }();
    return path;
}

void BM_LoadImage(benchmark::State& state) {
    std::size_t starts = 0;
    for (auto _ : state) {
        const auto file = ferlo::LoadFile(ImagePath());
        const ferlo::image::ImageModel model = ferlo::image::ReadImageModel(*file);
        starts = model.functions.size();
        benchmark::DoNotOptimize(starts);
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(ImagePath())) / 1e6;
    state.counters["functions"] = static_cast<double>(starts);
}

void BM_LoadPdb(benchmark::State& state) {
    const auto file = ferlo::LoadFile(ImagePath());
    const ferlo::image::ImageModel image = ferlo::image::ReadImageModel(*file);
    std::uint64_t named = 0;
    std::uint64_t pdbBytes = 0;
    std::optional<ferlo::image::ImageModel> model;
    for (auto _ : state) {
        state.PauseTiming();
        model = image;  // the copy and the last one's end are not timed
        state.ResumeTiming();
        ferlo::image::FindPdbNames(*model, ImagePath(), {});
        named = model->pdb.functions + model->pdb.data;
        benchmark::DoNotOptimize(named);
        if (pdbBytes == 0 && model->pdb.status == ferlo::image::PdbStatus::Used)
            pdbBytes = fs::file_size(model->pdb.path);
    }
    if (pdbBytes == 0) state.SkipWithError("no PDB of the image's GUID and age found");
    state.counters["MB"] = static_cast<double>(pdbBytes) / 1e6;
    state.counters["names"] = static_cast<double>(named);
}

BENCHMARK(BM_LoadImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPdb)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
