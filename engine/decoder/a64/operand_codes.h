#pragma once
// Operand codes: where an operand's bits lie and what they name, in the manual's field names.
// Register fields: d 4:0, n 9:5, m 20:16, a 14:10 (also t2), t 4:0, s 20:16.
// "Sf" codes take W or X from bit 31; "Sp" codes read 31 as the stack pointer.

#include <cstdint>

namespace ferlo::a64::detail {

enum class Op : std::uint8_t {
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
    Wa,
    Wt,
    Wt2,
    Ws,
    WdSp,
    WnSp,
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
    RtSize,
    RsSize,  // W, or X when size (31:30) is 11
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
    Imms,             // #immr, #imms as they stand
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
    SysAliasName,   // op1:CRn:CRm:op2 named (dc civac, ...)
    SysXtOptional,  // Xt, left out when 31 for the operations that take none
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
    MemPac,         // ldraa: [Xn|SP, #simm10 * 8], ! when W (bit 11)
    MemTag,         // stg: [Xn|SP, #simm9 * 16] (24:22 picks post, offset, pre)
    PrfOp,          // 4:0: pldl1keep, ... or #imm5
    LiteralTarget,  // imm19 * 4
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
};

}  // namespace ferlo::a64::detail
