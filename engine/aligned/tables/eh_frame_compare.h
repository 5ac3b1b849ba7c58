#pragma once
// The .eh_frame tables of two images (32-bit mingw's way to unwind) compared FDE by FDE, each
// by what it refers to: an FDE pairs with the one at its function's counterpart, so moved code
// changes none; then its range, its call frame instructions (with its CIE's), its personality
// routine and its language-specific data area by counterparts. The areas' own bytes lie among
// the code (.gcc_except_table), where the listing compares them.
//
//   eh_frame entry removed: f (00401000)        eh_frame entry added: g (00401200)
//   eh_frame range of f: 20h bytes → 24h bytes
//   eh_frame instructions of f: 1A2B3C4D → 5E6F7081
//   eh_frame LSDA of f: .text+5F0h (004015F0) → none
//   eh_frame personality of f: sub_00401A00 (00401A00) → sub_00401B00 (00401B00)
//
// Of a function the code comparison found changed (or removed), only its personality and
// whether it has an LSDA are told: the rest follows from its code.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/aligned/tables/table_frame.h"
#include "engine/image/image_model.h"

namespace ferlo::aligned {

// `changed`: the starts of File 1's functions found changed or removed, ascending.
std::vector<TableChange> CompareFrames(const image::ImageModel& model1,
                                       const image::ImageModel& model2, const TableFrame& frame,
                                       std::span<const std::uint32_t> changed);

}  // namespace ferlo::aligned
