#pragma once
// The hunk of a data stretch, as much of it as differs: zero fill at its ends left out (a
// run of zeros is no object of its own), and the rows of bytes both sides begin or end with
// alike; nothing when what is left holds zeros only or the same bytes on both sides. The
// bytes of a relocated word are never taken as alike: equal bytes may point at places that
// are not counterparts.

#include <optional>

#include "engine/aligned/result/hunks.h"

namespace ferlo::aligned {

std::optional<AlignedHunk> MakeDataHunk(const HunkSource& side1, const HunkSource& side2,
                                        const Stretch& stretch, LineStore& lines);

}  // namespace ferlo::aligned
