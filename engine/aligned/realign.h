#pragma once
// The middle stages of a comparison: the address map built from the pairs' alignments, and
// the parts that differ under it aligned again by what their lines refer to.

#include "engine/aligned/align/address_map.h"
#include "engine/aligned/input/image_side.h"
#include "engine/aligned/pair_work.h"

namespace ferlo::aligned {

// Every pair with both sides mapped, as its alignment pairs items now. The map refers to
// the pairs' listings.
AddressMap MapAddresses(const PairWorks& work, const ImageSide& a, const ImageSide& b);

// Where lines of equal values point to different places, the alignment may have paired the
// wrong ones of many alike (a switch's cases): those parts of every sensibly listed pair are
// aligned again by what the lines refer to, data pairs whole, code pairs in pieces of
// functions. Replaces the alignments only once all are done (`map` refers to the old ones);
// the data's gaps slid to the objects of `a` and `b` (SlideGapsToObjects).
void RealignAll(PairWorks& work, const ImageSide& a, const ImageSide& b, const AddressMap& map);

}  // namespace ferlo::aligned
