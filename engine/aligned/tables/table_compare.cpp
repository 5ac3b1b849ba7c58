/*
 * Runs the four table comparisons and joins their lines into one list, the exports' result serving
 * as its start. Exports and relocations need the frame to relate or name places, whereas imports
 * and resources are compared from the images alone.
 */
#include "engine/aligned/tables/table_compare.h"

#include "engine/aligned/tables/export_compare.h"
#include "engine/aligned/tables/import_compare.h"
#include "engine/aligned/tables/relocation_compare.h"
#include "engine/aligned/tables/resource_compare.h"

namespace ferlo::aligned {

std::vector<TableChange> CompareTables(const ImageSide& a, const ImageSide& b,
                                       const TableFrame& frame) {
    std::vector<TableChange> out = CompareExports(a.model.exports, b.model.exports, frame);
    for (std::vector<TableChange> more : {CompareImports(a.model.imports, b.model.imports),
                                          CompareRelocations(a, b, frame), CompareResources(a, b)})
        out.insert(out.end(), std::make_move_iterator(more.begin()),
                   std::make_move_iterator(more.end()));
    return out;
}

}  // namespace ferlo::aligned
