// Building the image model of a 100 MB image against loading the same file: the model has
// to cost no more than LoadFile (ratio <= 1.0). The image, built once by the test image
// builder, is mostly code, with every table large: 400 000 exception entries, 400 000
// relocations, 100 000 named exports, 2 000 imports, and in its unstripped form 200 000 COFF
// symbols with long names. Page cache warm.
//
//   build/default/bench/image/image_bench --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/loaded_file.h"
#include "engine/image/image_model.h"
#include "tests/support/pe_builder.h"

namespace {

namespace fs = std::filesystem;
using namespace ferlo::test;

constexpr std::uint32_t kCodeSize = 88u << 20;
constexpr std::uint32_t kFunctionSize = 224;
constexpr std::uint32_t kText = 0x1000;
constexpr std::uint32_t kTables = kText + kCodeSize + 0x1000;

std::vector<std::uint8_t> BigImage(bool withSymbols) {
    ExceptionSpec pdata;
    ExportSpec exports{.dllName = "big.dll"};
    SymbolSpec symbols;
    for (std::uint32_t at = 0; at + kFunctionSize <= kCodeSize; at += kFunctionSize) {
        const std::uint32_t index = at / kFunctionSize;
        pdata.functions.push_back({.begin = kText + at, .end = kText + at + kFunctionSize - 16});
        if (index % 4 == 0) {
            exports.functions.push_back(
                {.rva = kText + at, .names = {"exported_function_" + std::to_string(index)}});
        }
        if (withSymbols && index % 2 == 0) {
            symbols.symbols.push_back(
                {.name = "a_static_function_number_" + std::to_string(index), .value = at});
        }
    }
    RelocationSpec relocations;
    for (std::uint32_t page = 0; page < kCodeSize; page += 0x1000) {
        RelocationSpec::Block block{.page = kText + page};
        for (std::uint16_t k = 0; k < 16; ++k) block.entries.push_back(0xA000 | (k * 0x100));
        relocations.blocks.push_back(std::move(block));
    }
    ImportSpec imports;
    for (int dll = 0; dll < 20; ++dll) {
        ImportSpec::Module module{.dll = "library" + std::to_string(dll) + ".dll"};
        for (int f = 0; f < 100; ++f)
            module.functions.push_back({.name = "Function" + std::to_string(f)});
        imports.modules.push_back(std::move(module));
    }
    PeBuilder builder = PeBuilder::Pe32Plus();
    builder.AddSection({.name = ".text", .virtualAddress = kText, .bytes = Bytes(kCodeSize, 0xCC)})
        .Exceptions(kTables, std::move(pdata))
        .Relocations(kTables + 0x800000, std::move(relocations))
        .Exports(kTables + 0x1000000, std::move(exports))
        .Imports(kTables + 0x1800000, std::move(imports));
    if (withSymbols) builder.Symbols(std::move(symbols));
    return builder.Build();
}

// The two images on disk (stripped, and with a COFF symbol table), made on first use and
// removed at exit.
class BenchImages {
  public:
    ~BenchImages() {
        std::error_code ignored;
        for (const fs::path& path : paths_) fs::remove(path, ignored);
    }
    const fs::path& Path(bool withSymbols) {
        fs::path& path = paths_[withSymbols ? 1 : 0];
        if (path.empty()) {
            path = fs::temp_directory_path() / ("ferlo-image-bench-" + std::to_string(getpid()) +
                                                (withSymbols ? "-symbols" : "") + ".exe");
            WriteFile(path, BigImage(withSymbols));
        }
        return path;
    }

  private:
    fs::path paths_[2];
};

const fs::path& Image(const benchmark::State& state) {
    static BenchImages images;
    return images.Path(state.range(0) != 0);
}

void BM_LoadFile(benchmark::State& state) {
    const fs::path& path = Image(state);
    for (auto _ : state) {
        auto file = ferlo::LoadFile(path);
        benchmark::DoNotOptimize(file->bytes.get());
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
}

void BM_ReadImageModel(benchmark::State& state) {
    const auto file = ferlo::LoadFile(Image(state));
    std::size_t starts = 0;
    for (auto _ : state) {
        const ferlo::image::ImageModel model = ferlo::image::ReadImageModel(*file);
        starts = model.functions.size();
        benchmark::DoNotOptimize(starts);
    }
    state.counters["functions"] = static_cast<double>(starts);
}

// Arg: 0 stripped, 1 with 200 000 COFF symbols.
BENCHMARK(BM_LoadFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadImageModel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
