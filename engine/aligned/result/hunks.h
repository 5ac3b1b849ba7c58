#pragma once
// Hunks out of an alignment: the stretches where two item ranges differ (items left
// unaligned, and aligned items whose slots refer to different things), padding left out,
// each made a hunk with its lines, context, place and explanation.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/aligned/align/address_map.h"
#include "engine/aligned/align/sequence_diff.h"
#include "engine/aligned/listing/code_listing.h"
#include "engine/aligned/result/aligned_result.h"
#include "engine/aligned/result/place_names.h"

namespace ferlo::aligned {

struct ItemRange {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
};

struct Stretch {
    ItemRange items1, items2;
};

// The differing stretches of items1 / items2 given the runs aligned inside them.
std::vector<Stretch> DifferingStretches(const Listing& l1, ItemRange items1, const Listing& l2,
                                        ItemRange items2, std::span<const MatchedRun> runs,
                                        const AddressMap& map);

struct HunkSource;

// A code stretch with lines on both sides cut where an alignment of their loose values
// (registers and stack frame blanked) pairs them: each run of loosely equal lines a stretch of
// its own (less the pairs equal addresses and all), and what lies between, so that side by
// side a line stands beside the one it became. Other stretches stay whole.
std::vector<Stretch> PairedLoosely(const HunkSource& side1, const HunkSource& side2,
                                   const Stretch& stretch, const AddressMap& map);

// One file's side of a hunk source.
struct HunkSource {
    const Listing* listing = nullptr;
    const SectionBytes* bytes = nullptr;
    const AddressSpace* space = nullptr;
    const PlaceNames* names = nullptr;
    std::string section;
    bool code = true;
    RelocationView relocations{};  // the file's relocated places
};

// The items a hunk's context lines come from, on each side.
struct HunkContext {
    ItemRange before1, before2, after1, after2;
};

// The context of the hunks of one function's stretches (in order on both sides, as its
// differing stretches and their loose pairs come): up to `lines` lines before and after each,
// from the equal lines between it and the stretches beside it that show lines, never from
// another hunk's lines and never shown twice. Of two hunks closer than 2 * `lines` the first
// takes up to `lines` of the lines between them and the second the rest, so that they read
// as one hunk. Bounded by `scope1` / `scope2`.
std::vector<HunkContext> ContextOf(const Listing& l1, const Listing& l2,
                                   std::span<const Stretch> stretches, ItemRange scope1,
                                   ItemRange scope2, std::uint32_t lines);

// The hunk of one code stretch (data: MakeDataHunk); `scope1` / `scope2` (the function)
// place an empty side. None when the stretch holds nothing but padding. `context` gives its
// context. The hunk's lines and their kinds go into `lines`' lines and lineKinds.
std::optional<AlignedHunk> MakeHunk(const HunkSource& side1, const HunkSource& side2,
                                    const Stretch& stretch, ItemRange scope1, ItemRange scope2,
                                    const std::optional<HunkContext>& context,
                                    const AddressMap& map, AlignedResult& lines);

// The moved hunk of a stretch whose two sides are equal, only elsewhere: its two places and
// no lines. None when it holds nothing but padding.
std::optional<AlignedHunk> MakeMovedHunk(const HunkSource& side1, const HunkSource& side2,
                                         const Stretch& stretch);

}  // namespace ferlo::aligned
