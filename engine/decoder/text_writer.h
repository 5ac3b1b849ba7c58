#pragma once
// The text stage: one decoded instruction into its Intel-syntax line.

#include <cstddef>

#include "engine/decoder/instruction.h"

namespace ferlo::decoder {

// Writes the text and its terminating zero; never writes more than capacity bytes.
void WriteInstructionText(const Instruction& ins, char* text, std::size_t capacity);

}  // namespace ferlo::decoder
