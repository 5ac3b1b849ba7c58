#pragma once
// The relocations the hunks cannot show (relocation_changes.h shows those in listed code and
// data): where one file relocates nothing, its code and data are read as fixed addresses,
// and where a section is compared apart, no listing holds its words. Such a section holding
// the same bytes in both files is compared place by place.
//
//   relocated places: 2 → none
//   relocation removed at .eh_frame+1Ch (0040A01C)

#include <vector>

#include "engine/aligned/input/image_side.h"
#include "engine/aligned/tables/table_frame.h"

namespace ferlo::aligned {

std::vector<TableChange> CompareRelocations(const ImageSide& a, const ImageSide& b,
                                            const TableFrame& frame);

}  // namespace ferlo::aligned
