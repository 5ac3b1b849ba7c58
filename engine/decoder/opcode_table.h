#pragma once
// One cell of an opcode map, and the builders the map files write their rows with.
//
// A cell is an instruction, a failure, an escape to another map, or a selector that picks the
// next cell from a small table (by ModRM.reg for groups, by mod, by rm, by REX.W or REX.B, by
// mode, by operand or address size, by mandatory prefix, by instruction set). Selectors chain a
// few levels deep and their operands and marks pass down to the cells they select.
//
// The maps hold both instruction sets of decoder.h: a cell marked ext() is an instruction of the
// extended set only (no instruction in the base set), and where the base set reads the same
// bytes as another instruction a BySet selector holds both readings.
//
// The VEX maps (extended set only) are the same kind of table, one per map, one column per
// VEX.pp; the EVEX maps have a column per EVEX.W and EVEX.pp (EvexMap, vector_map.h). Their
// cells carry rules of their own (which W and vector lengths encode the instruction,
// broadcast, rounding, masking) in Entry::rules.

#include <cstdint>

#include "engine/decoder/operand_codes.h"

namespace ferlo::decoder {

enum class Kind : std::uint8_t {
    Invalid,
    Instruction,
    Escape0F,
    Escape0F38,
    Escape0F3A,
    Group,          // next[ModRM.reg]
    GroupByMod,     // next[ModRM.reg] for memory forms, next[8 + ModRM.reg] for register forms
    ByMod,          // next[0] memory form, next[1] register form
    ByRm,           // next[ModRM.rm]
    ByRexW,         // next[REX.W]
    ByRexB,         // next[REX.B]
    ByMode,         // next[0] in 32-bit code, next[1] in 64-bit code
    ByOperandSize,  // next[0..2] for 16 / 32 / 64
    ByAddressSize,  // next[0..2] for 16 / 32 / 64
    ByPrefix,       // next[column]: none, 66, F3, F2 (see PrefixColumn in decoder.cpp)
    BySet,          // next[0] in the base instruction set, next[1] in the extended set
    ByLength,       // next[0..2] for vector length 128 / 256 / 512 (VEX.L, EVEX.L'L)
};

// Marks of the manual's opcode maps, and the few that this decoder adds.
enum Mark : std::uint16_t {
    kInvalid64 = 1 << 0,        // i64: not encodable in 64-bit code
    kOnly64 = 1 << 1,           // o64: only in 64-bit code
    kDefault64 = 1 << 2,        // d64: operand size 64 in 64-bit code, 66 makes it 16
    kForce64 = 1 << 3,          // f64: operand size 64 in 64-bit code, 66 ignored
    kLock = 1 << 4,             // accepts LOCK: "lock " shown with a memory destination
    kRep = 1 << 5,              // F3 shows "rep "
    kRepne = 1 << 6,            // F2 shows "repne "
    kRegisterOnly = 1 << 7,     // the memory form fails
    kMemoryOnly = 1 << 8,       // the register form fails (no lenient register form)
    kMandatoryPrefix = 1 << 9,  // in an escape map: 66 / F3 / F2 select the cell's column
    kPclmulAlias = 1 << 10,     // the immediate 00/01/10/11 selects an alias name
    kNeedsModrm = 1 << 11,      // derived from the operands by the builders
    kExtension = 1 << 12,       // in the extended instruction set only
    kNoPrefix = 1 << 13,        // NP: fails after 66, F2 or F3
    kNoTrack = 1 << 14,         // 3E shows "notrack " in the extended set (CET)
};

// Rules of the VEX and EVEX cells.
enum VectorRule : std::uint16_t {
    kW0 = 1 << 0,  // VEX.W / EVEX.W must be 0
    kW1 = 1 << 1,  // ... must be 1
    // The vector lengths that encode the instruction; none named: 128 and 256 for VEX, all
    // three for EVEX.
    kL128 = 1 << 2,
    kL256 = 1 << 3,
    kL512 = 1 << 4,
    kLengthIgnored = 1 << 5,  // LIG: a scalar instruction, any length
    // EVEX.b on a memory operand: broadcast of one element of this size (a two-bit field).
    kBroadcast16 = 1 << 6,
    kBroadcast32 = 2 << 6,
    kBroadcast64 = 3 << 6,
    kBroadcastField = 3 << 6,
    kSae = 1 << 8,            // EVEX.b on a register form: exceptions suppressed, {sae}
    kRounding = 1 << 9,       // ... or the rounding of EVEX.L'L, {rn-sae} .. {rz-sae}
    kNoMask = 1 << 10,        // no opmask, no zeroing
    kMaskRequired = 1 << 11,  // an opmask other than k0, no zeroing (gathers, scatters)
    kNoZeroing = 1 << 12,     // merging only
    // The 8-bit displacement is scaled by one element (the broadcast field's size, or a byte
    // when it is empty), not by the memory operand: expand and compress. No broadcast.
    kElementDisp = 1 << 13,
    kDestinationApart = 1 << 14,  // the destination is none of the sources (complex FP16)
};

struct Entry {
    const char* name = nullptr;
    const Entry* next = nullptr;
    Op op[4] = {Op::None, Op::None, Op::None, Op::None};
    Kind kind = Kind::Invalid;
    std::uint16_t marks = 0;
    std::uint16_t rules = 0;      // VectorRule
    std::uint8_t nameLength = 0;  // the text writer copies the name without looking for its end

