#pragma once
// What the table comparisons take from the alignment: where an address of File 1 stands in
// File 2, how each file's places are named, and the change lines they write.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/aligned/align/address_map.h"
#include "engine/aligned/result/aligned_result.h"
#include "engine/aligned/result/place_names.h"

namespace ferlo::aligned {

struct TableFrame {
    const AddressMap& map;
    const PlaceNames& names1;
    const PlaceNames& names2;
    std::uint64_t base1 = 0;
    std::uint64_t base2 = 0;

    // Whether File 2's `rva2` is the counterpart of File 1's `rva1`: what one refers to, the
    // other does.
    bool Counterparts(std::uint32_t rva1, std::uint32_t rva2) const;
    // "main+5 (00401005)": the place's name and its VA, printable.
    std::string Place1(std::uint32_t rva) const;
    std::string Place2(std::uint32_t rva) const;
};

// "main+5 (00401005)" of one file.
std::string PlaceText(const PlaceNames& names, std::uint64_t imageBase, std::uint32_t rva);

// The change lines: `lead` + File 2's value ("import added: " KERNEL32.dll!Sleep), `lead` +
// File 1's, or `lead` + both with an arrow between.
TableChange Added(TableKind table, std::string_view lead, std::string value2);
TableChange Removed(TableKind table, std::string_view lead, std::string value1);
TableChange Changed(TableKind table, std::string_view lead, std::string value1, std::string value2);

}  // namespace ferlo::aligned
