#pragma once
// The rules a VEX or EVEX instruction's fields must keep beyond its map cell: the W and vector
// length the cell allows, vvvv unused as 1111, masking, broadcast and rounding as the
// instruction takes them, and the registers that gathers must keep apart.

#include "engine/decoder/instruction.h"

namespace ferlo::decoder {

// After the cell is found and the ModRM byte read: whether the fields encode the instruction.
bool VectorRulesHold(const Instruction& ins);

// After the memory operand is read: whether its form is one the instruction takes (a vector
// index needs a SIB byte and a 32- or 64-bit address).
bool VectorAddressHolds(const Instruction& ins);

// Bytes of one element that EVEX.b broadcasts, 0 when the instruction broadcasts none.
unsigned BroadcastBytes(const Instruction& ins);

// Bytes one element scales an 8-bit displacement by where that is not the memory operand's
// size (expand, compress), else 0.
unsigned ElementDispBytes(const Instruction& ins);

}  // namespace ferlo::decoder
