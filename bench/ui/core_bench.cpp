// The window logic's costs that grow with the result: sorting the function table of 50,000
// functions by each column (the goal: at most 50 ms a sort).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "ui/core/function_table.h"

namespace {

using ferlo::aligned::FunctionChange;

// The fixed seed gives the same functions on every call, so the six column runs sort identical
// input and can be compared.
ferlo::aligned::AlignedResult Functions(std::size_t count) {
    ferlo::aligned::AlignedResult result;
    std::mt19937 random(7);
    result.functions.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        FunctionChange f;
        f.name = "sub_" + std::to_string(random() % 0x1000000) + "_" + std::to_string(k);
        f.status = static_cast<ferlo::aligned::FunctionStatus>(random() % 4);
        f.va1 = 0x401000 + k * 64;
        // Both addresses rise with k, since the offset stays under the step of 64: k = 1 gives at
        // most 0x40105F, below 0x401080 for k = 2. The address columns thus arrive already in
        // order.
        f.va2 = 0x401000 + k * 64 + random() % 32;
        f.end1 = *f.va1 + random() % 4096;
        f.end2 = *f.va2 + random() % 4096;
        // The 1 keeps both line counts above zero, as they are the divisors for changed1 and
        // changed2 below.
        f.score.lines1 = 1 + static_cast<std::uint32_t>(random() % 500);
        f.score.lines2 = 1 + static_cast<std::uint32_t>(random() % 500);
        f.score.changed1 = static_cast<std::uint32_t>(random() % f.score.lines1);
        f.score.changed2 = static_cast<std::uint32_t>(random() % f.score.lines2);
        f.score.change = static_cast<ferlo::aligned::ChangeClass>(random() % 5);
        result.functions.push_back(std::move(f));
    }
    return result;
}

void SortFunctionTable(benchmark::State& state) {
    const auto column = static_cast<ferlo::core::FunctionColumn>(state.range(0));
    const ferlo::aligned::AlignedResult result = Functions(50'000);
    for (auto _ : state) {
        // Built inside the loop so that each pass sorts from the result's own order; its
        // construction is part of the measured time.
        ferlo::core::FunctionTable table(result);
        table.SortBy(column, true);
        benchmark::DoNotOptimize(table.FunctionOf(0));
    }
    state.SetLabel(std::string(ferlo::core::FunctionHeading(column)));
}
BENCHMARK(SortFunctionTable)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
