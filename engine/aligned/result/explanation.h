#pragma once
// The words for a changed code hunk whose lines, side by side, differ only in operands of one
// kind: the kind, then each distinct change (at most three, then how many more):
//   call target helper_a → helper_b        a call goes elsewhere
//   jump target sub_401000+1Ch → ...       a jump goes elsewhere
//   tail call helper_a → helper_b          a jump to a function's start goes to another one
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
//   vector length xmm → ymm                the same vector instruction over longer registers
// None when the lines differ in anything else, in operands of two kinds, or only where
// names cannot tell the places apart. The same comparison gives every operand change, of
// any kinds, and the class of change a function's hunks add up to.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/aligned/align/address_map.h"
#include "engine/aligned/listing/line_value.h"
#include "engine/aligned/result/aligned_result.h"
#include "engine/aligned/result/place_names.h"

namespace ferlo::aligned {

struct ExplainSide {
    std::string_view text;  // the decoder's text, without the address
    const AddressSpace* space = nullptr;
    const PlaceNames* names = nullptr;
    std::span<const Slot> slots;  // the line's address operands: which numbers are addresses
};

// How lines1[k] beside lines2[k] differ.
struct LinesDifference {
    // Each distinct operand change, in order; none when the lines differ in anything but
    // operands (their count, a mnemonic, an operand's size or kind).
    std::optional<std::vector<OperandChange>> operands;
    // Logic when the operands say nothing, else the first class of any change (ChangeClass's
    // order); a register of another width, or the stack pointer for another register, is
    // logic: registers and offsets only keeps each line's loose value.
    ChangeClass change = ChangeClass::Logic;
};

LinesDifference CompareLines(std::span<const ExplainSide> lines1,
                             std::span<const ExplainSide> lines2, const AddressMap& map);

// The words of `operands` when they are of one kind, all named; none otherwise.
std::optional<std::string> ExplanationText(std::span<const OperandChange> operands);

// ExplanationText of CompareLines' operands.
std::optional<std::string> ExplainChange(std::span<const ExplainSide> lines1,
                                         std::span<const ExplainSide> lines2,
                                         const AddressMap& map);

}  // namespace ferlo::aligned
