#include "engine/aligned/pair_work.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/aligned/align/gap_slide.h"
#include "engine/aligned/align/moved_data.h"
#include "engine/aligned/parallel.h"

namespace ferlo::aligned {
namespace {

std::vector<std::uint64_t> AllKeys(const Listing& l) {
    std::vector<std::uint64_t> keys;
    keys.reserve(l.items.size());
    for (const ListItem& item : l.items) keys.push_back(item.Key());
    return keys;
}

std::vector<std::uint32_t> StartRvas(const ImageSide& side) {
    std::vector<std::uint32_t> rvas;
    for (const NamedStart& s : side.starts) rvas.push_back(s.rva);
    return rvas;
}

void KeepItemCounts(PairWork& w) {
    w.items1 = w.l1.items.size();
    w.items2 = w.l2.items.size();
}

void ListCode(PairWork& w, ImageSide& a, ImageSide& b, AlignedProgress* progress) {
    w.listed = true;
    const std::vector<std::uint32_t> starts1 = StartRvas(a), starts2 = StartRvas(b);
    OnBothSides(
        [&] {
            w.l1 =
                ListCodeSection(w.s1->bytes, a.space,
                                {starts1, a.codeTables, a.Relocations(), a.codePointed}, progress);
            a.AddObjectStarts(w.l1);
        },
        [&] {
            w.l2 =
                ListCodeSection(w.s2->bytes, b.space,
                                {starts2, b.codeTables, b.Relocations(), b.codePointed}, progress);
            b.AddObjectStarts(w.l2);
        });
    KeepItemCounts(w);
}

void SplitCode(PairWork& w, const ImageSide& a, const ImageSide& b) {
    OnBothSides(
        [&] {
            w.f1 = SplitFunctions(w.l1, a.starts, a.codeTables);
            a.NameThunks(w.f1, w.l1);
        },
        [&] {
            w.f2 = SplitFunctions(w.l2, b.starts, b.codeTables);
            b.NameThunks(w.f2, w.l2);
        });
}

void MatchCode(PairWork& w, const ImageSide& a, const ImageSide& b, AlignedProgress* progress) {
    DiffBudget budget = AlignmentBudget(w.l1.items.size(), w.l2.items.size(), false);
    w.match = MatchFunctions({w.l1, w.f1, w.s1->bytes, a.space, a.codePointers},
                             {w.l2, w.f2, w.s2->bytes, b.space, b.codePointers}, budget, progress);
    w.beyondSense = budget.exhausted;
}

void ListData(PairWork& w, const ImageSide& a, const ImageSide& b, AlignedProgress* progress) {
    w.listed = true;
    OnBothSides([&] { w.l1 = ListDataSection(w.s1->bytes, a.space, a.Data()); },
                [&] { w.l2 = ListDataSection(w.s2->bytes, b.space, b.Data()); });
    KeepItemCounts(w);
    DiffBudget budget = AlignmentBudget(w.l1.items.size(), w.l2.items.size(), true);
    w.dataRuns = AlignSequences(AllKeys(w.l1), AllKeys(w.l2), budget);
    SlideGapsToObjects(w.dataRuns, w.l1, a.objectStarts, w.l2, b.objectStarts);
    w.movedData = MovedDataRuns(w.l1, w.s1->bytes, w.l2, w.s2->bytes, w.dataRuns);
    w.beyondSense = budget.exhausted;
    if (progress != nullptr)
        progress->pos.fetch_add(w.l1.sectionSize + w.l2.sectionSize, std::memory_order_relaxed);
}

// Whether the pair is listed as code (or as data): both sides there, neither compared apart
// nor listed elsewhere.
bool ToList(const PairWork& w, bool code) {
    return w.s1 && w.s2 && !w.s1->apart && !w.s2->apart && !w.repeated && w.code == code;
}

bool SameBytes(const SideSection& s1, const SideSection& s2) {
    return std::equal(s1.bytes.bytes.begin(), s1.bytes.bytes.end(), s2.bytes.bytes.begin(),
                      s2.bytes.bytes.end());
}

}  // namespace

DiffBudget AlignmentBudget(std::size_t items1, std::size_t items2, bool data) {
    // This many steps per item, and a floor for small sections.
    constexpr std::uint64_t kStepsPerItem = 256;
    constexpr std::uint64_t kMinSteps = 1u << 22;
    // Data differs in many places at once; its parts are aligned exactly only when this small.
    constexpr std::uint32_t kExactDataLines = 4096;
    DiffBudget budget = {kStepsPerItem * (items1 + items2) + kMinSteps, false};
    if (data) {
        budget.exactLines = kExactDataLines;
        budget.weighedAnchors = true;
    }
    return budget;
}

PairWorks PairSections(const ImageSide& a, const ImageSide& b, AlignedProgress* progress) {
    std::vector<std::string> names1, names2;
    for (const SideSection& s : a.sections) names1.push_back(s.name);
    for (const SideSection& s : b.sections) names2.push_back(s.name);
    PairWorks work;
    std::uint64_t range = 0;
    for (const SectionPairing& p : PairSectionsByName(names1, names2)) {
        auto w = std::make_unique<PairWork>();
        w->pairing = p;
        if (p.index1) w->s1 = &a.sections[*p.index1];
        if (p.index2) w->s2 = &b.sections[*p.index2];
        if (w->s1 && w->s2) {
            w->code = w->s1->code || w->s2->code;
            w->repeated = !w->s1->apart && !w->s2->apart && (w->s1->repeated || w->s2->repeated);
            w->beyondSense = w->repeated && !SameBytes(*w->s1, *w->s2);
            if (!w->repeated) range += w->s1->bytes.bytes.size() + w->s2->bytes.bytes.size();
        }
        work.push_back(std::move(w));
    }
    if (progress != nullptr)
        progress->range.store(
            static_cast<std::uint32_t>(std::min<std::uint64_t>(range, 0xFFFFFFFFu)),
            std::memory_order_relaxed);
    return work;
}

void ListAndAlign(PairWorks& work, ImageSide& a, ImageSide& b, AlignedProgress* progress) {
    for (auto& w : work)
        if (ToList(*w, true)) ListCode(*w, a, b, progress);
    OnBothSides(
        [&] {
            for (auto& w : work)
                if (ToList(*w, true)) SplitCode(*w, a, b);
            a.starts = {};  // in the functions now
            b.starts = {};
            for (auto& w : work)
                if (ToList(*w, true)) MatchCode(*w, a, b, progress);
        },
        [&] {
            OnBothSides([&] { a.SortObjectStarts(); }, [&] { b.SortObjectStarts(); });
            for (auto& w : work)
                if (ToList(*w, false)) ListData(*w, a, b, progress);
        });
}

void LimitShown(PairWorks& work) {
    constexpr std::uint64_t kShownLines = 1u << 16;
    constexpr std::uint64_t kShownPerAligned = 16;
    const auto length = [](std::span<const MatchedRun> runs) {
        std::uint64_t items = 0;
        for (const MatchedRun& run : runs) items += run.length;
        return items;
    };
    for (auto& w : work) {
        if (!w->listed || w->beyondSense) continue;
        std::uint64_t aligned = length(w->dataRuns) + length(w->movedData);
        for (const std::vector<MatchedRun>& runs : w->match.runs) aligned += length(runs);
        const std::uint64_t items = std::uint64_t{w->items1} + w->items2;
        const std::uint64_t unaligned = items - std::min(2 * aligned, items);
        w->beyondSense = unaligned > kShownLines + kShownPerAligned * aligned;
    }
}

void ReleaseListings(PairWorks& work) {
    OnThreads(work.size(), [&](std::size_t k) {
        PairWork& w = *work[k];
        w.l1 = {};
        w.l2 = {};
        w.f1 = {};
        w.f2 = {};
        w.match = {};
        w.dataRuns = {};
        w.movedData = {};
    });
}

}  // namespace ferlo::aligned
