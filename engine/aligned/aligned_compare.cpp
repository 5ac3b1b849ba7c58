#include "engine/aligned/aligned_compare.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>

#include "engine/aligned/result/data_stretches.h"
#include "engine/aligned/align/function_match.h"
#include "engine/aligned/input/header_compare.h"
#include "engine/aligned/result/hunks.h"
#include "engine/aligned/input/image_side.h"
#include "engine/aligned/align/moved_data.h"
#include "engine/aligned/parallel.h"
#include "engine/aligned/input/section_pairing.h"

namespace ferlo::aligned {
namespace {

// Work allowed per alignment: this many steps per item, and a floor for small sections.
constexpr std::uint64_t kStepsPerItem = 256;
constexpr std::uint64_t kMinSteps = 1u << 22;
// Data differs in many places at once; its parts are aligned exactly only when this small.
constexpr std::uint32_t kExactDataLines = 4096;
// A code pair's functions are aligned again, a data pair's differing stretches too, and
// every pair's hunks made, in this many pieces: many more than threads, so that the few
// pieces where most of the differences are do not keep the others waiting.
constexpr std::size_t kRealignPieces = 256;
constexpr std::size_t kStretchPieces = 256;
constexpr std::size_t kHunkPieces = 256;

struct PairWork {
    SectionPairing pairing;
    const SideSection* s1 = nullptr;
    const SideSection* s2 = nullptr;
    bool listed = false;
    bool code = false;
    Listing l1, l2;
    std::vector<Function> f1, f2;
    FunctionMatch match;
    std::vector<MatchedRun> dataRuns;
    std::vector<MatchedRun> movedData;  // beside the alignment: blocks that only moved
    bool beyondSense = false;
};

// Gives back what a pair's listing, splitting and alignment took.
void ReleaseListings(PairWork& w) {
    w.l1 = {};
    w.l2 = {};
    w.f1 = {};
    w.f2 = {};
    w.match = {};
    w.dataRuns = {};
    w.movedData = {};
}

DiffBudget BudgetFor(const Listing& l1, const Listing& l2) {
    return {kStepsPerItem * (l1.items.size() + l2.items.size()) + kMinSteps, false};
}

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

void ListCode(PairWork& w, ImageSide& a, ImageSide& b, AlignedProgress* progress) {
    w.listed = true;
    const std::vector<std::uint32_t> starts1 = StartRvas(a), starts2 = StartRvas(b);
    OnBothSides(
        [&] {
            w.l1 = ListCodeSection(w.s1->bytes, a.space, starts1, a.Relocations(), progress);
            a.AddObjectStarts(w.l1);
        },
        [&] {
            w.l2 = ListCodeSection(w.s2->bytes, b.space, starts2, b.Relocations(), progress);
            b.AddObjectStarts(w.l2);
        });
}

void SplitCode(PairWork& w, const ImageSide& a, const ImageSide& b) {
    OnBothSides([&] { w.f1 = SplitFunctions(w.l1, a.starts); },
                [&] { w.f2 = SplitFunctions(w.l2, b.starts); });
}

void MatchCode(PairWork& w, const ImageSide& a, const ImageSide& b, AlignedProgress* progress) {
    DiffBudget budget = BudgetFor(w.l1, w.l2);
    w.match = MatchFunctions({w.l1, w.f1, w.s1->bytes, a.space}, {w.l2, w.f2, w.s2->bytes, b.space},
                             budget, progress);
    w.beyondSense = budget.exhausted;
}

void ListData(PairWork& w, const ImageSide& a, const ImageSide& b, AlignedProgress* progress) {
    w.listed = true;
    OnBothSides([&] { w.l1 = ListDataSection(w.s1->bytes, a.space, a.Data()); },
                [&] { w.l2 = ListDataSection(w.s2->bytes, b.space, b.Data()); });
    DiffBudget budget = BudgetFor(w.l1, w.l2);
    budget.exactLines = kExactDataLines;
    budget.weighedAnchors = true;
    w.dataRuns = AlignSequences(AllKeys(w.l1), AllKeys(w.l2), budget);
    w.movedData = MovedDataRuns(w.l1, w.s1->bytes, w.l2, w.s2->bytes, w.dataRuns);
    w.beyondSense = budget.exhausted;
    if (progress != nullptr)
        progress->pos.fetch_add(w.l1.sectionSize + w.l2.sectionSize, std::memory_order_relaxed);
}

// The runs of items1 / items2 aligned again by resolved keys where they differ: wholly (a
// function), or each differing stretch on its own (a data section); none when nothing differs.
std::optional<std::vector<MatchedRun>> RealignRange(const Listing& l1, ItemRange items1,
                                                    const Listing& l2, ItemRange items2,
                                                    std::span<const MatchedRun> runs,
                                                    const AddressMap& map, bool wholly) {
    std::vector<Stretch> stretches = DifferingStretches(l1, items1, l2, items2, runs, map);
    if (stretches.empty()) return std::nullopt;
    if (wholly) stretches = {{items1, items2}};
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
            DiffBudget budget = {kStepsPerItem * (keys1.size() + keys2.size()) + kMinSteps, false};
            if (!wholly) {
                budget.exactLines = kExactDataLines;
                budget.weighedAnchors = true;
            }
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

// New alignments for the parts of a pair that differ under `map`. They replace the old ones
// only once every pair is done (`map` refers to the old ones).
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

// Every listed pair realigned at once: data pairs whole, code pairs in pieces of functions.
// Replaces the alignments only once all are done (`map` refers to the old ones).
void RealignAll(std::vector<std::unique_ptr<PairWork>>& work, const AddressMap& map) {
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
        for (std::size_t k = 0; k < kRealignPieces; ++k)
            tasks.push_back({w.get(), n * k / kRealignPieces, n * (k + 1) / kRealignPieces});
    }
    std::vector<Realigned> parts(tasks.size());
    OnThreads(tasks.size(), [&](std::size_t t) {
        parts[t] = Realign(*tasks[t].w, map, tasks[t].begin, tasks[t].end);
    });
    for (std::size_t t = 0; t < tasks.size(); ++t) {
        PairWork& w = *tasks[t].w;
        if (parts[t].data) {
            w.dataRuns = std::move(*parts[t].data);
            w.movedData = MovedDataRuns(w.l1, w.s1->bytes, w.l2, w.s2->bytes, w.dataRuns);
        }
        for (auto& [fa, runs] : parts[t].functions) w.match.runs[fa] = std::move(runs);
    }
}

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

std::vector<NamedRange> FunctionRanges(const std::vector<std::unique_ptr<PairWork>>& work,
                                       bool first) {
    std::vector<NamedRange> ranges;
    for (const auto& w : work)
        for (const Function& f : first ? w->f1 : w->f2) ranges.push_back({f.rva, f.endRva, f.name});
    std::sort(ranges.begin(), ranges.end(),
              [](const NamedRange& x, const NamedRange& y) { return x.rva < y.rva; });
    return ranges;
}

class ResultBuilder {
  public:
    ResultBuilder(const ImageSide& a, const ImageSide& b, const AlignedOptions& options,
                  const AddressMap& map, const PlaceNames& names1, const PlaceNames& names2)
        : a_(a), b_(b), options_(options), map_(map), names1_(names1), names2_(names2) {}

