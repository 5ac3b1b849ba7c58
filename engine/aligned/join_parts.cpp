#include "engine/aligned/join_parts.h"

#include <span>
#include <string>
#include <utility>

#include "engine/aligned/apart_sections.h"
#include "engine/aligned/parallel.h"

namespace ferlo::aligned {
namespace {

// The hunks of `parts` moved into `hunks` at once, part t's from places.hunkAt[t] on, their
// line ranges moved behind the lines of the parts before, their functions behind the
// functions of the parts before.
void PlaceHunks(std::vector<AlignedResult>& parts, const PartPlaces& places,
                std::vector<AlignedHunk>& hunks) {
    OnThreads(parts.size(), [&](std::size_t t) {
        for (std::size_t i = 0; i < parts[t].hunks.size(); ++i) {
            AlignedHunk& h = parts[t].hunks[i];
            for (LineRange* r :
                 {&h.lines1, &h.lines2, &h.before1, &h.before2, &h.after1, &h.after2})
                r->first += places.lineAt[t];
            if (h.function) *h.function += places.functionAt[t];
            hunks[places.hunkAt[t] + i] = std::move(h);
        }
        parts[t].hunks = {};
    });
}

// The one hunk of a pair whose alignment gave up: both sections whole.
AlignedHunk BeyondSenseHunk(const PairWork& w, const std::string& where, const ImageSide& a,
                            const ImageSide& b) {
    AlignedHunk whole;
    whole.code = w.code;
    whole.where = where;
    whole.explanation = w.repeated
                            ? "differs beyond sense: maps bytes an earlier section maps, " +
                                  std::to_string(w.s1->bytes.bytes.size()) + " bytes against " +
                                  std::to_string(w.s2->bytes.bytes.size())
                            : "differs beyond sense: " + std::to_string(w.items1) +
                                  " items against " + std::to_string(w.items2);
    whole.file1 = {w.s1->name, a.space.imageBase + w.s1->rva,
                   a.space.imageBase + w.s1->rva + w.s1->virtualSize};
    whole.file2 = {w.s2->name, b.space.imageBase + w.s2->rva,
                   b.space.imageBase + w.s2->rva + w.s2->virtualSize};
    return whole;
}

// The status of a pair with both sides that was listed sensibly; `anything`: a part of it
// found a difference. A data pair without bytes on either side counts its change of size.
void ListedStatus(const PairWork& w, bool anything, SectionResult& section) {
    if (w.code) {
        section.comparedBy = "code";
        section.status = anything ? SectionStatus::Differs : SectionStatus::Same;
        return;
    }
    const bool unfilled = w.s1->bytes.bytes.empty() && w.s2->bytes.bytes.empty();
    section.comparedBy = unfilled ? "size" : "bytes";
    const bool grown = unfilled && w.s1->virtualSize != w.s2->virtualSize;
    if (grown)
        section.bytesChanged = w.s1->virtualSize > w.s2->virtualSize
                                   ? w.s1->virtualSize - w.s2->virtualSize
                                   : w.s2->virtualSize - w.s1->virtualSize;
    section.status =
        section.bytesChanged > 0 || anything ? SectionStatus::Differs : SectionStatus::Same;
}

}  // namespace

PartPlaces PlaceParts(const HunkParts& parts, const PairWorks& work) {
    const std::vector<HunkTask>& tasks = parts.tasks;
    PartPlaces places;
    places.hunkAt.resize(tasks.size());
    places.lineAt.resize(tasks.size());
    places.functionAt.resize(tasks.size());
    places.wholeAt.resize(work.size());
    for (std::size_t t = 0; t < tasks.size(); ++t) {
        places.hunkAt[t] = places.hunks;
        places.lineAt[t] = places.lines;
        places.functionAt[t] = static_cast<std::uint32_t>(places.functions);
        places.hunks += parts.parts[t].hunks.size();
        places.lines += static_cast<std::uint32_t>(parts.parts[t].lines.size());
        places.functions += parts.parts[t].functions.size();
        const std::size_t k = tasks[t].work;
        if ((t + 1 == tasks.size() || tasks[t + 1].work != k) && work[k]->beyondSense)
            places.wholeAt[k] = places.hunks++;
    }
    return places;
}

void JoinParts(HunkParts& parts, const PartPlaces& places, AlignedResult& result) {
    result.hunks.resize(places.hunks);
    result.functions.reserve(places.functions);
    result.lines.reserve(places.lines);
    result.lineKinds.reserve(places.lines);
    PlaceHunks(parts.parts, places, result.hunks);
    for (AlignedResult& part : parts.parts) {
        result.lines.AppendStore(std::move(part.lines));
        result.lineKinds.insert(result.lineKinds.end(), part.lineKinds.begin(),
                                part.lineKinds.end());
        std::vector<LineKind>().swap(part.lineKinds);
        for (FunctionChange& f : part.functions) result.functions.push_back(std::move(f));
        for (TableChange& t : part.tables) result.tables.push_back(std::move(t));
    }
}

void SummarizeSections(const PairWorks& work, const HunkParts& parts, const PartPlaces& places,
                       const ImageSide& a, const ImageSide& b, AlignedResult& result) {
    std::size_t t = 0;
    for (std::size_t k = 0; k < work.size(); ++k) {
        const PairWork& w = *work[k];
        SectionResult section;
        section.name = w.s1 ? w.s1->name : w.s2->name;
        section.code = w.code;
        bool anything = false;
        for (; t < parts.tasks.size() && parts.tasks[t].work == k; ++t) {
            anything = anything || parts.differs[t] != 0;
            section.bytesChanged += parts.bytes[t];
        }
        if (!w.s1 || !w.s2) {
            section.status = w.s1 ? SectionStatus::Removed : SectionStatus::Added;
        } else if (w.beyondSense) {
            section.status = SectionStatus::Differs;
            section.beyondSense = true;
            section.comparedBy = w.code && !w.repeated ? "code" : "bytes";
            result.hunks[places.wholeAt[k]] = BeyondSenseHunk(w, section.name, a, b);
        } else if (w.repeated) {
            section.comparedBy = "bytes";
        } else if (!w.listed) {
            SummarizeApart(*w.s1, *w.s2, result.tables, section);
        } else {
            ListedStatus(w, anything, section);
        }
        result.sections.push_back(std::move(section));
    }
}

}  // namespace ferlo::aligned
