#pragma once
// Going to an address the user typed: a VA of either file or an RVA, in hexadecimal
// ("401A20", "0x401A20", "401A20h").

#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/core/find.h"
#include "ui/core/result_model.h"

namespace ferlo::core {

std::optional<std::uint64_t> ParseAddress(std::string_view text);

struct GoToResult {
    Place place;
    bool exact = false;  // a line at that very address; else the nearest line before it
};

// The row showing `address`: read as File 1's VA, then as File 2's, then as an RVA, the first
// reading that lies in a section of its file; the line at that address or else the nearest
// before it in the same section, in either pane (the typed file's pane when both have one).
// Nothing when no line of the result lies at or before that address within the section.
std::optional<GoToResult> GoToAddress(const ResultModel& model, std::uint64_t address);

}  // namespace ferlo::core
