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
    Loc firstLoc = Loc::None;
};

OperandUse UseOf(const Instruction& ins) {
    OperandUse use;
    for (int i = 0; i < 4 && ins.ops[i] != Op::None; ++i) {
        const OperandInfo& info = InfoOf(ins.ops[i]);
        if (i == 0) {
            use.first = info.reg;
            use.firstLoc = info.loc;
        }
        use.vvvv = use.vvvv || info.loc == Loc::Vvvv;
        use.memoryOnly = use.memoryOnly || info.loc == Loc::Mem || info.loc == Loc::Vsib;
        use.vsib = use.vsib || info.loc == Loc::Vsib;
        use.tiles = use.tiles || info.reg == RegClass::Tile;
    }
    return use;
}

bool IsVectorClass(RegClass reg) {
    return reg == RegClass::Xmm || reg == RegClass::Vec || reg == RegClass::VecHalf ||
           reg == RegClass::Ymm || reg == RegClass::Zmm;
}

// Opmask and tile registers are eight: in reg, R and R' must be clear, in vvvv the top bit (64-bit
// code); in r/m B names no other opmask register and is ignored, but must be clear for a tile.
// A general register in reg has sixteen: R' must be clear.
bool RegisterBitsHold(const Instruction& ins) {
    for (int i = 0; i < 4 && ins.ops[i] != Op::None; ++i) {
        const OperandInfo& info = InfoOf(ins.ops[i]);
        const bool eight = info.reg == RegClass::Mask || info.reg == RegClass::Tile;
        if (!eight) {
            if (info.loc == Loc::Reg && ins.regHigh && !IsVectorClass(info.reg)) return false;
            continue;
        }
        if (info.loc == Loc::Reg && (ins.RexR() || ins.regHigh)) return false;
        if (info.loc == Loc::Vvvv && ins.VvvvRegister() > 7) return false;
        if (info.loc == Loc::RmReg && info.reg == RegClass::Tile && ins.RexB()) return false;
    }
    return true;
}

bool LengthAllowed(const Instruction& ins) {
    if ((ins.rules & kLengthIgnored) != 0) return true;
    unsigned allowed = ins.rules & (kL128 | kL256 | kL512);
    if (allowed == 0) allowed = ins.Evex() ? kL128 | kL256 | kL512 : kL128 | kL256;
    return (allowed & (unsigned{kL128} << ins.vectorLength)) != 0;
}

bool MaskingAllowed(const Instruction& ins, const OperandUse& use) {
    const std::uint16_t rules = ins.rules;
    if ((rules & kMaskRequired) != 0) return ins.opmask != 0 && !ins.zeroing;
    // Instructions whose result is a general register take no opmask.
    const bool gprResult = use.firstLoc != Loc::None && !IsVectorClass(use.first) &&
                           use.first != RegClass::Mask && use.firstLoc != Loc::Mem;
    if ((rules & kNoMask) != 0 || gprResult) return ins.opmask == 0 && !ins.zeroing;
    if (!ins.zeroing) return true;
    // Zeroing needs an opmask; k0 is none.
    // ... and a vector register result: not memory, not an opmask.
    const bool memoryResult =
        (use.firstLoc == Loc::Rm || use.firstLoc == Loc::Mem) && ins.Mod() != 3;
    return ins.opmask != 0 && (rules & kNoZeroing) == 0 && !memoryResult &&
           use.first != RegClass::Mask;
}

unsigned VsibIndex(const Instruction& ins) {
    return ((ins.sib >> 3) & 7u) | (ins.RexX() ? 8u : 0u) | (ins.vvvvHigh ? 16u : 0u);
}

unsigned RegNumber(const Instruction& ins) {
    return ins.RegField() | (ins.RexR() ? 8u : 0u) | (ins.regHigh ? 16u : 0u);
}

// A gather's destination, index (and VEX mask) are three different registers; a complex
// multiply's destination is none of its sources; tile instructions name different tiles.
bool RegistersApart(const Instruction& ins, const OperandUse& use) {
    if (use.vsib && use.firstLoc == Loc::Reg) {
        const unsigned dest = RegNumber(ins);
        const unsigned index = VsibIndex(ins);
        if (dest == index) return false;
        return ins.Evex() || (ins.VvvvRegister() != dest && ins.VvvvRegister() != index);
    }
    if ((ins.rules & kDestinationApart) != 0) {
        const unsigned dest = RegNumber(ins);
        const unsigned rm = ins.RmField() | (ins.RexB() ? 8u : 0u) | (ins.RexX() ? 16u : 0u);
        return dest != ins.VvvvRegister() && (ins.Mod() != 3 || dest != rm);
    }
    if (use.tiles && use.vvvv) {
        const unsigned reg = ins.RegField(), rm = ins.RmField(), v = ins.VvvvRegister() & 7u;
        return reg != rm && reg != v && rm != v;
    }
    return true;
}

}  // namespace

unsigned BroadcastBytes(const Instruction& ins) {
    const unsigned field = (ins.rules & kBroadcastField) >> 6;
    return field == 0 || (ins.rules & kElementDisp) != 0 ? 0 : 1u << field;
}

unsigned ElementDispBytes(const Instruction& ins) {
    if ((ins.rules & kElementDisp) == 0) return 0;
    return 1u << ((ins.rules & kBroadcastField) >> 6);
}

bool VectorRulesHold(const Instruction& ins) {
    const std::uint16_t rules = ins.rules;
    if (((rules & kW0) != 0 && ins.RexW()) || ((rules & kW1) != 0 && !ins.RexW())) return false;
    if (!LengthAllowed(ins) || !RegisterBitsHold(ins)) return false;
    const OperandUse use = UseOf(ins);
    // An unused vvvv (and EVEX.V', unless it extends a vector index) must be 1111.
    if (!use.vvvv && (ins.vvvv & 15u) != 0) return false;
    if (!use.vvvv && !use.vsib && ins.vvvvHigh) return false;
    const bool registerForm = ins.hasModrm && ins.Mod() == 3;
    if (registerForm && use.memoryOnly) return false;
    if (!ins.Evex()) return true;
    if (ins.evexB) {
        const std::uint16_t needed = registerForm ? kSae : kBroadcastField;
        if ((rules & needed) == 0 || (!registerForm && (rules & kElementDisp) != 0)) return false;
    }
    return MaskingAllowed(ins, use);
}

bool VectorAddressHolds(const Instruction& ins) {
    const OperandUse use = UseOf(ins);
    const bool needsSib = use.vsib || ins.ops[0] == Op::MemSib || ins.ops[1] == Op::MemSib;
    if (needsSib && (!ins.hasSib || ins.addressSize == 16)) return false;
    return RegistersApart(ins, use);
}

}  // namespace ferlo::decoder
