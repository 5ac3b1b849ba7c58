#pragma once
// Lines as Aligned mode shows them: where a line refers to an import's IAT slot, or a word
// points at a named function or object, the name stands there too. Only the text shown
// changes; values, explanations and Normal and Hard mode never see it.

#include <cstdint>
#include <span>
#include <string>

#include "engine/aligned/listing/listing_item.h"
#include "engine/aligned/result/place_names.h"

namespace ferlo::aligned {

// `line` (ItemLine's) of an item of `kind` with `slots`: each memory operand at an import's
// IAT slot written as the import's name ("call dword ptr [KERNEL32.dll!TlsAlloc]"); a
// relocated word's value, when it points at a named function or object, as that name
// ("dd f20+1Ch").
std::string NamedLine(std::string line, ItemKind kind, std::span<const Slot> slots,
                      const PlaceNames& names, std::uint64_t imageBase);

// What the words of a data row point at, for the end of the row: "; f20, KERNEL32.dll!TlsAlloc"
// for the named targets of `slots` (the row's relocated words), empty when none is named.
std::string PointerNote(std::span<const Slot> slots, const PlaceNames& names);

}  // namespace ferlo::aligned
