#pragma once
// What the tables that describe functions' code (x64 unwind entries, .eh_frame FDEs) share:
// their entries paired by their function's counterpart, so that moved code changes none;
// the ends of two ranges compared; and the functions the code comparison found changed, whose
// entries' ranges and unwind codes follow from their code.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/aligned/tables/table_frame.h"

namespace ferlo::aligned {

struct EntryPairing {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;  // File 1's index, File 2's
    std::vector<std::size_t> removed;  // File 1's entries whose place File 2 holds without one
    // File 2's entries of a function File 1 has without one, and that function's start there.
    std::vector<std::pair<std::size_t, std::uint32_t>> added;
};

// `begins1`, `begins2`: each entry's first byte, in table order. An entry of File 1 whose
// function is gone is neither paired nor removed: the function list says so.
EntryPairing PairEntries(std::span<const std::uint32_t> begins1,
                         std::span<const std::uint32_t> begins2, const AddressMap& map);

// An end is its counterpart's when the ranges are as long, or the end or the last byte maps
// there.
bool SameEnd(std::uint32_t begin1, std::uint32_t end1, std::uint32_t begin2, std::uint32_t end2,
             const TableFrame& frame);

class ChangedFunctions {
  public:
    // `starts`: the starts of File 1's functions found changed or removed, ascending.
    ChangedFunctions(const PlaceNames& names1, std::span<const std::uint32_t> starts)
        : names1_(names1), starts_(starts) {}
    // Whether File 1's `rva` lies in one of them.
    bool Holds(std::uint32_t rva) const;

  private:
    const PlaceNames& names1_;
    std::span<const std::uint32_t> starts_;
};

}  // namespace ferlo::aligned