    // Hunks and function changes of one listed pair's File 1 functions [begin1, end1) and
    // File 2 functions [begin2, end2) (only the added ones of those); returns whether anything
    // differs. `inOrder` as InOrder gives it for the pair.
    bool AddCode(const PairWork& w, const std::vector<bool>& inOrder, std::size_t begin1,
                 std::size_t end1, std::size_t begin2, std::size_t end2, AlignedResult& result) {
        const HunkSource side1 = Source(a_, w.s1, w.l1, names1_, true);
        const HunkSource side2 = Source(b_, w.s2, w.l2, names2_, true);
        const ItemRange all1{0, static_cast<std::uint32_t>(w.l1.items.size())};
        const ItemRange all2{0, static_cast<std::uint32_t>(w.l2.items.size())};
        bool differs = false;
        for (std::size_t fa = begin1; fa < end1; ++fa) {
            const Function& f = w.f1[fa];
            const std::int32_t fb = w.match.counterpart1[fa];
            if (fb < 0) {
                const std::uint32_t place = PlaceInOther(w.f2, fa, w.match.counterpart1);
                AddHunk(result, side1, side2, {{f.firstItem, f.endItem}, {place, place}},
                        {f.firstItem, f.endItem}, all2);
                result.functions.push_back({names1_.FunctionName({f.rva, f.endRva, f.name}),
                                            a_.space.imageBase + f.rva, std::nullopt,
                                            FunctionStatus::Removed});
                differs = true;
                continue;
            }
            const Function& g = w.f2[static_cast<std::size_t>(fb)];
            const ItemRange scope1{f.firstItem, f.endItem}, scope2{g.firstItem, g.endItem};
            const std::string name =
                names1_.FunctionName({f.rva, f.endRva, f.name.empty() ? g.name : f.name});
            std::size_t hunks = 0;
            for (const Stretch& s :
                 DifferingStretches(w.l1, scope1, w.l2, scope2, w.match.runs[fa], map_))
                for (const Stretch& part : PairedLoosely(side1, side2, s, map_)) {
                    if (!AddHunk(result, side1, side2, part, scope1, scope2)) continue;
                    // Named as the pair is listed, from File 1's place, whichever side holds
                    // the lines: a name only File 2 has, or File 2's own address, would name
                    // a function the list does not show.
                    AlignedHunk& hunk = result.hunks.back();
                    hunk.where = NameWithOffset(
                        name, static_cast<std::uint32_t>(hunk.file1.start - a_.space.imageBase) -
                                  f.rva);
                    ++hunks;
                }
            if (hunks > 0) {
                result.functions.push_back({name, a_.space.imageBase + f.rva,
                                            b_.space.imageBase + g.rva, FunctionStatus::Changed});
                differs = true;
            } else if (!inOrder[fa]) {
                AlignedHunk moved;
                moved.kind = HunkKind::Moved;
                moved.where = name;
                moved.file1 = {w.s1->name, a_.space.imageBase + f.rva,
                               a_.space.imageBase + f.endRva};
                moved.file2 = {w.s2->name, b_.space.imageBase + g.rva,
                               b_.space.imageBase + g.endRva};
                result.hunks.push_back(std::move(moved));
                result.functions.push_back({name, a_.space.imageBase + f.rva,
                                            b_.space.imageBase + g.rva, FunctionStatus::Moved});
                differs = true;
            }
        }
        for (std::size_t fb = begin2; fb < end2; ++fb) {
            if (w.match.counterpart2[fb] >= 0) continue;
            const Function& g = w.f2[fb];
            const std::uint32_t place = PlaceInOther(w.f1, fb, w.match.counterpart2);
            AddHunk(result, side1, side2, {{place, place}, {g.firstItem, g.endItem}}, all1,
                    {g.firstItem, g.endItem});
            result.functions.push_back({names2_.FunctionName({g.rva, g.endRva, g.name}),
                                        std::nullopt, b_.space.imageBase + g.rva,
                                        FunctionStatus::Added});
            differs = true;
        }
        return differs;
    }

