// The byte walk against memcmp over identical sections, and the linear-time line matching
// against the quadratic first-match scan.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/same_offset/listing.h"
#include "engine/same_offset/section_compare.h"
#include "tests/same_offset/naive_pairing.h"

namespace ferlo {
namespace {

// The generator has a fixed seed, so a given size yields the same bytes in each run and in both
// section benchmarks.
std::vector<std::uint8_t> RandomBytes(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::mt19937_64 random(1);
    for (std::size_t k = 0; k < size; k += 8) {
        const std::uint64_t word = random();
        // The last word is cut to what is left, so a size that is no multiple of 8 stays inside
        // the buffer: with size 13 the copies are 8 bytes at 0 and 5 bytes at 8.
        std::memcpy(bytes.data() + k, &word, std::min<std::size_t>(8, size - k));
    }
    return bytes;
}

// The second section is a copy in a buffer of its own, so no byte differs and the walk has no
// mismatch to handle: this is the pure cost of getting through equal bytes.
void BM_WalkIdenticalSections(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::vector<std::uint8_t> a = RandomBytes(size);
    const std::vector<std::uint8_t> b = a;
    for (auto _ : state) {
        // A new job for each round keeps what one comparison leaves in it from the next; setting
        // it up is part of the measured time.
        CompareJob job;
        benchmark::DoNotOptimize(
            CompareSectionBytes(job, a, b, 0x401000, static_cast<std::uint32_t>(size), 0));
    }
    // The size of one section is counted, not of both, exactly as for memcmp below, so the two
    // throughputs can be compared directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(size));
}

// The lower bound for the walk: the same bytes, the same sizes and the same count of processed
// bytes.
void BM_MemcmpIdenticalSections(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::vector<std::uint8_t> a = RandomBytes(size);
    const std::vector<std::uint8_t> b = a;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::memcmp(a.data(), b.data(), size));
        // Without this the compiler may see that neither buffer changes between rounds and call
        // memcmp just once, outside the loop.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(size));
}

// The sizes are in bytes: 128 KiB, 4 MiB and 256 MiB, going from what fits in a processor cache to
// what generally does not.
BENCHMARK(BM_WalkIdenticalSections)->Arg(128 << 10)->Arg(4 << 20)->Arg(256 << 20);
BENCHMARK(BM_MemcmpIdenticalSections)->Arg(128 << 10)->Arg(4 << 20)->Arg(256 << 20);

// Two listings of a region in which File 2 has one inserted instruction halfway: the first
// half matches line for line, the second half has shifted addresses and mostly does not.
struct ListingPair {
    ListingLines listing1;
    ListingLines listing2;
};

ListingPair ShiftedListings(std::size_t lines) {
    static const char* const kTexts[] = {
        "push ebp",       "mov ebp, esp",  "sub esp, 00000010h",   "mov eax, dword ptr [ebp+08h]",
        "call 00401230h", "test eax, eax", "jz 00401250h",         "xor eax, eax",
        "pop ebp",        "ret",           "lea ecx, [eax+eax*2]", "add esp, 0Ch"};
    std::mt19937 random(2);
    ListingPair pair;
    std::uint32_t address1 = 0x401000;
    std::uint32_t address2 = 0x401000;
    // Eight hex digits, a blank and the terminating zero take 10 bytes, so the prefix is not
    // truncated.
    char prefix[16];
    for (std::size_t k = 0; k < lines; ++k) {
        const char* text = kTexts[random() % std::size(kTexts)];
        // A length from 1 to 6, drawn without regard to the text. As it is never 0, addresses rise
        // strictly and no line occurs twice within one listing.
        const auto length = static_cast<std::uint32_t>(1 + random() % 6);
        // This comes before the line is written, so line lines / 2 is already the first with a
        // shifted address.
        if (k == lines / 2) address2 += 5;
        std::snprintf(prefix, sizeof prefix, "%08X ", address1);
        pair.listing1.Append(prefix + std::string(text));
        std::snprintf(prefix, sizeof prefix, "%08X ", address2);
        pair.listing2.Append(prefix + std::string(text));
        address1 += length;
        address2 += length;
    }
    return pair;
}

// Each round gets its own copy of the listings and two empty stores, made while the clock stands
// still. They are destroyed at the end of the round, after ResumeTiming, so freeing them does
// count.
void BM_PairListings(benchmark::State& state) {
    const ListingPair input = ShiftedListings(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        ListingPair pair = input;
        LineStore lines1;
        LineStore lines2;
        state.ResumeTiming();
        PairListings(lines1, lines2, pair.listing1, pair.listing2);
        benchmark::DoNotOptimize(lines1.size());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// The matching alone, without filling line stores. It runs on the one constant input, so nothing
// has to be copied or paused.
void BM_MatchListings(benchmark::State& state) {
    const ListingPair input = ShiftedListings(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(MatchListings(input.listing1, input.listing2));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// The reference scan takes plain vectors of strings; converting the listings to them is kept out
// of the time, and each round starts from unmatched ones.
void BM_NaiveMatch(benchmark::State& state) {
    const ListingPair input = ShiftedListings(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> listing1(input.listing1.begin(), input.listing1.end());
        std::vector<std::string> listing2(input.listing2.begin(), input.listing2.end());
        state.ResumeTiming();
        reference::NaiveMatch(listing1, listing2);
        benchmark::DoNotOptimize(listing1.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// The sizes grow tenfold so that the order of growth can be read off: a linear method takes about
// 10 times as long at each step, a quadratic one about 100 times.
BENCHMARK(BM_PairListings)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchListings)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NaiveMatch)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ferlo
