#pragma once
// Operand codes: where an operand's bits lie and what they name, in the manual's field names.
// Register fields: d 4:0, n 9:5, m 20:16, a 14:10 (also t2), t 4:0, s 20:16.
// "Sf" codes take W or X from bit 31; "Sp" codes read 31 as the stack pointer.

#include <cstdint>

namespace ferlo::a64::detail {

enum class Op : std::uint16_t {
    None,
    // General-purpose registers.
    Rd,
    Rn,
    Rm,
    Ra,
    RdSp,
    RnSp,  // W / X by sf
    Wd,
    Wn,
    Wm,
    Wt,
    Wt2,
    Ws,
    Xd,
    Xn,
    Xm,
    Xa,
    Xt,
    Xt2,
    Xs,
    XdSp,
    XnSp,
    XmSp,
    XtSp,
    Ws1,
    Wt1,
    Xs1,
    Xt1,      // casp: the register after Rs / Rt
    XtEight,  // ld64b: the first of x0..x7 .. x22..x29 (even)
    RtB5,     // tbz: W, or X when b5 is set
    // Shifted, extended and conditional operands.
    RmShifted,   // Rm, shift 23:22 #imm6 (lsl #0 not written)
    RmExtended,  // Rm (W, or X for uxtx / sxtx), option 15:13 #imm3
    Cond,        // 15:12
    InvCond,     // 15:12 inverted (cset, cinc, ...)
    // Immediates.
    AddImm,     // imm12, lsl #12 when sh
    LogImm,     // N:immr:imms, decoded for the width of sf
    MovImm,     // imm16, lsl #(hw * 16) when hw is not 0
    MovzValue,  // imm16 << hw * 16
    MovnValue,  // its inverse, for the width of sf
    Immr,
    ShiftLeftAmount,  // lsl: width - 1 - imms
    InsertLsb,        // sbfiz, ubfiz, bfi, bfc: (width - immr) mod width
    InsertWidth,      // imms + 1
    ExtractWidth,     // sbfx, ubfx, bfxil: imms - immr + 1
    ExtrLsb,          // extr, ror: imms (15:10)
    Imm16,            // 20:5: svc, brk, hlt, udf
    HintImm,          // CRm:op2
    CrmImm,           // #CRm
    BarrierOption,    // CRm as a name (sy, ish, ...) or #CRm
    BarrierNxs,       // dsb nXS: CRm 11:10 as synXS, ishXS, nshXS, oshXS
    TestBit,          // tbz: b5:b40
    Nzcv,             // 3:0
    CcmpImm,          // 20:16
    RmifShift,        // 20:15
    RmifMask,         // 3:0
    TagOffset,        // addg: uimm6 << 4 (21:16)
    TagCount,         // uimm4 (13:10)
    Udf16,            // 15:0
    // PC-relative targets.
    Branch26,
    Branch19,
    Branch14,
    AdrTarget,
    AdrpTarget,
    // System instructions.
    SysReg,       // op0:op1:CRn:CRm:op2 (20:5): a register name, or S<op0>_<op1>_C<n>_C<m>_<op2>
    PstateField,  // op1:op2 of msr (immediate)
    SysOp1,
    SysCn,
    SysCm,
    SysOp2,
    SysAliasName,   // the operation a named sys performs (civac of dc civac; Guard::SysAlias)
    SysAliasXt,     // Xt of a named sys operation that takes one
    SysXtOptional,  // Xt of sys, left out when 31
    // Loads and stores.
    MemBase,      // [Xn|SP]
    MemU12,       // [Xn|SP, #imm12 * access size]
    MemS9,        // [Xn|SP, #simm9]
    MemS9Pre,     // [Xn|SP, #simm9]!
    MemS9Post,    // [Xn|SP], #simm9
    MemRegister,  // [Xn|SP, Rm, extend #S * log2(access size)]
    MemPair,      // [Xn|SP, #simm7 * access size], and the pre- and post-indexed forms
    MemPairPre,
    MemPairPost,
    MemPac,           // ldraa: [Xn|SP, #simm10 * 8], ! when W (bit 11)
    MemTag,           // stg: [Xn|SP, #simm9 * 16] (24:22 picks post, offset, pre)
    MopsDestination,  // [Xd]!
    MopsSource,       // [Xs]!
    MopsCount,        // Xn!
    PrfOp,            // 4:0: pldl1keep, ... or #imm5
    LiteralTarget,    // imm19 * 4
    // FP and SIMD registers: scalar views (t 4:0, t2 14:10).
    Bt,
    Ht,
    St,
    Dt,
    Qt,
    St2,
    Dt2,
    Qt2,
    Word,  // sve / sme: the word as one immediate
    // FP and SIMD immediates.
    FBits,       // fixed-point conversions (FP): 64 - scale (15:10)
    ShiftRight,  // shift by immediate: 2 * element size - immh:immb
    ShiftLeft,   // immh:immb - element size
    ShiftLong,   // shll: #8, #16, #32 by size
    ExtIndex,    // ext: #imm4 (below 8 with Q = 0)
    Rotate,      // fcmla: rot (12:11) * 90
    RotateLane,  // fcmla by element: rot (14:13) * 90
    RotateAdd,   // fcadd: 90 or 270 by bit 12
    FpImm,       // fmov (scalar): imm8 (20:13)
    FpZero,      // #0.0
    IntZero,     // #0
    Xar,         // xar: imm6 (15:10)
    ModImm,      // movi, mvni, orr, bic (vector): a:b:c:d:e:f:g:h by cmode, with its shift
    ModImmFp,    // fmov (vector, immediate): the constant of a:b:c:d:e:f:g:h
    ModImmMask,  // movi (64-bit): each bit of a:b:c:d:e:f:g:h a byte of ones
    // Registers of the FP and SIMD instructions: Reg(field, shape) and List(count, shape).
};

// Where a register number lies.
enum class Field : std::uint8_t { D, N, M, A };

// What a register field names: a scalar view, a vector arrangement, one element, or a general
// register, and from which bits the size comes.
enum class Shape : std::uint8_t {
    H,
    S,
    D,
    Q,           // scalar, fixed
    Size,        // scalar B, H, S, D by size (23:22)
    SizeHS,      // scalar H, S by size
    SizeWide,    // scalar one size up: H, S, D
    SizeWideHS,  // scalar S, D (size H, S)
    Sz,          // scalar S, D by sz (22)
    Ftype,       // scalar S, D, H by ftype (23:22)
    Immh,        // scalar B, H, S, D by immh's highest bit (22:19)
    ImmhWide,    // one size up (narrowing shifts' source)
    Imm5,        // scalar B, H, S, D by imm5's lowest bit (20:16)
    GpImm5,      // W, or X for a doubleword element (dup general)
    GpSf,        // W, or X by sf (31)
    V16B,
    V4H,
    V8H,
    V2S,
    V4S,
    V2D,
    V2H,           // fixed arrangements
    T,             // by size:Q, not 1d
    TNoD,          // by size:Q, size not 11
    THS,           // by size:Q, size 01 or 10
    TB,            // 8b / 16b by Q
    TH,            // 4h / 8h by Q
    TS,            // 2s / 4s by Q
    TBH,           // by size:Q, size 00 or 01
    TFp,           // 2s, 4s, 2d by sz:Q
    TWide,         // 8h, 4s, 2d by size (long and wide forms)
    TNarrow,       // by size:Q, size not 11 (their narrow side)
    TPairwise,     // 4h/8h, 2s/4s, 1d/2d by size:Q (saddlp's wide side)
    TFpWide,       // 4s, 2d by sz (fcvtl)
    TFpNarrow,     // 4h/8h, 2s/4s by sz:Q (fcvtn)
    TImmh,         // by immh:Q (shift by immediate)
    TImmhWide,     // 8h, 4s, 2d by immh
    TImmhNarrow,   // by immh:Q, one size down
    TImm5,         // dup: by imm5:Q
    TPmull,        // pmull's wide side: 8h, or 1q for size 11
    TPmullNarrow,  // pmull's narrow side: 8b/16b, or 1d/2d for size 11
    TAcross,       // addv's source: by size:Q, not 2s, not 1d / 2d
    TNarrowHS,     // the narrow side, size 01 or 10 only
    TH2,           // 2h / 4h by Q (fmlal's sources)
    TFpPair,       // 2s / 2d by sz (scalar pairwise FP)
    ImmhFp,        // scalar H, S, D by immh (fixed-point conversions; not 0001)
    TImmhFp,       // 4h/8h, 2s/4s, 2d by immh:Q (fixed-point conversions)
    TFcma,         // 4h/8h, 2s/4s, 2d by size:Q (fcmla, fcadd)
    TFcmaLane,     // 4h/8h by Q, or 4s (fcmla by element)
    ElemFcma,      // fcmla's element: h[H:L] or s[H] with a 5-bit Rm
    ElemImm5,      // Vn.T[index] by imm5 (dup, umov, smov, ins)
    ElemImm4,      // ins (element)'s source: size by imm5, index by imm4
    ElemSize,      // by element: H[H:L:M] (Rm 19:16) or S[H:L] by size
    ElemFp,        // FP by element: H[H:L:M], S[H:L] or D[H] by size / sz
    ElemFpH,       // h[H:L:M] with Rm 19:16 (fmlal, bfmlal)
    Elem4B,        // 4b[H:L] (dot products)
    Elem2H,        // 2h[H:L] (bfdot)
    ElemSm3,       // s[imm2] (13:12)
    ElemD1,        // d[1] (fmov to / from the top half)
    ListT,         // {Vt.T, ...} by size:Q (multiple structures), 1d allowed
    ListTNoD,      // the same without 1d (ld2 - ld4)
    ListB,         // {Vn.16b, ...} (tbl, tbx): count len + 1 (14:13)
    ListLane,      // {Vt.B, ...}[index] (single structure)
    ListRep,       // {Vt.T, ...} (ld1r - ld4r): by size:Q
    MemPost,       // [Xn|SP], Xm or #(the bytes moved) when Rm is 31
};

constexpr Op Reg(Field field, Shape shape) {
    return static_cast<Op>(0x8000u | static_cast<unsigned>(field) << 8 |
                           static_cast<unsigned>(shape));
}
constexpr Op Vd(Shape shape) {
    return Reg(Field::D, shape);
}
constexpr Op Vn(Shape shape) {
    return Reg(Field::N, shape);
}
constexpr Op Vm(Shape shape) {
    return Reg(Field::M, shape);
}
constexpr Op Va(Shape shape) {
    return Reg(Field::A, shape);
}

// A list of count registers from the field's register (Rt, or Rn for tbl); MemPost takes
// the count of its list.
constexpr Op List(unsigned count, Shape shape, Field field = Field::D) {
    return static_cast<Op>(0x8000u | (count - 1) << 12 | static_cast<unsigned>(field) << 8 |
                           static_cast<unsigned>(shape));
}

}  // namespace ferlo::a64::detail