    // The differing stretches of a data pair, and those of blocks that only moved.
    std::vector<DataStretch> StretchesOf(const PairWork& w) const {
        return DataStretches(w.l1, w.l2, w.dataRuns, w.movedData, map_);
    }

    // The hunks of some of a data pair's stretches; returns the bytes they change (moved
    // blocks change none).
    std::uint64_t AddData(const PairWork& w, std::span<const DataStretch> stretches,
                          AlignedResult& result) {
        const HunkSource side1 = Source(a_, w.s1, w.l1, names1_, false);
        const HunkSource side2 = Source(b_, w.s2, w.l2, names2_, false);
        const ItemRange all1{0, static_cast<std::uint32_t>(w.l1.items.size())};
        const ItemRange all2{0, static_cast<std::uint32_t>(w.l2.items.size())};
        std::uint64_t bytes = 0;
        for (const DataStretch& s : stretches) {
            if (s.moved) {
                if (auto hunk = MakeMovedHunk(side1, side2, s.items))
                    result.hunks.push_back(std::move(*hunk));
                continue;
            }
            if (!AddHunk(result, side1, side2, s.items, all1, all2)) continue;
            const AlignedHunk& h = result.hunks.back();
            const std::uint64_t bytes1 = h.file1.end - h.file1.start;
            const std::uint64_t bytes2 = h.file2.end - h.file2.start;
            bytes += s.counted == DataStretch::Counted::File1   ? bytes1
                     : s.counted == DataStretch::Counted::File2 ? bytes2
                                                                : std::max(bytes1, bytes2);
        }
        return bytes;
    }

