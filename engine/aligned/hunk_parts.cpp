#include "engine/aligned/hunk_parts.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "engine/aligned/align/function_match.h"
#include "engine/aligned/parallel.h"
#include "engine/aligned/result/data_hunks.h"
#include "engine/aligned/result/data_stretches.h"
#include "engine/aligned/result/hunks.h"
#include "engine/aligned/tables/relocation_changes.h"
#include "engine/image/demangle/demangle.h"

namespace ferlo::aligned {
namespace {

// A pair's hunks are made in up to this many pieces: many more than threads, so that the few
// pieces where most of the differences are do not keep the others waiting; a piece for so
// many functions, or listed data items, at least.
constexpr std::size_t kHunkPieces = 256;
constexpr std::size_t kFunctionsPerPiece = 16;
constexpr std::size_t kItemsPerPiece = 1024;

std::vector<NamedRange> FunctionRanges(const PairWorks& work, bool first) {
    std::vector<NamedRange> ranges;
    for (const auto& w : work)
        for (const Function& f : first ? w->f1 : w->f2)
            if (!f.table) ranges.push_back({f.rva, f.endRva, f.name});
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
                // A whole function: its context would be lines of other functions.
                const std::size_t first = result.hunks.size();
                AddHunk(result, side1, side2, {{f.firstItem, f.endItem}, {place, place}},
                        {f.firstItem, f.endItem}, all2, std::nullopt);
                if (!f.table)
                    AddFunction(result, first, Named(names1_, f), FunctionStatus::Removed, &w.l1,
                                &f, nullptr, nullptr);
                differs = true;
                continue;
            }
            const Function& g = w.f2[static_cast<std::size_t>(fb)];
            const ItemRange scope1{f.firstItem, f.endItem}, scope2{g.firstItem, g.endItem};
            const NameOf named = Named(names1_, f.name.empty() ? g : f, f);
            const std::string& name = named.name;
            std::vector<Stretch> parts;
            for (const Stretch& s :
                 DifferingStretches(w.l1, scope1, w.l2, scope2, w.match.runs[fa], map_))
                for (const Stretch& part : PairedLoosely(side1, side2, s, map_))
                    parts.push_back(part);
            const std::vector<HunkContext> context =
                options_.context > 0
                    ? ContextOf(w.l1, w.l2, parts, scope1, scope2, options_.context)
                    : std::vector<HunkContext>{};
            const std::size_t first = result.hunks.size();
            for (std::size_t k = 0; k < parts.size(); ++k) {
                if (!AddHunk(result, side1, side2, parts[k], scope1, scope2,
                             context.empty() ? std::nullopt : std::optional(context[k])))
                    continue;
                // A table is named by its place. A function as the pair is listed, from File
                // 1's place, whichever side holds the lines: a name only File 2 has, or File
                // 2's own address, would name a function the list does not show.
                if (f.table) continue;
                AlignedHunk& hunk = result.hunks.back();
                hunk.where = NameWithOffset(
                    name,
                    static_cast<std::uint32_t>(hunk.file1.start - a_.space.imageBase) - f.rva);
            }
            // A table's changes are its hunks only; one that moved with the code is none.
            const bool hunks = result.hunks.size() > first;
            if (hunks && f.table) {
                differs = true;
            } else if (hunks) {
                AddFunction(result, first, named, FunctionStatus::Changed, &w.l1, &f, &w.l2, &g);
                differs = true;
            } else if (!inOrder[fa] && !f.table) {
                AlignedHunk moved;
                moved.kind = HunkKind::Moved;
                moved.where = name;
                moved.file1 = {w.s1->name, a_.space.imageBase + f.rva,
                               a_.space.imageBase + f.endRva};
                moved.file2 = {w.s2->name, b_.space.imageBase + g.rva,
                               b_.space.imageBase + g.endRva};
                result.hunks.push_back(std::move(moved));
                AddFunction(result, first, named, FunctionStatus::Moved, &w.l1, &f, &w.l2, &g);
                differs = true;
            }
        }
        for (std::size_t fb = begin2; fb < end2; ++fb) {
            if (w.match.counterpart2[fb] >= 0) continue;
            const Function& g = w.f2[fb];
            const std::uint32_t place = PlaceInOther(w.f1, fb, w.match.counterpart2);
            const std::size_t first = result.hunks.size();
            AddHunk(result, side1, side2, {{place, place}, {g.firstItem, g.endItem}}, all1,
                    {g.firstItem, g.endItem}, std::nullopt);
            if (!g.table)
                AddFunction(result, first, Named(names2_, g), FunctionStatus::Added, nullptr,
                            nullptr, &w.l2, &g);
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
        std::uint64_t bytes = 0;
        for (const DataStretch& s : stretches) {
            if (s.moved) {
                if (auto hunk = MakeMovedHunk(side1, side2, s.items))
                    result.hunks.push_back(std::move(*hunk));
                continue;
            }
            if (AddRelocationChanges(side1, side2, s.items, result)) continue;
            auto hunk = MakeDataHunk(side1, side2, s.items, result.lines);
            result.lineKinds.resize(result.lines.size(), LineKind::Data);
            if (!hunk) continue;
            const AlignedHunk& h = result.hunks.emplace_back(std::move(*hunk));
            const std::uint64_t bytes1 = h.file1.end - h.file1.start;
            const std::uint64_t bytes2 = h.file2.end - h.file2.start;
            bytes += s.counted == DataStretch::Counted::File1   ? bytes1
                     : s.counted == DataStretch::Counted::File2 ? bytes2
                                                                : std::max(bytes1, bytes2);
        }
        return bytes;
    }

