#pragma once
// The words for a changed code hunk whose lines, side by side, differ only in operands of one
// kind: the kind, then each distinct change (at most three, then how many more):
//   call target helper_a → helper_b        a call goes elsewhere
//   jump target sub_401000+1Ch → ...       a jump goes elsewhere
//   reads g_alpha → g_beta                 a memory operand refers to another place (writes:
//                                          the instruction stores there)
//   address g_table → g_other              an immediate or lea address
//   pointer g_a → g_b                      a relocated word in code
//   import KERNEL32.dll!A → KERNEL32.dll!B another import
//   constant 7F4A7C16h → 7F4A7C15h         a number that is no address
//   stack offset [esp+08h] → [esp+0Ch]     a displacement from the stack or frame pointer
//   field offset [esi+10h] → [esi+14h]     a displacement from any other register
//   register ebx → esi                     another register
//   relocation removed 00400000h           the same number, an address on one side only
//   relocation added 00400000h
// None when the lines differ in anything else, in operands of two kinds, or only where
// names cannot tell the places apart.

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

// Lines1[k] beside lines2[k]; both of one length.
std::optional<std::string> ExplainChange(std::span<const ExplainSide> lines1,
                                         std::span<const ExplainSide> lines2,
                                         const AddressMap& map);

}  // namespace ferlo::aligned