  private:
    static HunkSource Source(const ImageSide& side, const SideSection* s, const Listing& l,
                             const PlaceNames& names, bool code) {
        return {&l, &s->bytes, &side.space, &names, s->name, code};
    }

    // The item of the other listing where function `index` (unmatched) would stand: behind
    // the counterpart of the nearest matched function before it.
    static std::uint32_t PlaceInOther(const std::vector<Function>& other, std::size_t index,
                                      const std::vector<std::int32_t>& counterpart) {
        for (std::size_t k = index; k-- > 0;)
            if (counterpart[k] >= 0) return other[static_cast<std::size_t>(counterpart[k])].endItem;
        return 0;
    }

    bool AddHunk(AlignedResult& result, const HunkSource& side1, const HunkSource& side2,
                 const Stretch& stretch, ItemRange scope1, ItemRange scope2) {
        auto hunk =
            MakeHunk(side1, side2, stretch, scope1, scope2, options_.context, map_, result.lines);
        if (!hunk) return false;
        result.hunks.push_back(std::move(*hunk));
        return true;
    }

    const ImageSide& a_;
    const ImageSide& b_;
    const AlignedOptions& options_;
    const AddressMap& map_;
    const PlaceNames& names1_;
    const PlaceNames& names2_;
};

// "#" and the ordinal, for what has no name.
std::string OrdinalName(std::uint32_t ordinal) {
    std::string name = std::to_string(ordinal);
    name.insert(name.begin(), '#');
    return name;
}

// The hunks of `parts` moved into `hunks` at once, part t's from hunkAt[t] on, their line
// ranges moved behind the lines of the parts before (lineAt[t]).
void PlaceHunks(std::vector<AlignedResult>& parts, std::span<const std::size_t> hunkAt,
                std::span<const std::uint32_t> lineAt, std::vector<AlignedHunk>& hunks) {
    OnThreads(parts.size(), [&](std::size_t t) {
        for (std::size_t i = 0; i < parts[t].hunks.size(); ++i) {
            AlignedHunk& h = parts[t].hunks[i];
            for (LineRange* r :
                 {&h.lines1, &h.lines2, &h.before1, &h.before2, &h.after1, &h.after2})
                r->first += lineAt[t];
            hunks[hunkAt[t] + i] = std::move(h);
        }
        parts[t].hunks = {};
    });
}

std::set<std::string> ImportNames(const image::ImageModel& m) {
    std::set<std::string> names;
    for (const image::ImportModule& module : m.imports) {
        for (const image::ImportFunction& f : module.functions) {
            std::string name = module.dll;
            name += '!';
            name += f.name ? *f.name : OrdinalName(f.ordinal.value_or(0));
            names.insert(std::move(name));
        }
    }
    return names;
}

std::set<std::string> ExportNames(const image::ImageModel& m) {
    std::set<std::string> names;
    for (const image::ExportEntry& e : m.exports.entries)
        names.insert(e.name ? std::string(*e.name) : OrdinalName(e.ordinal));
    return names;
}

// Sections compared through the model: their tables differ when the imports or exports do.
bool ApartDiffers(const ImageSide& a, const ImageSide& b, const SideSection& s) {
    const auto holds = [&s](const image::DataDirectory& d) {
        return d.present && d.rva - s.rva < std::max(s.virtualSize, 1u);
    };
    if ((holds(a.model.directories[image::DirImport]) ||
         holds(a.model.directories[image::DirDelayImport])) &&
        ImportNames(a.model) != ImportNames(b.model))
        return true;
    return holds(a.model.directories[image::DirExport]) &&
           ExportNames(a.model) != ExportNames(b.model);
}

}  // namespace

AlignedResult CompareAligned(const LoadedFile& file1, const LoadedFile& file2,
                             const AlignedOptions& options, AlignedProgress* progress) {
    AlignedResult result;
    const auto isImage = [](const LoadedFile& f) {
        return f.kind == KindPE32 || f.kind == KindPE32Plus;
    };
    if (!isImage(file1) || !isImage(file2)) {
        result.code = AlignedCode::NotImage;
        return result;
    }
    if (file1.kind != file2.kind) {
        result.code = AlignedCode::KindsDiffer;
        return result;
    }
    std::unique_ptr<ImageSide> a, b;
    OnBothSides([&] { a = ReadImageSide(file1); }, [&] { b = ReadImageSide(file2); });
    std::vector<std::string> names1, names2;
    for (const SideSection& s : a->sections) names1.push_back(s.name);
    for (const SideSection& s : b->sections) names2.push_back(s.name);

    std::vector<std::unique_ptr<PairWork>> work;
    std::uint64_t range = 0;
    for (const SectionPairing& p : PairSectionsByName(names1, names2)) {
        auto w = std::make_unique<PairWork>();
        w->pairing = p;
        if (p.index1) w->s1 = &a->sections[*p.index1];
        if (p.index2) w->s2 = &b->sections[*p.index2];
        if (w->s1 && w->s2) {
            w->code = w->s1->code || w->s2->code;
            range += w->s1->bytes.bytes.size() + w->s2->bytes.bytes.size();
        }
        work.push_back(std::move(w));
    }
    if (progress != nullptr)
        progress->range.store(
            static_cast<std::uint32_t>(std::min<std::uint64_t>(range, 0xFFFFFFFFu)),
            std::memory_order_relaxed);
    // Code first: what it refers to says where the data's objects start. Then the code is
    // split into functions and they are matched while the data is listed and aligned.
    const auto listed = [](const PairWork& w, bool code) {
        return w.s1 && w.s2 && !w.s1->apart && !w.s2->apart && w.code == code;
    };
    for (auto& w : work)
        if (listed(*w, true)) ListCode(*w, *a, *b, progress);
    OnBothSides(
        [&] {
            for (auto& w : work)
                if (listed(*w, true)) SplitCode(*w, *a, *b);
            a->starts = {};  // in the functions now
            b->starts = {};
            for (auto& w : work)
                if (listed(*w, true)) MatchCode(*w, *a, *b, progress);
        },
        [&] {
            OnBothSides([&] { a->SortObjectStarts(); }, [&] { b->SortObjectStarts(); });
            for (auto& w : work)
                if (listed(*w, false)) ListData(*w, *a, *b, progress);
        });
    if (progress != nullptr && progress->Cancelled()) {
        result.code = AlignedCode::Cancelled;
        return result;
    }

    AddressMap map;
    for (const auto& w : work)
        if (w->s1 && w->s2) map.Add(MapOf(*w, *a, *b));
    // Where lines of equal values point to different places, the alignment may have paired
    // the wrong ones of many alike (a switch's cases): align those parts again by what the
    // lines refer to, then map again.
    RealignAll(work, map);
    if (progress != nullptr && progress->Cancelled()) {
        result.code = AlignedCode::Cancelled;
        return result;
    }
    map.Clear();
    for (const auto& w : work)
        if (w->s1 && w->s2) map.Add(MapOf(*w, *a, *b));
    const PlaceNames placeNames1(a->space.imageBase, FunctionRanges(work, true), a->lookup.get());
    const PlaceNames placeNames2(b->space.imageBase, FunctionRanges(work, false), b->lookup.get());
    ResultBuilder builder(*a, *b, options, map, placeNames1, placeNames2);

    // The hunks in pieces at once (each code pair's functions, each data pair's stretches, in
    // kHunkPieces pieces), each into a part of the result; the parts are then joined in order.
    const auto sensible = [&](std::size_t k) { return work[k]->listed && !work[k]->beyondSense; };
    std::vector<std::vector<bool>> inOrder(work.size());
    OnThreads(work.size(), [&](std::size_t k) {
        if (sensible(k) && work[k]->code) inOrder[k] = InOrder(work[k]->match.counterpart1);
    });
    struct Task {
        std::size_t work, piece;
    };
    std::vector<Task> tasks;
    for (std::size_t k = 0; k < work.size(); ++k) {
        // Code: File 1's functions in pieces, then File 2's (for the added ones).
        const std::size_t count = !sensible(k) ? 1 : work[k]->code ? 2 * kHunkPieces : kHunkPieces;
        for (std::size_t p = 0; p < count; ++p) tasks.push_back({k, p});
    }
    std::vector<AlignedResult> parts(tasks.size());
    std::vector<std::uint64_t> bytes(tasks.size(), 0);
    std::vector<char> differs(tasks.size(), 0);
    const auto piece = [](std::size_t n, std::size_t p) {
        return std::pair{n * p / kHunkPieces, n * (p + 1) / kHunkPieces};
    };
    std::vector<std::vector<DataStretch>> stretches(work.size());
    const auto make = [&](std::size_t t) {
        const PairWork& w = *work[tasks[t].work];
        const std::size_t p = tasks[t].piece;
        AlignedResult& part = parts[t];
        if (!w.listed || w.beyondSense) return;
        if (!w.code) {
            const auto [first, last] = piece(stretches[tasks[t].work].size(), p);
            bytes[t] = builder.AddData(
                w, std::span(stretches[tasks[t].work]).subspan(first, last - first), part);
            differs[t] = !part.hunks.empty();
        } else if (p < kHunkPieces) {
            const auto [first, last] = piece(w.f1.size(), p);
            differs[t] = builder.AddCode(w, inOrder[tasks[t].work], first, last, 0, 0, part);
        } else {
            const auto [first, last] = piece(w.f2.size(), p - kHunkPieces);
            differs[t] = builder.AddCode(w, inOrder[tasks[t].work], 0, 0, first, last, part);
        }
    };
    // The data pairs' differing stretches found (long tasks, first) while the code's hunks are
    // made, then the data's hunks.
    std::vector<std::size_t> dataWork, early, late;
    for (std::size_t k = 0; k < work.size(); ++k)
        if (sensible(k) && !work[k]->code) dataWork.push_back(k);
    for (std::size_t t = 0; t < tasks.size(); ++t)
        (sensible(tasks[t].work) && !work[tasks[t].work]->code ? late : early).push_back(t);
    OnThreads(dataWork.size() + early.size(), [&](std::size_t i) {
        if (i < dataWork.size()) {
            stretches[dataWork[i]] = builder.StretchesOf(*work[dataWork[i]]);
        } else {
            make(early[i - dataWork.size()]);
        }
    });
    OnThreads(late.size(), [&](std::size_t i) { make(late[i]); });
    // The parts joined in order: where each one's hunks and lines go (a section beyond sense
    // has its one hunk behind its parts), the hunks then moved there at once.
    std::vector<std::size_t> hunkAt(tasks.size()), wholeAt(work.size());
    std::vector<std::uint32_t> lineAt(tasks.size());
    std::size_t hunkCount = 0, functionCount = 0;
    std::uint32_t lineCount = 0;
    for (std::size_t t = 0; t < tasks.size(); ++t) {
        hunkAt[t] = hunkCount;
        lineAt[t] = lineCount;
        hunkCount += parts[t].hunks.size();
        lineCount += static_cast<std::uint32_t>(parts[t].lines.size());
        functionCount += parts[t].functions.size();
        const std::size_t k = tasks[t].work;
        if ((t + 1 == tasks.size() || tasks[t + 1].work != k) && work[k]->beyondSense)
            wholeAt[k] = hunkCount++;
    }
    // The listings and alignments are large and of many allocations: given back on a thread
    // of their own while the result is put together (from none of them but their lengths).
    std::vector<std::pair<std::size_t, std::size_t>> itemCounts;
    for (const auto& w : work) itemCounts.emplace_back(w->l1.items.size(), w->l2.items.size());
    Background release([&] {
        map.Clear();
        OnThreads(work.size(), [&](std::size_t k) { ReleaseListings(*work[k]); });
    });
    result.hunks.resize(hunkCount);
    result.functions.reserve(functionCount);
    result.lines.reserve(lineCount);
    PlaceHunks(parts, hunkAt, lineAt, result.hunks);
    std::size_t t = 0;
    for (std::size_t k = 0; k < work.size(); ++k) {
        const PairWork* w = work[k].get();
        SectionResult section;
        section.name = w->s1 ? w->s1->name : w->s2->name;
        section.code = w->code;
        bool anything = false;
        for (; t < tasks.size() && tasks[t].work == k; ++t) {
            anything = anything || differs[t] != 0;
            section.bytesChanged += bytes[t];
            result.lines.AppendStore(std::move(parts[t].lines));
            for (FunctionChange& f : parts[t].functions) result.functions.push_back(std::move(f));
        }
        if (!w->s1 || !w->s2) {
            section.status = w->s1 ? SectionStatus::Removed : SectionStatus::Added;
        } else if (!w->listed) {
            section.status =
                ApartDiffers(*a, *b, *w->s1) ? SectionStatus::Differs : SectionStatus::Same;
        } else if (w->beyondSense) {
            section.status = SectionStatus::Differs;
            section.beyondSense = true;
            AlignedHunk whole;
            whole.code = w->code;
            whole.where = section.name;
            whole.explanation = "differs beyond sense: " + std::to_string(itemCounts[k].first) +
                                " items against " + std::to_string(itemCounts[k].second);
            whole.file1 = {w->s1->name, a->space.imageBase + w->s1->rva,
                           a->space.imageBase + w->s1->rva + w->s1->virtualSize};
            whole.file2 = {w->s2->name, b->space.imageBase + w->s2->rva,
                           b->space.imageBase + w->s2->rva + w->s2->virtualSize};
            result.hunks[wholeAt[k]] = std::move(whole);
        } else if (w->code) {
            section.status = anything ? SectionStatus::Differs : SectionStatus::Same;
        } else {
            const bool grown = w->s1->bytes.bytes.empty() && w->s2->bytes.bytes.empty() &&
                               w->s1->virtualSize != w->s2->virtualSize;
            if (grown)
                section.bytesChanged = w->s1->virtualSize > w->s2->virtualSize
                                           ? w->s1->virtualSize - w->s2->virtualSize
                                           : w->s2->virtualSize - w->s1->virtualSize;
            section.status =
                section.bytesChanged > 0 || anything ? SectionStatus::Differs : SectionStatus::Same;
        }
        result.sections.push_back(std::move(section));
    }
    result.headers = CompareHeaders(a->model, b->model);
    release.Wait();
    OnBothSides([&] { a.reset(); }, [&] { b.reset(); });
    if (progress != nullptr) progress->Set(progress->range.load(std::memory_order_relaxed));
    return result;
}

}  // namespace ferlo::aligned