  private:
    struct NameOf {
        std::string name;     // as a reader writes it: demangled
        std::string rawName;  // as the file spells it
        std::string_view source;
    };

    // The name `named` gives function `f` (its own when it has one), and where it came from.
    static NameOf Named(const PlaceNames& names, const Function& named, const Function& f) {
        if (named.name.empty()) {
            std::string sub = names.FunctionName({f.rva, f.endRva, {}});
            return {sub, sub, "none"};
        }
        return {image::ReadableName(named.name), named.name, named.source};
    }
    static NameOf Named(const PlaceNames& names, const Function& f) { return Named(names, f, f); }

    // What function `f` of `l` shows: its lines (its items but padding) and where the last
    // one ends (the padding behind it left out).
    struct Shown {
        std::uint32_t lines = 0;
        std::uint32_t endRva = 0;
    };
    static Shown ShownOf(const Listing& l, const Function& f) {
        Shown shown{0, f.rva};
        for (std::uint32_t i = f.firstItem; i < f.endItem; ++i) {
            if (IsFiller(l.Kind(i))) continue;
            ++shown.lines;
            shown.endRva = l.End(l.items[i]);
        }
        return shown;
    }

    // The function change of File 1's `f` (in `l1`) and File 2's `g` (in `l2`), either none
    // where that side has no function, whose hunks are result.hunks from `firstHunk` on.
    void AddFunction(AlignedResult& result, std::size_t firstHunk, const NameOf& named,
                     FunctionStatus status, const Listing* l1, const Function* f, const Listing* l2,
                     const Function* g) const {
        FunctionChange change;
        change.name = named.name;
        change.rawName = named.rawName;
        change.source = std::string(named.source);
        change.status = status;
        ChangeScore& score = change.score;
        if (f != nullptr) {
            const Shown shown = ShownOf(*l1, *f);
            change.va1 = a_.space.imageBase + f->rva;
            change.end1 = a_.space.imageBase + shown.endRva;
            score.lines1 = shown.lines;
        }
        if (g != nullptr) {
            const Shown shown = ShownOf(*l2, *g);
            change.va2 = b_.space.imageBase + g->rva;
            change.end2 = b_.space.imageBase + shown.endRva;
            score.lines2 = shown.lines;
        }
        // A function one side lacks is all new logic; a changed one is what its hunks say.
        if (status == FunctionStatus::Added || status == FunctionStatus::Removed)
            score.change = ChangeClass::Logic;
        if (status == FunctionStatus::Changed) score.change = ChangeClass::RegistersAndOffsets;
        const auto index = static_cast<std::uint32_t>(result.functions.size());
        for (std::size_t h = firstHunk; h < result.hunks.size(); ++h) {
            AlignedHunk& hunk = result.hunks[h];
            hunk.function = index;
            score.changed1 += hunk.lines1.count;
            score.changed2 += hunk.lines2.count;
            score.linesChanged += std::max(hunk.lines1.count, hunk.lines2.count);
            if (status == FunctionStatus::Changed)
                score.change = std::min(*score.change, hunk.change);
        }
        result.functions.push_back(std::move(change));
    }

    static HunkSource Source(const ImageSide& side, const SideSection* s, const Listing& l,
                             const PlaceNames& names, bool code) {
        return {&l, &s->bytes, &side.space, &names, s->name, code, side.Relocations()};
    }

    // The item of the other listing where function `index` (unmatched) would stand: behind
    // the counterpart of the nearest matched function before it.
    static std::uint32_t PlaceInOther(const std::vector<Function>& other, std::size_t index,
                                      const std::vector<std::int32_t>& counterpart) {
        for (std::size_t k = index; k-- > 0;)
            if (counterpart[k] >= 0) return other[static_cast<std::size_t>(counterpart[k])].endItem;
        return 0;
    }

