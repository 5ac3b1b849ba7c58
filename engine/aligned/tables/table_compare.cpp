#include "engine/aligned/tables/table_compare.h"

#include "engine/aligned/tables/export_compare.h"
#include "engine/aligned/tables/import_compare.h"

namespace ferlo::aligned {

std::vector<TableChange> CompareTables(const ImageSide& a, const ImageSide& b,
                                       const TableFrame& frame) {
    std::vector<TableChange> out = CompareExports(a.model.exports, b.model.exports, frame);
    std::vector<TableChange> imports = CompareImports(a.model.imports, b.model.imports);
    out.insert(out.end(), std::make_move_iterator(imports.begin()),
               std::make_move_iterator(imports.end()));
    return out;
}

}  // namespace ferlo::aligned
