#pragma once
// The x64 exception directories of two images compared entry by entry, each by what it refers
// to: an entry pairs with the one at its function's counterpart, so a function that only
// moved changes nothing; then its range, its unwind info (prolog, codes, frame), the entry it
// continues, its handler and the handler's data (a scope table's scopes; any other data's
// first word, an RVA or a number) by counterparts.
//
//   unwind entry removed: f (140001000)          unwind entry added: g (140001200)
//   unwind range of f: 40h bytes → 48h bytes
//   unwind info of f: prolog 4h, 2 codes 1A2B3C4D, frame 00 → prolog 8h, 3 codes ...
//   unwind handler of f: __C_specific_handler (140003000) → sub_140003100 (140003100)
//   unwind scope 1 of f: 140001010-140001020 → 140001010-140001028, handler 1, target ...
//
// Of a function the code comparison found changed (or removed), only the handler is told:
// its entry's range, unwind codes and scopes follow from its code, which its hunks show.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/aligned/tables/table_frame.h"
#include "engine/image/image_model.h"

namespace ferlo::aligned {

// `changed`: the starts of File 1's functions found changed or removed, ascending.
std::vector<TableChange> CompareExceptions(const image::ImageModel& model1,
                                           const image::ImageModel& model2, const TableFrame& frame,
                                           std::span<const std::uint32_t> changed);

}  // namespace ferlo::aligned
