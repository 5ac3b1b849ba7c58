#pragma once
// The order a result lists its functions in, and its hunks with them: each function's hunks
// one after the other in the functions' order, then the hunks of no function (data, a section
// beyond sense) as they came.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/aligned/result/aligned_result.h"

namespace ferlo::aligned {

enum class FunctionOrder : std::uint8_t {
    // Most changed first: by class (ChangeClass's order; added and removed functions are
    // logic), then by lines changed, then by similarity; moved functions last.
    Change,
    Name,     // by name, then by address
    Address,  // by File 1's start where there is one, else File 2's
};

// "size", "name", "address" as the command line takes them.
std::optional<FunctionOrder> FunctionOrderNamed(std::string_view name);

// Puts result.functions in `order` and the hunks with them, each hunk's function index
// following its function.
void OrderFunctions(AlignedResult& result, FunctionOrder order);

}  // namespace ferlo::aligned
