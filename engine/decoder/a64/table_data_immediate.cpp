// Data processing -- immediate: PC-relative addressing, add / subtract (immediate, and with
// tags), logical (immediate), move wide, bitfield and extract.

#include "engine/decoder/a64/encoding.h"

namespace ferlo::a64::detail {
namespace {

using enum Op;

// Describes immediate-form instruction words as rows of bit pattern, mnemonic and operands. A
// pattern is read from bit 31 down to bit 0: bare digits must match, and a name with a width marks
// a field that the operands can draw on. Where digits cannot tell an alias from its base
// instruction, the row adds a guard. Alias rows stand above the general row that matches the same
// bits, such as cmp above subs, so a search has to go from top to bottom and keep the first
// accepted row. DataImmediateTable is the way out of this file for the array.
constexpr Encoding kRows[] = {
    // PC-rel. addressing
    {"0 immlo:2 10000 immhi:19 Rd:5", "adr", {Xd, AdrTarget}},
    {"1 immlo:2 10000 immhi:19 Rd:5", "adrp", {Xd, AdrpTarget}},
    // Add/subtract (immediate)
    {"sf:1 0 0 100010 0 000000000000 Rn:5 Rd:5", "mov", {RdSp, RnSp}, Guard::MovSp},
    {"sf:1 0 0 100010 sh:1 imm12:12 Rn:5 Rd:5", "add", {RdSp, RnSp, AddImm}},
    {"sf:1 0 1 100010 sh:1 imm12:12 Rn:5 11111", "cmn", {RnSp, AddImm}},
    {"sf:1 0 1 100010 sh:1 imm12:12 Rn:5 Rd:5", "adds", {Rd, RnSp, AddImm}},
    {"sf:1 1 0 100010 sh:1 imm12:12 Rn:5 Rd:5", "sub", {RdSp, RnSp, AddImm}},
    {"sf:1 1 1 100010 sh:1 imm12:12 Rn:5 11111", "cmp", {RnSp, AddImm}},
    {"sf:1 1 1 100010 sh:1 imm12:12 Rn:5 Rd:5", "subs", {Rd, RnSp, AddImm}},
    // Add/subtract (immediate, with tags)
    {"1 0 0 100011 0 uimm6:6 op3:2 uimm4:4 Rn:5 Rd:5", "addg", {XdSp, XnSp, TagOffset, TagCount}},
    {"1 1 0 100011 0 uimm6:6 op3:2 uimm4:4 Rn:5 Rd:5", "subg", {XdSp, XnSp, TagOffset, TagCount}},
    // Logical (immediate); 32-bit forms need N = 0 (checked with the immediate)
    {"sf:1 00 100100 N:1 immr:6 imms:6 Rn:5 Rd:5", "and", {RdSp, Rn, LogImm}},
    {"sf:1 01 100100 N:1 immr:6 imms:6 11111 Rd:5", "mov", {RdSp, LogImm}, Guard::OrrMovImm},
    {"sf:1 01 100100 N:1 immr:6 imms:6 Rn:5 Rd:5", "orr", {RdSp, Rn, LogImm}},
    {"sf:1 10 100100 N:1 immr:6 imms:6 Rn:5 Rd:5", "eor", {RdSp, Rn, LogImm}},
    {"sf:1 11 100100 N:1 immr:6 imms:6 Rn:5 11111", "tst", {Rn, LogImm}},
    {"sf:1 11 100100 N:1 immr:6 imms:6 Rn:5 Rd:5", "ands", {Rd, Rn, LogImm}},
    // Move wide (immediate); 32-bit forms need hw < 2 (checked with the immediate)
    {"sf:1 00 100101 hw:2 imm16:16 Rd:5", "mov", {Rd, MovnValue}, Guard::MovnMov},
    {"sf:1 00 100101 hw:2 imm16:16 Rd:5", "movn", {Rd, MovImm}},
    {"sf:1 10 100101 hw:2 imm16:16 Rd:5", "mov", {Rd, MovzValue}, Guard::MovzMov},
    {"sf:1 10 100101 hw:2 imm16:16 Rd:5", "movz", {Rd, MovImm}},
    {"sf:1 11 100101 hw:2 imm16:16 Rd:5", "movk", {Rd, MovImm}},
    // Bitfield; N must equal sf, 32-bit forms need immr and imms < 32 (checked by the decoder)
    {"sf:1 00 100110 N:1 000000 imms:6 Rn:5 Rd:5", "sxtb", {Rd, Wn}, Guard::ExtendByte},
    {"sf:1 00 100110 N:1 000000 imms:6 Rn:5 Rd:5", "sxth", {Rd, Wn}, Guard::ExtendHalf},
    {"sf:1 00 100110 N:1 000000 imms:6 Rn:5 Rd:5", "sxtw", {Rd, Wn}, Guard::ExtendWord},
    {"sf:1 00 100110 N:1 immr:6 imms:6 Rn:5 Rd:5", "asr", {Rd, Rn, Immr}, Guard::ShiftRight},
    {"sf:1 00 100110 N:1 immr:6 imms:6 Rn:5 Rd:5",
     "sbfiz",
     {Rd, Rn, InsertLsb, InsertWidth},
     Guard::Insert},
    {"sf:1 00 100110 N:1 immr:6 imms:6 Rn:5 Rd:5", "sbfx", {Rd, Rn, Immr, ExtractWidth}},
    {"sf:1 01 100110 N:1 immr:6 imms:6 11111 Rd:5",
     "bfc",
     {Rd, InsertLsb, InsertWidth},
     Guard::InsertZero},
    {"sf:1 01 100110 N:1 immr:6 imms:6 Rn:5 Rd:5",
     "bfi",
     {Rd, Rn, InsertLsb, InsertWidth},
     Guard::Insert},
    {"sf:1 01 100110 N:1 immr:6 imms:6 Rn:5 Rd:5", "bfxil", {Rd, Rn, Immr, ExtractWidth}},
    {"0 10 100110 0 000000 imms:6 Rn:5 Rd:5", "uxtb", {Wd, Wn}, Guard::ExtendByte},
    {"0 10 100110 0 000000 imms:6 Rn:5 Rd:5", "uxth", {Wd, Wn}, Guard::ExtendHalf},
    {"sf:1 10 100110 N:1 immr:6 imms:6 Rn:5 Rd:5",
     "lsl",
     {Rd, Rn, ShiftLeftAmount},
     Guard::ShiftLeft},
    {"sf:1 10 100110 N:1 immr:6 imms:6 Rn:5 Rd:5", "lsr", {Rd, Rn, Immr}, Guard::ShiftRight},
    {"sf:1 10 100110 N:1 immr:6 imms:6 Rn:5 Rd:5",
     "ubfiz",
     {Rd, Rn, InsertLsb, InsertWidth},
     Guard::Insert},
    {"sf:1 10 100110 N:1 immr:6 imms:6 Rn:5 Rd:5", "ubfx", {Rd, Rn, Immr, ExtractWidth}},
    // Extract; N must equal sf, 32-bit forms need imms < 32
    {"sf:1 00 100111 N:1 0 Rm:5 imms:6 Rn:5 Rd:5", "ror", {Rd, Rn, ExtrLsb}, Guard::RnIsRm},
    {"sf:1 00 100111 N:1 0 Rm:5 imms:6 Rn:5 Rd:5", "extr", {Rd, Rn, Rm, ExtrLsb}},
};

}  // namespace

// Keep the order of the rows when adding to them, because several aliases can be true of one word.
// With sf = 1, N = 1, immr = 60 and imms = 59, a word is a left shift by 64 - 60 = 4, but it also
// fits the ubfiz row as an insert at bit 4 of width 60, and the ubfx pattern below that. Only the
// place of lsl above both gives the preferred name. In the same way bfc must stay above bfi, whose
// pattern leaves Rn open and so also covers Rn = 31.
Table DataImmediateTable() {
    // The count is taken from the array type, so a new row needs no second edit. The array has
    // static storage, which keeps a pointer to it valid after the return.
    return {kRows, std::size(kRows)};
}

}  // namespace ferlo::a64::detail
