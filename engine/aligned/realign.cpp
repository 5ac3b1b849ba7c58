#include "engine/aligned/realign.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/aligned/align/gap_slide.h"
#include "engine/aligned/align/item_counterparts.h"
#include "engine/aligned/align/moved_data.h"
#include "engine/aligned/listing/data_listing.h"
#include "engine/aligned/parallel.h"
#include "engine/aligned/result/hunks.h"

namespace ferlo::aligned {
namespace {

// A code pair's functions are aligned again, a data pair's differing stretches too, in up to
// this many pieces: many more than threads, so that the few pieces where most of the
// differences are do not keep the others waiting; a piece for so many functions at least.
constexpr std::size_t kRealignPieces = 256;
constexpr std::size_t kFunctionsPerPiece = 16;
constexpr std::size_t kStretchPieces = 256;
// A data stretch with one side empty is aligned again with the stretch beside it when they
// are this few aligned items apart, none of which tells where it stands (short blocks, runs
// of zeros: alike in many places), and the two together are at most so long on each side.
constexpr std::uint32_t kWeakApart = 4;
constexpr std::uint32_t kMaxJoined = 64;

MappedSection MapOf(const PairWork& w, const ImageSide& a, const ImageSide& b) {
    MappedSection m;
    m.rva1 = w.s1->rva;
    m.size1 = w.s1->virtualSize;
    m.span1 = w.s1->span;
    m.rva2 = w.s2->rva;
    m.size2 = w.s2->virtualSize;
    m.objects1 = a.objectStarts;
    m.objects2 = b.objectStarts;
    m.runs = w.dataRuns;
    if (!w.listed) return m;
    m.listing1 = &w.l1;
    m.listing2 = &w.l2;
    m.functions1 = w.f1;
    m.functions2 = w.f2;
    m.functionCounterpart = w.match.counterpart1;
    std::vector<std::span<const MatchedRun>> runs;
    if (w.code) {
        runs.assign(w.match.runs.begin(), w.match.runs.end());
    } else {
        runs.emplace_back(w.dataRuns);
        runs.emplace_back(w.movedData);
    }
    m.counterpart = ItemCounterparts(runs, false);
    if (w.code) m.counterpart2 = ItemCounterparts(runs, true);
    return m;
}

// The data stretches with the one-sided stretches a few weak items beside them joined: an item
// aligned with the wrong one of its like (a word of equal value, with another target) leaves
// its counterpart inserted beside.
std::vector<Stretch> JoinedAcrossWeakItems(const Listing& l1, std::vector<Stretch> stretches) {
    const auto oneSided = [](const Stretch& s) {
        return s.items1.begin == s.items1.end || s.items2.begin == s.items2.end;
    };
    std::vector<Stretch> out;
    for (const Stretch& s : stretches) {
        if (!out.empty()) {
            Stretch& last = out.back();
            const std::uint32_t from = last.items1.end, to = s.items1.begin;
            bool weak = (oneSided(last) || oneSided(s)) && to - from <= kWeakApart &&
                        s.items1.end - last.items1.begin <= kMaxJoined &&
                        s.items2.end - last.items2.begin <= kMaxJoined;
            for (std::uint32_t i = from; weak && i < to; ++i) weak = !TellsPlace(l1, i);
            if (weak) {
                last.items1.end = s.items1.end;
                last.items2.end = s.items2.end;
                continue;
            }
        }
        out.push_back(s);
    }
    return out;
}

// The runs of items1 / items2 aligned again by resolved keys where they differ: wholly (a
// function), or each differing stretch on its own, those a few weak items apart as one (a data
// section); none when nothing differs.
std::optional<std::vector<MatchedRun>> RealignRange(const Listing& l1, ItemRange items1,
                                                    const Listing& l2, ItemRange items2,
                                                    std::span<const MatchedRun> runs,
                                                    const AddressMap& map, bool wholly) {
    std::vector<Stretch> stretches = DifferingStretches(l1, items1, l2, items2, runs, map);
    if (stretches.empty()) return std::nullopt;
    stretches = wholly ? std::vector<Stretch>{{items1, items2}}
                       : JoinedAcrossWeakItems(l1, std::move(stretches));
    // The old runs with the stretches cut out (a pair inside a stretch on one side is inside
    // it on the other too) ...
    std::vector<MatchedRun> out;
    std::size_t next = 0;
    for (const MatchedRun& run : runs) {
        for (std::uint32_t k = 0; k < run.length;) {
            const std::uint32_t i = run.first1 + k;
            while (next < stretches.size() && stretches[next].items1.end <= i) ++next;
            if (next < stretches.size() && stretches[next].items1.begin <= i) {
                k = std::min(run.length, stretches[next].items1.end - run.first1);
                continue;
            }
            std::uint32_t end = run.length;
            if (next < stretches.size())
                end = std::min(end, stretches[next].items1.begin - run.first1);
            out.push_back({i, run.first2 + k, end - k});
            k = end;
        }
    }
    // ... and each stretch aligned by what its lines refer to, the stretches in pieces at once.
    const std::size_t pieces = std::min(stretches.size(), kStretchPieces);
    std::vector<std::vector<MatchedRun>> aligned(pieces);
    OnThreads(pieces, [&](std::size_t p) {
        for (std::size_t k = stretches.size() * p / pieces; k < stretches.size() * (p + 1) / pieces;
             ++k) {
            const Stretch& s = stretches[k];
            if (s.items1.begin == s.items1.end || s.items2.begin == s.items2.end) continue;
            const std::vector<std::uint64_t> keys1 =
                ResolvedKeys(l1, s.items1.begin, s.items1.end, map, true);
            const std::vector<std::uint64_t> keys2 =
                ResolvedKeys(l2, s.items2.begin, s.items2.end, map, false);
            DiffBudget budget = AlignmentBudget(keys1.size(), keys2.size(), !wholly);
            for (MatchedRun run : AlignSequences(keys1, keys2, budget)) {
                run.first1 += s.items1.begin;
                run.first2 += s.items2.begin;
                aligned[p].push_back(run);
            }
        }
    });
    for (const std::vector<MatchedRun>& part : aligned)
        out.insert(out.end(), part.begin(), part.end());
    std::sort(out.begin(), out.end(),
              [](const MatchedRun& x, const MatchedRun& y) { return x.first1 < y.first1; });
    return out;
}

// New alignments for the parts of a pair that differ under `map`.
struct Realigned {
    std::optional<std::vector<MatchedRun>> data;
    std::vector<std::pair<std::size_t, std::vector<MatchedRun>>> functions;  // by File 1 index
};

// A data pair whole, or a code pair's functions [begin, end) of File 1.
Realigned Realign(const PairWork& w, const AddressMap& map, std::size_t begin, std::size_t end) {
    Realigned out;
    if (!w.code) {
        out.data = RealignRange(w.l1, {0, static_cast<std::uint32_t>(w.l1.items.size())}, w.l2,
                                {0, static_cast<std::uint32_t>(w.l2.items.size())}, w.dataRuns, map,
                                false);
        return out;
    }
    for (std::size_t fa = begin; fa < end; ++fa) {
        const std::int32_t fb = w.match.counterpart1[fa];
        if (fb < 0) continue;
        const Function& f = w.f1[fa];
        const Function& g = w.f2[static_cast<std::size_t>(fb)];
        if (auto runs = RealignRange(w.l1, {f.firstItem, f.endItem}, w.l2, {g.firstItem, g.endItem},
                                     w.match.runs[fa], map, true))
            out.functions.emplace_back(fa, std::move(*runs));
    }
    return out;
}

}  // namespace

AddressMap MapAddresses(const PairWorks& work, const ImageSide& a, const ImageSide& b) {
    AddressMap map;
    for (const auto& w : work)
        if (w->s1 && w->s2) map.Add(MapOf(*w, a, b));
    return map;
}

void RealignAll(PairWorks& work, const ImageSide& a, const ImageSide& b, const AddressMap& map) {
    struct Task {
        PairWork* w;
        std::size_t begin, end;
    };
    // The data pairs first: each is one long task, to be under way while the code's short
    // ones share out the threads.
    std::vector<Task> tasks;
    for (auto& w : work)
        if (w->listed && !w->beyondSense && !w->code) tasks.push_back({w.get(), 0, 0});
    for (auto& w : work) {
        if (!w->listed || w->beyondSense || !w->code) continue;
        const std::size_t n = w->f1.size();
        const std::size_t pieces = PiecesOf(n, kFunctionsPerPiece, kRealignPieces);
        for (std::size_t k = 0; k < pieces; ++k)
            tasks.push_back({w.get(), n * k / pieces, n * (k + 1) / pieces});
    }
    std::vector<Realigned> parts(tasks.size());
    OnThreads(tasks.size(), [&](std::size_t t) {
        parts[t] = Realign(*tasks[t].w, map, tasks[t].begin, tasks[t].end);
    });
    for (std::size_t t = 0; t < tasks.size(); ++t) {
        PairWork& w = *tasks[t].w;
        if (parts[t].data) {
            w.dataRuns = std::move(*parts[t].data);
            SlideGapsToObjects(w.dataRuns, w.l1, a.objectStarts, w.l2, b.objectStarts);
            w.movedData = MovedDataRuns(w.l1, w.s1->bytes, w.l2, w.s2->bytes, w.dataRuns);
        }
        for (auto& [fa, runs] : parts[t].functions) w.match.runs[fa] = std::move(runs);
    }
}

}  // namespace ferlo::aligned
