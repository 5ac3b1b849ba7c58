#pragma once
// Whether the code at a place of File 1 does what the code at a place of File 2 does, when
// the two are no counterparts (functions the matching left unpaired, or code no function
// start heads): instruction for instruction equal values at equal distances,
// every address referring to the same thing, branches inside at equal distances, up to where
// the code goes on no further (a return, or a jump whose target is the same in both). A
// pointer to the one and a pointer to the other point at the same behaviour.

#include <cstdint>

#include "engine/aligned/align/address_map.h"

namespace ferlo::aligned {

bool SameCode(const AddressMap& map, std::uint32_t rva1, std::uint32_t rva2);

}  // namespace ferlo::aligned