    // A stretch that differs only in what is relocated: its relocation changes instead of a
    // hunk. Whether it was one.
    bool AddRelocationChanges(const HunkSource& side1, const HunkSource& side2,
                              const Stretch& stretch, AlignedResult& result) const {
        auto relocations = RelocationChanges(side1, side2, stretch, map_);
        if (!relocations) return false;
        for (TableChange& change : *relocations) result.tables.push_back(std::move(change));
        return true;
    }

    bool AddHunk(AlignedResult& result, const HunkSource& side1, const HunkSource& side2,
                 const Stretch& stretch, ItemRange scope1, ItemRange scope2,
                 const std::optional<HunkContext>& context) {
        if (AddRelocationChanges(side1, side2, stretch, result)) return false;
        auto hunk = MakeHunk(side1, side2, stretch, scope1, scope2, context, map_, result);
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

}  // namespace

std::vector<std::uint32_t> ChangedFunctionStarts(const HunkParts& parts, std::uint64_t imageBase) {
    std::vector<std::uint32_t> starts;
    for (const AlignedResult& part : parts.parts)
        for (const FunctionChange& f : part.functions)
            if (f.va1 &&
                (f.status == FunctionStatus::Changed || f.status == FunctionStatus::Removed))
                starts.push_back(static_cast<std::uint32_t>(*f.va1 - imageBase));
    std::sort(starts.begin(), starts.end());
    return starts;
}

PlaceNames PlaceNamesOf(const PairWorks& work, const ImageSide& side, bool first) {
    return PlaceNames(side.space.imageBase, FunctionRanges(work, first), side.lookup.get());
}

HunkParts MakeHunkParts(const PairWorks& work, const ImageSide& a, const ImageSide& b,
                        const AlignedOptions& options, const AddressMap& map,
                        const PlaceNames& names1, const PlaceNames& names2) {
    ResultBuilder builder(a, b, options, map, names1, names2);
    const auto sensible = [&](std::size_t k) { return work[k]->listed && !work[k]->beyondSense; };
    std::vector<std::vector<bool>> inOrder(work.size());
    OnThreads(work.size(), [&](std::size_t k) {
        if (sensible(k) && work[k]->code) inOrder[k] = InOrder(work[k]->match.counterpart1);
    });
    HunkParts out;
    std::vector<HunkTask>& tasks = out.tasks;
    const auto addPieces = [&](std::size_t k, std::size_t pieces, bool added) {
        for (std::size_t p = 0; p < pieces; ++p) tasks.push_back({k, p, pieces, added});
    };
    for (std::size_t k = 0; k < work.size(); ++k) {
        const PairWork& w = *work[k];
        if (!sensible(k)) {
            addPieces(k, 1, false);
        } else if (w.code) {  // File 1's functions in pieces, then File 2's (the added ones)
            addPieces(k, PiecesOf(w.f1.size(), kFunctionsPerPiece, kHunkPieces), false);
            addPieces(k, PiecesOf(w.f2.size(), kFunctionsPerPiece, kHunkPieces), true);
        } else {
            addPieces(k, PiecesOf(w.items1 + w.items2, kItemsPerPiece, kHunkPieces), false);
        }
    }
    out.parts.resize(tasks.size());
    out.bytes.assign(tasks.size(), 0);
    out.differs.assign(tasks.size(), 0);
    const auto piece = [](std::size_t n, const HunkTask& task) {
        return std::pair{n * task.piece / task.pieces, n * (task.piece + 1) / task.pieces};
    };
    std::vector<std::vector<DataStretch>> stretches(work.size());
    const auto make = [&](std::size_t t) {
        const HunkTask& task = tasks[t];
        const PairWork& w = *work[task.work];
        AlignedResult& part = out.parts[t];
        if (!w.listed || w.beyondSense) return;
        if (!w.code) {
            const auto [first, last] = piece(stretches[task.work].size(), task);
            out.bytes[t] = builder.AddData(
                w, std::span(stretches[task.work]).subspan(first, last - first), part);
            out.differs[t] = !part.hunks.empty();
        } else if (!task.added) {
            const auto [first, last] = piece(w.f1.size(), task);
            out.differs[t] = builder.AddCode(w, inOrder[task.work], first, last, 0, 0, part);
        } else {
            const auto [first, last] = piece(w.f2.size(), task);
            out.differs[t] = builder.AddCode(w, inOrder[task.work], 0, 0, first, last, part);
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
    return out;
}

}  // namespace ferlo::aligned
