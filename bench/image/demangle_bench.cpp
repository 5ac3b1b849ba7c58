// Demangling a million names: real names of mingw's C++ runtime and of MSVC builds, from
// short to long, each demangled in turn. Goal: 1 M names in at most 1 s.
//
//   build/default/bench/image/demangle_bench --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string_view>

#include "engine/image/demangle/demangle.h"

namespace {

// The names mix Itanium ABI manglings (_Z, once with an additional leading underscore), MSVC ones
// (starting with ?) and the undecorated "main". Where a name is split over two lines, the adjacent
// literals join into one entry; a comma between them would make two broken names.
constexpr std::string_view kNames[] = {
    "_ZNK6Circle4areaEv",
    "__ZN6CircleC2Ed",
    "_ZNSt6vectorIiSaIiEE9push_backERKi",
    "_ZNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEC1EPKcRKS3_",
    "_ZSt3maxIiERKT_S2_S2_",
    "_ZNSt8_Rb_treeINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESt4pairIKS5_iESt10_"
    "Select1stIS8_ESt4lessIS5_ESaIS8_EE8_M_eraseEPSt13_Rb_tree_nodeIS8_E",
    "_ZN11LedgerErrorC1ERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPKc",
    "_ZZ4mainENKUlvE_clEv",
    "_ZTV6Circle",
    "_ZNSt15__new_allocatorINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEE9constructIS5_"
    "JRKS5_EEEvPT_DpOT0_",
    "_Z7sum_allIdET_RKSt6vectorIS0_SaIS0_EE",
    "_ZNSt13basic_filebufIcSt11char_traitsIcEE7seekoffExSt12_Ios_SeekdirSt13_Ios_Openmode",
    "?area@Circle@geo@@UEBANXZ",
    "??0Circle@geo@@QEAA@N@Z",
    "??_GCircle@geo@@UEAAPEAXI@Z",
    "?push@?$Vec@H@@QEAAAEAU1@AEBH@Z",
    "?sp@@YAPEBDPEBQEBDPECHQEAPEAH_KP6A_NAEBU?$Vec@H@@H@Z@Z",
    "??_7Multi@@6BShape@geo@@@",
    "main",
    "_ZN4llvm2cl5applyINS0_3optIbLb1ENS0_6parserIbEEEEA21_cJNS0_4descENS0_13LocationClassIbEENS0_"
    "11initializerIbEENS0_12OptionHiddenEEEEvPT_RKT0_DpRKT1_",
};

// Goes round the table in order, so the 20 names get 50,000 turns each and differing kinds follow
// one another, rather than one name being repeated.
void BM_DemangleMillion(benchmark::State& state) {
    constexpr std::size_t kCount = 1'000'000;
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (std::size_t k = 0; k < kCount; ++k)
            bytes += ferlo::image::ReadableName(kNames[k % std::size(kNames)]).size();
        // The summed lengths depend on every result, which keeps the compiler from discarding the
        // calls.
        benchmark::DoNotOptimize(bytes);
    }
    // Items are names, so the rate is names per second; the time of one iteration is that of the
    // whole million.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
}
// In milliseconds the goal reads as at most 1000 per iteration.
BENCHMARK(BM_DemangleMillion)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