    constexpr Entry With(std::uint16_t mark) const {
        Entry e = *this;
        e.marks = static_cast<std::uint16_t>(e.marks | mark);
        return e;
    }
    constexpr Entry i64() const { return With(kInvalid64); }
    constexpr Entry o64() const { return With(kOnly64); }
    constexpr Entry d64() const { return With(kDefault64); }
    constexpr Entry f64() const { return With(kForce64); }
    constexpr Entry lock() const { return With(kLock); }
    constexpr Entry rep() const { return With(kRep); }
    constexpr Entry string() const { return With(kRep | kRepne); }
    constexpr Entry reg() const { return With(kRegisterOnly); }
    constexpr Entry mem() const { return With(kMemoryOnly); }
    constexpr Entry mp() const { return With(kMandatoryPrefix); }
    constexpr Entry ext() const { return With(kExtension); }
    constexpr Entry np() const { return With(kNoPrefix); }
    constexpr Entry notrack() const { return With(kNoTrack); }

    constexpr Entry Rule(std::uint16_t rule) const {
        Entry e = *this;
        e.rules = static_cast<std::uint16_t>(e.rules | rule);
        return e;
    }
    constexpr Entry w0() const { return Rule(kW0); }
    constexpr Entry w1() const { return Rule(kW1); }
    constexpr Entry l128() const { return Rule(kL128); }
    constexpr Entry l256() const { return Rule(kL256); }
    constexpr Entry l512() const { return Rule(kL512); }
    constexpr Entry lig() const { return Rule(kLengthIgnored); }
    constexpr Entry b16() const { return Rule(kBroadcast16); }
    constexpr Entry b32() const { return Rule(kBroadcast32); }
    constexpr Entry b64() const { return Rule(kBroadcast64); }
    constexpr Entry sae() const { return Rule(kSae); }
    constexpr Entry er() const { return Rule(kSae | kRounding); }
    constexpr Entry nomask() const { return Rule(kNoMask); }
    constexpr Entry kmask() const { return Rule(kMaskRequired); }
    constexpr Entry nz() const { return Rule(kNoZeroing); }
    constexpr Entry edisp() const { return Rule(kElementDisp); }
    constexpr Entry apart() const { return Rule(kDestinationApart); }
};

constexpr Entry Make(Kind kind, const char* name, const Entry* next, Op a, Op b, Op c,
                     Op d = Op::None) {
    Entry e;
    e.kind = kind;
    e.name = name;
    while (name != nullptr && name[e.nameLength] != '\0') ++e.nameLength;
    e.next = next;
    e.op[0] = a;
    e.op[1] = b;
    e.op[2] = c;
    e.op[3] = d;
    if (UsesModrm(a) || UsesModrm(b) || UsesModrm(c) || UsesModrm(d) || kind == Kind::Group ||
        kind == Kind::GroupByMod || kind == Kind::ByMod || kind == Kind::ByRm) {
        e.marks = kNeedsModrm;
    }
    for (Op op : {a, b, c, d}) {
        if (InfoOf(op).loc == Loc::RmReg)
            e.marks = static_cast<std::uint16_t>(e.marks | kRegisterOnly);
    }
    return e;
}

// An instruction.
constexpr Entry I(const char* name, Op a = Op::None, Op b = Op::None, Op c = Op::None,
                  Op d = Op::None) {
    return Make(Kind::Instruction, name, nullptr, a, b, c, d);
}
// A failure.
inline constexpr Entry X{};
// Selectors; operands given here pass down to the selected cells that have none.
constexpr Entry Grp(const Entry* next, Op a = Op::None, Op b = Op::None, Op c = Op::None) {
    return Make(Kind::Group, nullptr, next, a, b, c);
}
constexpr Entry GrpMod(const Entry* next, Op a = Op::None, Op b = Op::None) {
    return Make(Kind::GroupByMod, nullptr, next, a, b, Op::None);
}
constexpr Entry Sel(Kind kind, const Entry* next, Op a = Op::None, Op b = Op::None, Op c = Op::None,
                    Op d = Op::None) {
    return Make(kind, nullptr, next, a, b, c, d);
}
inline constexpr Entry Esc0F = Make(Kind::Escape0F, nullptr, nullptr, Op::None, Op::None, Op::None);
inline constexpr Entry Esc38 =
    Make(Kind::Escape0F38, nullptr, nullptr, Op::None, Op::None, Op::None);
inline constexpr Entry Esc3A =
    Make(Kind::Escape0F3A, nullptr, nullptr, Op::None, Op::None, Op::None);

// An opcode map: one table of 256 cells per mandatory-prefix column. Cells marked mp() in the
// first column are looked up in the column that the prefixes select.
struct OpcodeMap {
    const Entry* column[4];  // none, 66, F3, F2
};

extern const Entry kOneByteMap[256];
extern const OpcodeMap kMap0F;
extern const OpcodeMap kMap0F38;
extern const OpcodeMap kMap0F3A;
// VEX maps 0F, 0F 38, 0F 3A.
extern const OpcodeMap kVexMap0F;
extern const OpcodeMap kVexMap0F38;
extern const OpcodeMap kVexMap0F3A;
// EVEX maps 0F, 0F 38, 0F 3A, 5 and 6: cells by EVEX.W, EVEX.pp and opcode.
struct EvexMap {
    Entry cell[2][4][256];
};
extern const EvexMap kEvexMap0F;
extern const EvexMap kEvexMap0F38;
extern const EvexMap kEvexMap0F3A;
extern const EvexMap kEvexMap5;
extern const EvexMap kEvexMap6;

}  // namespace ferlo::decoder
