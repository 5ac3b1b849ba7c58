/*
 * Supplies the helpers shared by the table comparisons: naming a place, testing whether two
 * addresses correspond, and building change records. An added record leaves the first value empty
 * and a removed one the second.
 */
#include "engine/aligned/tables/table_frame.h"

#include "engine/foundation/hex_text.h"
#include "engine/foundation/printable_name.h"

namespace ferlo::aligned {
namespace {}  // namespace

std::string PlaceText(const PlaceNames& names, std::uint64_t imageBase, std::uint32_t rva) {
    // The address shown is the image base plus the RVA: 400000h + 1005h appears as 00401005.
    return PrintableName(names.Describe(rva)) + " (" + Hex(imageBase + rva, 8) + ")";
}

bool TableFrame::Counterparts(std::uint32_t rva1, std::uint32_t rva2) const {
    // An address with no counterpart in File 2 matches nothing, so the answer is then false.
    const std::optional<std::uint32_t> mapped = map.Translate(rva1);
    return mapped && *mapped == rva2;
}

std::string TableFrame::Place1(std::uint32_t rva) const {
    return PlaceText(names1, base1, rva);
}

std::string TableFrame::Place2(std::uint32_t rva) const {
    return PlaceText(names2, base2, rva);
}

TableChange Added(TableKind table, std::string_view lead, std::string value2) {
    return {table, TableChangeKind::Added, std::string(lead), {}, std::move(value2)};
}

TableChange Removed(TableKind table, std::string_view lead, std::string value1) {
    return {table, TableChangeKind::Removed, std::string(lead), std::move(value1), {}};
}

TableChange Changed(TableKind table, std::string_view lead, std::string value1,
                    std::string value2) {
    return {table, TableChangeKind::Changed, std::string(lead), std::move(value1),
            std::move(value2)};
}

}  // namespace ferlo::aligned
