#pragma once
// One row of an A64 encoding table, written as the manual's encoding diagrams draw it: the 32
// bits from bit 31 down, fixed bits as 0 / 1 and fields as NAME:WIDTH, e.g.
//
//   "sf:1 0 0 100010 sh:1 imm12:12 Rn:5 Rd:5"      ADD (immediate)
//
// A row is an instruction, or an alias of the row below it (the preferred disassembly under a
// condition on its fields, `Guard`), with up to six operand codes (operand_codes.h).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>

#include "engine/decoder/a64/a64_decoder.h"
#include "engine/decoder/a64/operand_codes.h"

namespace ferlo::a64::detail {

struct Pattern {
    std::uint32_t mask = 0;
    std::uint32_t value = 0;
};

// Tokens are separated by blanks; a token of 0s and 1s is fixed bits, NAME:WIDTH a field.
// A diagram that does not come to 32 bits fails to compile (the throw in a constant).
constexpr Pattern ParsePattern(const char* text) {
    Pattern p;
    int bit = 32;
    for (const char* c = text; *c != '\0';) {
        if (*c == ' ') {
            ++c;
            continue;
        }
        const char* start = c;
        while (*c != '\0' && *c != ' ' && *c != ':') ++c;
        if (*c == ':') {
            int width = 0;
            for (++c; *c >= '0' && *c <= '9'; ++c) width = width * 10 + (*c - '0');
            bit -= width;
        } else {
            for (const char* b = start; b != c; ++b) {
                if (*b != '0' && *b != '1') throw "a fixed bit is 0 or 1, a field NAME:WIDTH";
                --bit;
                p.mask |= 1u << bit;
                if (*b == '1') p.value |= 1u << bit;
            }
        }
        if (bit < 0) throw "more than 32 bits";
    }
    if (bit != 0) throw "fewer than 32 bits";
    return p;
}

// Conditions under which an alias row is the preferred disassembly.
enum class Guard : std::uint8_t {
    None,
    RnIsRm,
    MovSp,        // add #0 with Rd or Rn 31
    OrrMovImm,    // orr #imm from the zero register, not a movz / movn value
    MovzMov,      // movz: not #0 with a shift
    MovnMov,      // movn: the value is no movz value
    ExtendByte,   // sbfm / ubfm #0, #7: sxtb / uxtb (uxtb: 32-bit only)
    ExtendHalf,   // #0, #15
    ExtendWord,   // sbfm x #0, #31: sxtw
    ShiftLeft,    // ubfm: imms + 1 == immr, imms not the top bit
    ShiftRight,   // imms is the top bit: lsr / asr
    Insert,       // immr > imms: sbfiz / ubfiz / bfi
    InsertZero,   // bfm from the zero register, immr > imms or immr 0: bfc
    CondSet,      // csinc / csinv from the zero registers, cond not al / nv: cset / csetm
    CondSame,     // Rn == Rm, Rn not 31, cond not al / nv: cinc / cinv
    CondSameAny,  // Rn == Rm, cond not al / nv: cneg
    SysAlias,     // sys: an at / dc / ic / tlbi operation of the name table
    Imm16IsZero,  // dcps1 #0
};

struct Encoding {
    Pattern pattern;
    const char* mnemonic;
    Op ops[kMaxOperands];
    Guard guard = Guard::None;
    Flow flow = Flow::Next;
    Kind kind = Kind::Base;

    constexpr Encoding(const char* diagram, const char* name, std::initializer_list<Op> operands,
                       Guard g = Guard::None, Flow f = Flow::Next, Kind k = Kind::Base)
        : pattern(ParsePattern(diagram)), mnemonic(name), ops{}, guard(g), flow(f), kind(k) {
        std::size_t i = 0;
        for (const Op op : operands) ops[i++] = op;
    }
};

// A table of rows in the order they are tried: aliases before the rows they stand for.
struct Table {
    const Encoding* rows;
    std::size_t count;
};

// The tables, one per file, each named by its part of the manual's decode tree.
Table BranchesSystemTable();
Table DataImmediateTable();
Table DataRegisterTable();
Table LoadStoreTable();
Table SimdLoadStoreTable();
Table FpTable();
Table SimdTable();
Table SveSmeTable();

}  // namespace ferlo::a64::detail
