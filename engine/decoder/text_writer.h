#pragma once
// The text stage: one decoded instruction into its Intel-syntax line.

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/decoder/decoder.h"
#include "engine/decoder/instruction.h"
#include "engine/decoder/operand_codes.h"

namespace ferlo::decoder {

// Writes the text and its terminating zero; never writes more than capacity bytes. With
// `numbers`, also where each number stands and what it is.
void WriteInstructionText(const Instruction& ins, char* text, std::size_t capacity,
                          TextNumbers* numbers = nullptr);

// The names the text gives the general, MMX, XMM, YMM, ZMM, mask and tile registers of a class,
// in register-number order, for readers of the text that tell registers from other words;
// RegClass::B with `rex` names the REX byte registers (al..dil, r8L..r15L), without it the
// legacy ones (al..bh). Empty for the other classes.
std::vector<std::string_view> RegisterNames(RegClass reg, bool rex = false);

}  // namespace ferlo::decoder
