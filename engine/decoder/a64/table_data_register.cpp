// Data processing -- register: two- and one-source, logical and add / subtract (shifted and
// extended register), with carry, flag manipulation, conditional compare and select, and the
// three-source multiplies.

#include "engine/decoder/a64/encoding.h"

namespace ferlo::a64::detail {
namespace {

using enum Op;

// Describes register-form data processing words as rows of bit pattern, mnemonic and operands,
// handed out by DataRegisterTable. Most aliases here are told apart by fixed digits alone: 11111
// in a register field means the zero register or a discarded result, so subs becomes cmp and madd
// becomes mul. Only the conditional select aliases need guards, since they depend on how fields
// relate to each other or on the condition. Each such narrow row stands above the general one it
// overlaps, and a search must keep that order. Where sf is written as a digit instead of a field,
// the operands name a fixed width.
constexpr Encoding kRows[] = {
    // Data-processing (2 source)
    {"sf:1 0 0 11010110 Rm:5 000010 Rn:5 Rd:5", "udiv", {Rd, Rn, Rm}},
    {"sf:1 0 0 11010110 Rm:5 000011 Rn:5 Rd:5", "sdiv", {Rd, Rn, Rm}},
    {"sf:1 0 0 11010110 Rm:5 001000 Rn:5 Rd:5", "lsl", {Rd, Rn, Rm}},
    {"sf:1 0 0 11010110 Rm:5 001001 Rn:5 Rd:5", "lsr", {Rd, Rn, Rm}},
    {"sf:1 0 0 11010110 Rm:5 001010 Rn:5 Rd:5", "asr", {Rd, Rn, Rm}},
    {"sf:1 0 0 11010110 Rm:5 001011 Rn:5 Rd:5", "ror", {Rd, Rn, Rm}},
    {"0 0 0 11010110 Rm:5 010000 Rn:5 Rd:5", "crc32b", {Wd, Wn, Wm}},
    {"0 0 0 11010110 Rm:5 010001 Rn:5 Rd:5", "crc32h", {Wd, Wn, Wm}},
    {"0 0 0 11010110 Rm:5 010010 Rn:5 Rd:5", "crc32w", {Wd, Wn, Wm}},
    {"1 0 0 11010110 Rm:5 010011 Rn:5 Rd:5", "crc32x", {Wd, Wn, Xm}},
    {"0 0 0 11010110 Rm:5 010100 Rn:5 Rd:5", "crc32cb", {Wd, Wn, Wm}},
    {"0 0 0 11010110 Rm:5 010101 Rn:5 Rd:5", "crc32ch", {Wd, Wn, Wm}},
    {"0 0 0 11010110 Rm:5 010110 Rn:5 Rd:5", "crc32cw", {Wd, Wn, Wm}},
    {"1 0 0 11010110 Rm:5 010111 Rn:5 Rd:5", "crc32cx", {Wd, Wn, Xm}},
    {"1 0 0 11010110 Rm:5 001100 Rn:5 Rd:5", "pacga", {Xd, Xn, XmSp}},
    {"1 0 0 11010110 Rm:5 000000 Rn:5 Rd:5", "subp", {Xd, XnSp, XmSp}},
    {"1 0 0 11010110 11111 000100 Rn:5 Rd:5", "irg", {XdSp, XnSp}},
    {"1 0 0 11010110 Rm:5 000100 Rn:5 Rd:5", "irg", {XdSp, XnSp, Xm}},
    {"1 0 0 11010110 Rm:5 000101 Rn:5 Rd:5", "gmi", {Xd, XnSp, Xm}},
    {"1 0 1 11010110 Rm:5 000000 Rn:5 11111", "cmpp", {XnSp, XmSp}},
    {"1 0 1 11010110 Rm:5 000000 Rn:5 Rd:5", "subps", {Xd, XnSp, XmSp}},
    // Data-processing (1 source)
    {"sf:1 1 0 11010110 00000 000000 Rn:5 Rd:5", "rbit", {Rd, Rn}},
    {"sf:1 1 0 11010110 00000 000001 Rn:5 Rd:5", "rev16", {Rd, Rn}},
    {"0 1 0 11010110 00000 000010 Rn:5 Rd:5", "rev", {Wd, Wn}},
    {"1 1 0 11010110 00000 000010 Rn:5 Rd:5", "rev32", {Xd, Xn}},
    {"1 1 0 11010110 00000 000011 Rn:5 Rd:5", "rev", {Xd, Xn}},
    {"sf:1 1 0 11010110 00000 000100 Rn:5 Rd:5", "clz", {Rd, Rn}},
    {"sf:1 1 0 11010110 00000 000101 Rn:5 Rd:5", "cls", {Rd, Rn}},
    {"1 1 0 11010110 00001 000000 Rn:5 Rd:5", "pacia", {Xd, XnSp}},
    {"1 1 0 11010110 00001 000001 Rn:5 Rd:5", "pacib", {Xd, XnSp}},
    {"1 1 0 11010110 00001 000010 Rn:5 Rd:5", "pacda", {Xd, XnSp}},
    {"1 1 0 11010110 00001 000011 Rn:5 Rd:5", "pacdb", {Xd, XnSp}},
    {"1 1 0 11010110 00001 000100 Rn:5 Rd:5", "autia", {Xd, XnSp}},
    {"1 1 0 11010110 00001 000101 Rn:5 Rd:5", "autib", {Xd, XnSp}},
    {"1 1 0 11010110 00001 000110 Rn:5 Rd:5", "autda", {Xd, XnSp}},
    {"1 1 0 11010110 00001 000111 Rn:5 Rd:5", "autdb", {Xd, XnSp}},
    {"1 1 0 11010110 00001 001000 11111 Rd:5", "paciza", {Xd}},
    {"1 1 0 11010110 00001 001001 11111 Rd:5", "pacizb", {Xd}},
    {"1 1 0 11010110 00001 001010 11111 Rd:5", "pacdza", {Xd}},
    {"1 1 0 11010110 00001 001011 11111 Rd:5", "pacdzb", {Xd}},
    {"1 1 0 11010110 00001 001100 11111 Rd:5", "autiza", {Xd}},
    {"1 1 0 11010110 00001 001101 11111 Rd:5", "autizb", {Xd}},
    {"1 1 0 11010110 00001 001110 11111 Rd:5", "autdza", {Xd}},
    {"1 1 0 11010110 00001 001111 11111 Rd:5", "autdzb", {Xd}},
    {"1 1 0 11010110 00001 010000 11111 Rd:5", "xpaci", {Xd}},
    {"1 1 0 11010110 00001 010001 11111 Rd:5", "xpacd", {Xd}},
    // Logical (shifted register)
    {"sf:1 00 01010 shift:2 0 Rm:5 imm6:6 Rn:5 Rd:5", "and", {Rd, Rn, RmShifted}},
    {"sf:1 00 01010 shift:2 1 Rm:5 imm6:6 Rn:5 Rd:5", "bic", {Rd, Rn, RmShifted}},
    {"sf:1 01 01010 00 0 Rm:5 000000 11111 Rd:5", "mov", {Rd, Rm}},
    {"sf:1 01 01010 shift:2 0 Rm:5 imm6:6 Rn:5 Rd:5", "orr", {Rd, Rn, RmShifted}},
    {"sf:1 01 01010 shift:2 1 Rm:5 imm6:6 11111 Rd:5", "mvn", {Rd, RmShifted}},
    {"sf:1 01 01010 shift:2 1 Rm:5 imm6:6 Rn:5 Rd:5", "orn", {Rd, Rn, RmShifted}},
    {"sf:1 10 01010 shift:2 0 Rm:5 imm6:6 Rn:5 Rd:5", "eor", {Rd, Rn, RmShifted}},
    {"sf:1 10 01010 shift:2 1 Rm:5 imm6:6 Rn:5 Rd:5", "eon", {Rd, Rn, RmShifted}},
    {"sf:1 11 01010 shift:2 0 Rm:5 imm6:6 Rn:5 11111", "tst", {Rn, RmShifted}},
    {"sf:1 11 01010 shift:2 0 Rm:5 imm6:6 Rn:5 Rd:5", "ands", {Rd, Rn, RmShifted}},
    {"sf:1 11 01010 shift:2 1 Rm:5 imm6:6 Rn:5 Rd:5", "bics", {Rd, Rn, RmShifted}},
    // Add/subtract (shifted register); shift 11 is reserved (checked with the operand)
    {"sf:1 0 0 01011 shift:2 0 Rm:5 imm6:6 Rn:5 Rd:5", "add", {Rd, Rn, RmShifted}},
    {"sf:1 0 1 01011 shift:2 0 Rm:5 imm6:6 Rn:5 11111", "cmn", {Rn, RmShifted}},
    {"sf:1 0 1 01011 shift:2 0 Rm:5 imm6:6 Rn:5 Rd:5", "adds", {Rd, Rn, RmShifted}},
    {"sf:1 1 0 01011 shift:2 0 Rm:5 imm6:6 11111 Rd:5", "neg", {Rd, RmShifted}},
    {"sf:1 1 0 01011 shift:2 0 Rm:5 imm6:6 Rn:5 Rd:5", "sub", {Rd, Rn, RmShifted}},
    {"sf:1 1 1 01011 shift:2 0 Rm:5 imm6:6 Rn:5 11111", "cmp", {Rn, RmShifted}},
    {"sf:1 1 1 01011 shift:2 0 Rm:5 imm6:6 11111 Rd:5", "negs", {Rd, RmShifted}},
    {"sf:1 1 1 01011 shift:2 0 Rm:5 imm6:6 Rn:5 Rd:5", "subs", {Rd, Rn, RmShifted}},
    // Add/subtract (extended register)
    {"sf:1 0 0 01011 00 1 Rm:5 option:3 imm3:3 Rn:5 Rd:5", "add", {RdSp, RnSp, RmExtended}},
    {"sf:1 0 1 01011 00 1 Rm:5 option:3 imm3:3 Rn:5 11111", "cmn", {RnSp, RmExtended}},
    {"sf:1 0 1 01011 00 1 Rm:5 option:3 imm3:3 Rn:5 Rd:5", "adds", {Rd, RnSp, RmExtended}},
    {"sf:1 1 0 01011 00 1 Rm:5 option:3 imm3:3 Rn:5 Rd:5", "sub", {RdSp, RnSp, RmExtended}},
    {"sf:1 1 1 01011 00 1 Rm:5 option:3 imm3:3 Rn:5 11111", "cmp", {RnSp, RmExtended}},
    {"sf:1 1 1 01011 00 1 Rm:5 option:3 imm3:3 Rn:5 Rd:5", "subs", {Rd, RnSp, RmExtended}},
    // Add/subtract (with carry)
    {"sf:1 0 0 11010000 Rm:5 000000 Rn:5 Rd:5", "adc", {Rd, Rn, Rm}},
    {"sf:1 0 1 11010000 Rm:5 000000 Rn:5 Rd:5", "adcs", {Rd, Rn, Rm}},
    {"sf:1 1 0 11010000 Rm:5 000000 11111 Rd:5", "ngc", {Rd, Rm}},
    {"sf:1 1 0 11010000 Rm:5 000000 Rn:5 Rd:5", "sbc", {Rd, Rn, Rm}},
    {"sf:1 1 1 11010000 Rm:5 000000 11111 Rd:5", "ngcs", {Rd, Rm}},
    {"sf:1 1 1 11010000 Rm:5 000000 Rn:5 Rd:5", "sbcs", {Rd, Rn, Rm}},
    // Rotate right into flags, evaluate into flags
    {"1 0 1 11010000 imm6:6 00001 Rn:5 0 mask:4", "rmif", {Xn, RmifShift, RmifMask}},
    {"0 0 1 11010000 000000 0 0010 Rn:5 0 1101", "setf8", {Wn}},
    {"0 0 1 11010000 000000 1 0010 Rn:5 0 1101", "setf16", {Wn}},
    // Conditional compare (register, immediate)
    {"sf:1 0 1 11010010 Rm:5 cond:4 0 0 Rn:5 0 nzcv:4", "ccmn", {Rn, Rm, Nzcv, Cond}},
    {"sf:1 0 1 11010010 imm5:5 cond:4 1 0 Rn:5 0 nzcv:4", "ccmn", {Rn, CcmpImm, Nzcv, Cond}},
    {"sf:1 1 1 11010010 Rm:5 cond:4 0 0 Rn:5 0 nzcv:4", "ccmp", {Rn, Rm, Nzcv, Cond}},
    {"sf:1 1 1 11010010 imm5:5 cond:4 1 0 Rn:5 0 nzcv:4", "ccmp", {Rn, CcmpImm, Nzcv, Cond}},
    // Conditional select
    {"sf:1 0 0 11010100 Rm:5 cond:4 00 Rn:5 Rd:5", "csel", {Rd, Rn, Rm, Cond}},
    {"sf:1 0 0 11010100 11111 cond:4 01 11111 Rd:5", "cset", {Rd, InvCond}, Guard::CondSet},
    {"sf:1 0 0 11010100 Rm:5 cond:4 01 Rn:5 Rd:5", "cinc", {Rd, Rn, InvCond}, Guard::CondSame},
    {"sf:1 0 0 11010100 Rm:5 cond:4 01 Rn:5 Rd:5", "csinc", {Rd, Rn, Rm, Cond}},
    {"sf:1 1 0 11010100 11111 cond:4 00 11111 Rd:5", "csetm", {Rd, InvCond}, Guard::CondSet},
    {"sf:1 1 0 11010100 Rm:5 cond:4 00 Rn:5 Rd:5", "cinv", {Rd, Rn, InvCond}, Guard::CondSame},
    {"sf:1 1 0 11010100 Rm:5 cond:4 00 Rn:5 Rd:5", "csinv", {Rd, Rn, Rm, Cond}},
    {"sf:1 1 0 11010100 Rm:5 cond:4 01 Rn:5 Rd:5", "cneg", {Rd, Rn, InvCond}, Guard::CondSameAny},
    {"sf:1 1 0 11010100 Rm:5 cond:4 01 Rn:5 Rd:5", "csneg", {Rd, Rn, Rm, Cond}},
    // Data-processing (3 source)
    {"sf:1 00 11011 000 Rm:5 0 11111 Rn:5 Rd:5", "mul", {Rd, Rn, Rm}},
    {"sf:1 00 11011 000 Rm:5 0 Ra:5 Rn:5 Rd:5", "madd", {Rd, Rn, Rm, Ra}},
    {"sf:1 00 11011 000 Rm:5 1 11111 Rn:5 Rd:5", "mneg", {Rd, Rn, Rm}},
    {"sf:1 00 11011 000 Rm:5 1 Ra:5 Rn:5 Rd:5", "msub", {Rd, Rn, Rm, Ra}},
    {"1 00 11011 001 Rm:5 0 11111 Rn:5 Rd:5", "smull", {Xd, Wn, Wm}},
    {"1 00 11011 001 Rm:5 0 Ra:5 Rn:5 Rd:5", "smaddl", {Xd, Wn, Wm, Xa}},
    {"1 00 11011 001 Rm:5 1 11111 Rn:5 Rd:5", "smnegl", {Xd, Wn, Wm}},
    {"1 00 11011 001 Rm:5 1 Ra:5 Rn:5 Rd:5", "smsubl", {Xd, Wn, Wm, Xa}},
    {"1 00 11011 010 Rm:5 0 Ra:5 Rn:5 Rd:5", "smulh", {Xd, Xn, Xm}},
    {"1 00 11011 101 Rm:5 0 11111 Rn:5 Rd:5", "umull", {Xd, Wn, Wm}},
    {"1 00 11011 101 Rm:5 0 Ra:5 Rn:5 Rd:5", "umaddl", {Xd, Wn, Wm, Xa}},
    {"1 00 11011 101 Rm:5 1 11111 Rn:5 Rd:5", "umnegl", {Xd, Wn, Wm}},
    {"1 00 11011 101 Rm:5 1 Ra:5 Rn:5 Rd:5", "umsubl", {Xd, Wn, Wm, Xa}},
    {"1 00 11011 110 Rm:5 0 Ra:5 Rn:5 Rd:5", "umulh", {Xd, Xn, Xm}},
};

}  // namespace

// The order also decides between two aliases of one instruction. A subs (shifted register) word
// with both Rn and Rd equal to 31 matches the cmp row and the negs row, and cmp has to come first
// because the result is discarded. The mov row of orr is narrow on purpose: it asks for Rn = 31,
// shift 00 and a zero amount, so orr x0, xzr, x1, lsl #3 falls through to orr and keeps its shift.
// By contrast mvn and neg carry the shifted operand themselves, so they need only Rn = 31.
Table DataRegisterTable() {
    // Some rows look alike but must not be merged. Opcode 000010 is rev in the 32-bit form and
    // rev32 in the 64-bit form, whose own rev is 000011. The extended-register adds take RnSp
    // where the shifted ones take Rn, since number 31 is the stack pointer in the first and the
    // zero register in the second. The set, increment, invert and negate aliases show the inverse
    // condition: csinc w0, wzr, wzr, eq is written cset w0, ne. The smulh and umulh rows accept
    // any Ra and leave it out of the operands.
    return {kRows, std::size(kRows)};
}

}  // namespace ferlo::a64::detail
