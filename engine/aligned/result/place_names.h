#pragma once
// Names of places in one file for hunk headers and explanations: code by the functions the
// listing found (their names, else sub_ and the VA), everything else through the image
// model's name lookup.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image/name_lookup.h"

namespace ferlo::aligned {

struct NamedRange {
    std::uint32_t rva = 0;
    std::uint32_t endRva = 0;
    std::string_view name;  // the function's own (it outlives the range); empty: sub_ and the VA
};

// "name", "name+7", "name+1Ch" as the name lookup writes offsets.
std::string NameWithOffset(const std::string& name, std::uint32_t offset);

class PlaceNames {
  public:
    PlaceNames(std::uint64_t imageBase, std::vector<NamedRange> functions,
               const image::NameLookup* lookup)
        : imageBase_(imageBase), functions_(std::move(functions)), lookup_(lookup) {}

    std::string Describe(std::uint32_t rva) const;
    // Describe's text where `rva` has a name of its own: inside a named function, an import's
    // IAT slot, a named object (a symbol, an export); empty elsewhere (sub_, .rdata+120h).
    std::string TargetName(std::uint32_t rva) const;
    // The start of the listed function holding `rva`; none outside every one.
    std::optional<std::uint32_t> FunctionStart(std::uint32_t rva) const;
    // The function's name, or sub_ and its VA.
    std::string FunctionName(const NamedRange& f) const;
    // Whether a function starts at `rva`.
    bool StartsFunction(std::uint32_t rva) const;

  private:
    const NamedRange* Holding(std::uint32_t rva) const;

    std::uint64_t imageBase_;
    std::vector<NamedRange> functions_;  // sorted by rva
    const image::NameLookup* lookup_;
};

}  // namespace ferlo::aligned
