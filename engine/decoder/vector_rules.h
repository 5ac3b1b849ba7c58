#pragma once
// The rules a VEX instruction's fields must keep beyond its map cell: the W and vector length
// the cell allows, vvvv unused as 1111, eight opmask and tile registers, and the registers
// that gathers and tile products must keep apart.

#include "engine/decoder/instruction.h"

namespace ferlo::decoder {

// After the cell is found and the ModRM byte read: whether the fields encode the instruction.
bool VectorRulesHold(const Instruction& ins);

// After the memory operand is read: whether its form is one the instruction takes (a vector
// index needs a SIB byte and a 32- or 64-bit address).
bool VectorAddressHolds(const Instruction& ins);

}  // namespace ferlo::decoder
