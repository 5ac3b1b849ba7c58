#pragma once
// One section pair on its way through the stages: its two sections, then their listings,
// functions and alignment. The first stages of a comparison: the sections paired by name,
// the pairs listed and aligned.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/aligned/align/function_match.h"
#include "engine/aligned/align/sequence_diff.h"
#include "engine/aligned/input/image_side.h"
#include "engine/aligned/input/section_pairing.h"
#include "engine/aligned/listing/functions.h"
#include "engine/aligned/listing/listing_item.h"
#include "engine/aligned/progress.h"

namespace ferlo::aligned {

struct PairWork {
    SectionPairing pairing;
    const SideSection* s1 = nullptr;  // none: the section is only in File 2
    const SideSection* s2 = nullptr;
    bool listed = false;
    bool code = false;  // either side is a code section
    Listing l1, l2;
    std::size_t items1 = 0, items2 = 0;  // the listings' lengths, kept once they are given back
    std::vector<Function> f1, f2;
    FunctionMatch match;
    std::vector<MatchedRun> dataRuns;
    std::vector<MatchedRun> movedData;  // beside the alignment: blocks that only moved
    bool beyondSense = false;
    // A side maps bytes a section before it maps (SideSection::repeated): not listed, and
    // beyond sense where the two sides' bytes differ.
    bool repeated = false;
};

using PairWorks = std::vector<std::unique_ptr<PairWork>>;

// The work allowed to align items1 against items2 items: a code's, or a data's (aligned
// exactly only in small parts, its anchors weighed).
DiffBudget AlignmentBudget(std::size_t items1, std::size_t items2, bool data);

// The sections of both sides paired by name, in the pairing's order; the bytes of the pairs
// with both sides that are listed set `progress`'s range. A repeated pair is beyond sense
// where its bytes differ.
PairWorks PairSections(const ImageSide& a, const ImageSide& b, AlignedProgress* progress);

// Code first: what it refers to says where the data's objects start. Then the code is split
// into functions and they are matched while the data is listed and aligned. Pairs compared
// apart, or with one side only, are left unlisted. The known starts are in the functions
// afterwards and cleared from the sides.
void ListAndAlign(PairWorks& work, ImageSide& a, ImageSide& b, AlignedProgress* progress);

// The output's budget: a listed pair whose items left unaligned would show more lines than
// kShownLines, and kShownPerAligned for every item aligned, is made beyond sense. So little
// in common, its hunks would show both sections nearly whole, line by line.
void LimitShown(PairWorks& work);

// Gives back what every pair's listing, splitting and alignment took, at once.
void ReleaseListings(PairWorks& work);

}  // namespace ferlo::aligned
