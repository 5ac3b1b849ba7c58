// Scalar floating point: conversions to and from fixed point and integers, one-, two- and
// three-source data processing, compares, conditional compare and select, immediates.

#include "engine/decoder/a64/encoding.h"

namespace ferlo::a64::detail {
namespace {

using enum Op;
using enum Shape;

// Describes scalar floating-point words as rows of bit pattern, mnemonic and operands, handed out
// by FpTable. The argument of Vd, Vn, Vm or Va says where that register's size comes from: the
// ftype, sf or sz field, or a fixed shape when the encoding allows just one. One row can thus
// serve several precisions, and a conversion row can mix a general register sized by sf with a
// floating-point one sized by ftype. No row has a guard and no two rows match the same word, so
// here, unlike in the two integer tables, the order is only for reading.
constexpr Encoding kRows[] = {
    // Conversion between floating-point and fixed-point
    {"sf:1 0 0 11110 ftype:2 0 00 010 scale:6 Rn:5 Rd:5", "scvtf", {Vd(Ftype), Vn(GpSf), FBits}},
    {"sf:1 0 0 11110 ftype:2 0 00 011 scale:6 Rn:5 Rd:5", "ucvtf", {Vd(Ftype), Vn(GpSf), FBits}},
    {"sf:1 0 0 11110 ftype:2 0 11 000 scale:6 Rn:5 Rd:5", "fcvtzs", {Vd(GpSf), Vn(Ftype), FBits}},
    {"sf:1 0 0 11110 ftype:2 0 11 001 scale:6 Rn:5 Rd:5", "fcvtzu", {Vd(GpSf), Vn(Ftype), FBits}},
    // Conversion between floating-point and integer
    {"sf:1 0 0 11110 ftype:2 1 00 000 000000 Rn:5 Rd:5", "fcvtns", {Vd(GpSf), Vn(Ftype)}},
    {"sf:1 0 0 11110 ftype:2 1 00 001 000000 Rn:5 Rd:5", "fcvtnu", {Vd(GpSf), Vn(Ftype)}},
    {"sf:1 0 0 11110 ftype:2 1 00 010 000000 Rn:5 Rd:5", "scvtf", {Vd(Ftype), Vn(GpSf)}},
    {"sf:1 0 0 11110 ftype:2 1 00 011 000000 Rn:5 Rd:5", "ucvtf", {Vd(Ftype), Vn(GpSf)}},
    {"sf:1 0 0 11110 ftype:2 1 00 100 000000 Rn:5 Rd:5", "fcvtas", {Vd(GpSf), Vn(Ftype)}},
    {"sf:1 0 0 11110 ftype:2 1 00 101 000000 Rn:5 Rd:5", "fcvtau", {Vd(GpSf), Vn(Ftype)}},
    {"sf:1 0 0 11110 ftype:2 1 01 000 000000 Rn:5 Rd:5", "fcvtps", {Vd(GpSf), Vn(Ftype)}},
    {"sf:1 0 0 11110 ftype:2 1 01 001 000000 Rn:5 Rd:5", "fcvtpu", {Vd(GpSf), Vn(Ftype)}},
    {"sf:1 0 0 11110 ftype:2 1 10 000 000000 Rn:5 Rd:5", "fcvtms", {Vd(GpSf), Vn(Ftype)}},
    {"sf:1 0 0 11110 ftype:2 1 10 001 000000 Rn:5 Rd:5", "fcvtmu", {Vd(GpSf), Vn(Ftype)}},
    {"sf:1 0 0 11110 ftype:2 1 11 000 000000 Rn:5 Rd:5", "fcvtzs", {Vd(GpSf), Vn(Ftype)}},
    {"sf:1 0 0 11110 ftype:2 1 11 001 000000 Rn:5 Rd:5", "fcvtzu", {Vd(GpSf), Vn(Ftype)}},
    {"0 0 0 11110 00 1 00 110 000000 Rn:5 Rd:5", "fmov", {Wd, Vn(S)}},
    {"0 0 0 11110 00 1 00 111 000000 Rn:5 Rd:5", "fmov", {Vd(S), Wn}},
    {"1 0 0 11110 01 1 00 110 000000 Rn:5 Rd:5", "fmov", {Xd, Vn(D)}},
    {"1 0 0 11110 01 1 00 111 000000 Rn:5 Rd:5", "fmov", {Vd(D), Xn}},
    {"sf:1 0 0 11110 11 1 00 110 000000 Rn:5 Rd:5", "fmov", {Vd(GpSf), Vn(H)}},
    {"sf:1 0 0 11110 11 1 00 111 000000 Rn:5 Rd:5", "fmov", {Vd(H), Vn(GpSf)}},
    {"1 0 0 11110 10 1 01 110 000000 Rn:5 Rd:5", "fmov", {Xd, Vn(ElemD1)}},
    {"1 0 0 11110 10 1 01 111 000000 Rn:5 Rd:5", "fmov", {Vd(ElemD1), Xn}},
    {"0 0 0 11110 01 1 11 110 000000 Rn:5 Rd:5", "fjcvtzs", {Wd, Vn(D)}},
    // Floating-point data-processing (1 source)
    {"0 0 0 11110 ftype:2 1 000000 10000 Rn:5 Rd:5", "fmov", {Vd(Ftype), Vn(Ftype)}},
    {"0 0 0 11110 ftype:2 1 000001 10000 Rn:5 Rd:5", "fabs", {Vd(Ftype), Vn(Ftype)}},
    {"0 0 0 11110 ftype:2 1 000010 10000 Rn:5 Rd:5", "fneg", {Vd(Ftype), Vn(Ftype)}},
    {"0 0 0 11110 ftype:2 1 000011 10000 Rn:5 Rd:5", "fsqrt", {Vd(Ftype), Vn(Ftype)}},
    {"0 0 0 11110 ftype:2 1 001000 10000 Rn:5 Rd:5", "frintn", {Vd(Ftype), Vn(Ftype)}},
    {"0 0 0 11110 ftype:2 1 001001 10000 Rn:5 Rd:5", "frintp", {Vd(Ftype), Vn(Ftype)}},
    {"0 0 0 11110 ftype:2 1 001010 10000 Rn:5 Rd:5", "frintm", {Vd(Ftype), Vn(Ftype)}},
    {"0 0 0 11110 ftype:2 1 001011 10000 Rn:5 Rd:5", "frintz", {Vd(Ftype), Vn(Ftype)}},
    {"0 0 0 11110 ftype:2 1 001100 10000 Rn:5 Rd:5", "frinta", {Vd(Ftype), Vn(Ftype)}},
    {"0 0 0 11110 ftype:2 1 001110 10000 Rn:5 Rd:5", "frintx", {Vd(Ftype), Vn(Ftype)}},
    {"0 0 0 11110 ftype:2 1 001111 10000 Rn:5 Rd:5", "frinti", {Vd(Ftype), Vn(Ftype)}},
    {"0 0 0 11110 0 sz:1 1 010000 10000 Rn:5 Rd:5", "frint32z", {Vd(Sz), Vn(Sz)}},
    {"0 0 0 11110 0 sz:1 1 010001 10000 Rn:5 Rd:5", "frint32x", {Vd(Sz), Vn(Sz)}},
    {"0 0 0 11110 0 sz:1 1 010010 10000 Rn:5 Rd:5", "frint64z", {Vd(Sz), Vn(Sz)}},
    {"0 0 0 11110 0 sz:1 1 010011 10000 Rn:5 Rd:5", "frint64x", {Vd(Sz), Vn(Sz)}},
    {"0 0 0 11110 00 1 000101 10000 Rn:5 Rd:5", "fcvt", {Vd(D), Vn(S)}},
    {"0 0 0 11110 00 1 000111 10000 Rn:5 Rd:5", "fcvt", {Vd(H), Vn(S)}},
    {"0 0 0 11110 01 1 000100 10000 Rn:5 Rd:5", "fcvt", {Vd(S), Vn(D)}},
    {"0 0 0 11110 01 1 000111 10000 Rn:5 Rd:5", "fcvt", {Vd(H), Vn(D)}},
    {"0 0 0 11110 11 1 000100 10000 Rn:5 Rd:5", "fcvt", {Vd(S), Vn(H)}},
    {"0 0 0 11110 11 1 000101 10000 Rn:5 Rd:5", "fcvt", {Vd(D), Vn(H)}},
    {"0 0 0 11110 01 1 000110 10000 Rn:5 Rd:5", "bfcvt", {Vd(H), Vn(S)}},
    // Floating-point compare
    {"0 0 0 11110 ftype:2 1 Rm:5 00 1000 Rn:5 00000", "fcmp", {Vn(Ftype), Vm(Ftype)}},
    {"0 0 0 11110 ftype:2 1 Rm:5 00 1000 Rn:5 01000", "fcmp", {Vn(Ftype), FpZero}},
    {"0 0 0 11110 ftype:2 1 Rm:5 00 1000 Rn:5 10000", "fcmpe", {Vn(Ftype), Vm(Ftype)}},
    {"0 0 0 11110 ftype:2 1 Rm:5 00 1000 Rn:5 11000", "fcmpe", {Vn(Ftype), FpZero}},
    // Floating-point immediate
    {"0 0 0 11110 ftype:2 1 imm8:8 100 00000 Rd:5", "fmov", {Vd(Ftype), FpImm}},
    // Floating-point conditional compare
    {"0 0 0 11110 ftype:2 1 Rm:5 cond:4 01 Rn:5 0 nzcv:4",
     "fccmp",
     {Vn(Ftype), Vm(Ftype), Nzcv, Cond}},
    {"0 0 0 11110 ftype:2 1 Rm:5 cond:4 01 Rn:5 1 nzcv:4",
     "fccmpe",
     {Vn(Ftype), Vm(Ftype), Nzcv, Cond}},
    // Floating-point data-processing (2 source)
    {"0 0 0 11110 ftype:2 1 Rm:5 0000 10 Rn:5 Rd:5", "fmul", {Vd(Ftype), Vn(Ftype), Vm(Ftype)}},
    {"0 0 0 11110 ftype:2 1 Rm:5 0001 10 Rn:5 Rd:5", "fdiv", {Vd(Ftype), Vn(Ftype), Vm(Ftype)}},
    {"0 0 0 11110 ftype:2 1 Rm:5 0010 10 Rn:5 Rd:5", "fadd", {Vd(Ftype), Vn(Ftype), Vm(Ftype)}},
    {"0 0 0 11110 ftype:2 1 Rm:5 0011 10 Rn:5 Rd:5", "fsub", {Vd(Ftype), Vn(Ftype), Vm(Ftype)}},
    {"0 0 0 11110 ftype:2 1 Rm:5 0100 10 Rn:5 Rd:5", "fmax", {Vd(Ftype), Vn(Ftype), Vm(Ftype)}},
    {"0 0 0 11110 ftype:2 1 Rm:5 0101 10 Rn:5 Rd:5", "fmin", {Vd(Ftype), Vn(Ftype), Vm(Ftype)}},
    {"0 0 0 11110 ftype:2 1 Rm:5 0110 10 Rn:5 Rd:5", "fmaxnm", {Vd(Ftype), Vn(Ftype), Vm(Ftype)}},
    {"0 0 0 11110 ftype:2 1 Rm:5 0111 10 Rn:5 Rd:5", "fminnm", {Vd(Ftype), Vn(Ftype), Vm(Ftype)}},
    {"0 0 0 11110 ftype:2 1 Rm:5 1000 10 Rn:5 Rd:5", "fnmul", {Vd(Ftype), Vn(Ftype), Vm(Ftype)}},
    // Floating-point conditional select
    {"0 0 0 11110 ftype:2 1 Rm:5 cond:4 11 Rn:5 Rd:5",
     "fcsel",
     {Vd(Ftype), Vn(Ftype), Vm(Ftype), Cond}},
    // Floating-point data-processing (3 source)
    {"0 0 0 11111 ftype:2 0 Rm:5 0 Ra:5 Rn:5 Rd:5",
     "fmadd",
     {Vd(Ftype), Vn(Ftype), Vm(Ftype), Va(Ftype)}},
    {"0 0 0 11111 ftype:2 0 Rm:5 1 Ra:5 Rn:5 Rd:5",
     "fmsub",
     {Vd(Ftype), Vn(Ftype), Vm(Ftype), Va(Ftype)}},
    {"0 0 0 11111 ftype:2 1 Rm:5 0 Ra:5 Rn:5 Rd:5",
     "fnmadd",
     {Vd(Ftype), Vn(Ftype), Vm(Ftype), Va(Ftype)}},
    {"0 0 0 11111 ftype:2 1 Rm:5 1 Ra:5 Rn:5 Rd:5",
     "fnmsub",
     {Vd(Ftype), Vn(Ftype), Vm(Ftype), Va(Ftype)}},
};

}  // namespace

// The conversion rows follow a scheme that helps to check an edit. In the float-to-integer rows
// the two digits after the fixed 1 select the rounding: 00 nearest, 01 towards plus infinity, 10
// towards minus infinity, 11 towards zero; the fcvta pair uses 00 with its own opcodes. The last
// opcode digit is 0 for signed and 1 for unsigned. The fixed-point rows have 0 in place of that
// fixed 1 and give the scale field to FBits, the number of fraction bits, which the architecture
// defines as 64 - scale: a scale of 60 means 4.
Table FpTable() {
    // In the fcvt rows ftype names the source and the last two opcode digits the destination, with
    // 00 for S, 01 for D and 11 for H, so ftype 01 with 000100 converts D to S. The bfcvt row
    // breaks this scheme: it has ftype 01 but reads an S register, hence its fixed shapes. The
    // fmov rows between register files fix ftype so that both sides have equal width, except for
    // H, which pairs with either general size, and ElemD1, the upper half of a vector register. A
    // pattern with ftype:2 also matches 10, which names no scalar precision.
    return {kRows, std::size(kRows)};
}

}  // namespace ferlo::a64::detail
