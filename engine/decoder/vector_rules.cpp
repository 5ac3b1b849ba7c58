#include "engine/decoder/vector_rules.h"

namespace ferlo::decoder {
namespace {

// What the operand codes of the instruction ask of the fields.
struct OperandUse {
    bool vvvv = false;        // an operand is in vvvv
    bool memoryOnly = false;  // an operand takes memory only (no lenient register form here)
    bool vsib = false;
    bool tiles = false;
    RegClass first = RegClass::None;  // the class of the first operand
};

OperandUse UseOf(const Instruction& ins) {
    OperandUse use;
    for (int i = 0; i < 4 && ins.ops[i] != Op::None; ++i) {
        const OperandInfo& info = InfoOf(ins.ops[i]);
        if (i == 0) use.first = info.reg;
        use.vvvv = use.vvvv || info.loc == Loc::Vvvv;
        use.memoryOnly = use.memoryOnly || info.loc == Loc::Mem || info.loc == Loc::Vsib;
        use.vsib = use.vsib || info.loc == Loc::Vsib;
        use.tiles = use.tiles || info.reg == RegClass::Tile;
    }
    return use;
}

bool IsVectorClass(RegClass reg) {
    return reg == RegClass::Xmm || reg == RegClass::Vec || reg == RegClass::VecHalf ||
           reg == RegClass::Ymm;
}

// Opmask and tile registers are eight: in reg, R must be clear, in vvvv the top bit (64-bit
// code); in r/m B names no other opmask register and is ignored, but must be clear for a tile.
bool EightRegistersHold(const Instruction& ins) {
    for (int i = 0; i < 4 && ins.ops[i] != Op::None; ++i) {
        const OperandInfo& info = InfoOf(ins.ops[i]);
        if (info.reg != RegClass::Mask && info.reg != RegClass::Tile) continue;
        if (info.loc == Loc::Reg && ins.RexR()) return false;
        if (info.loc == Loc::Vvvv && ins.VvvvRegister() > 7) return false;
        if (info.loc == Loc::RmReg && info.reg == RegClass::Tile && ins.RexB()) return false;
    }
    return true;
}

bool LengthAllowed(const Instruction& ins) {
    if ((ins.rules & kLengthIgnored) != 0) return true;
    unsigned allowed = ins.rules & (kL128 | kL256);
    if (allowed == 0) allowed = kL128 | kL256;
    return (allowed & (unsigned{kL128} << ins.vectorLength)) != 0;
}

// A gather's destination, index and mask are three different registers; a tile product's
// three tiles differ.
bool RegistersApart(const Instruction& ins, const OperandUse& use) {
    if (use.vsib && IsVectorClass(use.first)) {
        const unsigned dest = ins.RegField() | (ins.RexR() ? 8u : 0u);
        const unsigned index = ((ins.sib >> 3) & 7u) | (ins.RexX() ? 8u : 0u);
        const unsigned mask = ins.VvvvRegister();
        return dest != index && mask != dest && mask != index;
    }
    if (use.tiles && use.vvvv) {
        const unsigned reg = ins.RegField(), rm = ins.RmField(), v = ins.VvvvRegister() & 7u;
        return reg != rm && reg != v && rm != v;
    }
    return true;
}

}  // namespace

bool VectorRulesHold(const Instruction& ins) {
    const std::uint16_t rules = ins.rules;
    if (((rules & kW0) != 0 && ins.RexW()) || ((rules & kW1) != 0 && !ins.RexW())) return false;
    if (!LengthAllowed(ins) || !EightRegistersHold(ins)) return false;
    const OperandUse use = UseOf(ins);
    // An unused vvvv must be 1111.
    if (!use.vvvv && ins.vvvv != 0) return false;
    return !(ins.hasModrm && ins.Mod() == 3 && use.memoryOnly);
}

bool VectorAddressHolds(const Instruction& ins) {
    const OperandUse use = UseOf(ins);
    // A vector index, and the tile rows' stride, need a SIB byte.
    const bool needsSib = use.vsib || ins.ops[0] == Op::MemSib || ins.ops[1] == Op::MemSib;
    if (needsSib && !ins.hasSib) return false;
    return RegistersApart(ins, use);
}

}  // namespace ferlo::decoder
