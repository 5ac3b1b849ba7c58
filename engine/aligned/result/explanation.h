#pragma once
// The words for a changed pair of lines whose difference one operand explains:
//   call target helper_a → helper_b      a branch or call goes elsewhere
//   reads g_alpha → g_beta               a memory operand refers to another place
//   constant 7F4A7C16h → 7F4A7C15h       a number that is no address changed
// None when the lines differ in more than one operand or in anything else.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/aligned/align/address_map.h"
#include "engine/aligned/listing/line_value.h"
#include "engine/aligned/result/place_names.h"

namespace ferlo::aligned {

struct ExplainSide {
    std::string_view text;  // the decoder's text, without the address
    const AddressSpace* space = nullptr;
    const PlaceNames* names = nullptr;
    std::span<const Slot> slots;  // the line's address operands: which numbers are addresses
};

std::optional<std::string> ExplainChange(const ExplainSide& side1, const ExplainSide& side2,
                                         const AddressMap& map);

}  // namespace ferlo::aligned
