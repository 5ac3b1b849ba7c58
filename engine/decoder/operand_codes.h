#pragma once
// Operand codes of the opcode tables, in the notation of the Intel opcode-map appendix
// (E = ModRM r/m, G = ModRM reg, M = memory only, Z = register in the opcode's low bits, ...),
// plus one code per immediate and branch form whose text differs. Each code names where the
// operand comes from, which register class it has and which memory size keyword it carries.

#include <array>
#include <cstdint>

namespace ferlo::decoder {

// clang-format off
enum class Op : std::uint8_t {
    None,
    // ModRM r/m: register or memory
    Eb, Ew, Ed, Eq, Ev, Ey,
    Ez,     // word / dword by operand size, 64 counting as 32 (source of movsxd)
    MwRv,   // memory word, register of the operand size (mov from Sreg, sldt, smsw)
    MwRz,   // memory word, register of the operand size with 64 counting as 32 (lar, lsl)
    RdMb,   // memory byte, 32-bit register (pextrb, pinsrb)
    RdMw,   // memory word, 32-bit register (pinsrw, pextrw)
    // ModRM r/m: memory only (the register form is lenient unless the row says memory only)
    M,      // no fixed size: the one-blank keyword
    Mb, Mw, Md, Mq, Mt, Mdq, Mv, My, Ma,
    Ms,     // descriptor table register: fword
    Mp,     // far pointer: dword / fword / tbyte by operand size
    M512,   // 64 bytes (movdir64b): zmmword
    // ModRM r/m: register only
    Rdq,    // 32-bit register in 32-bit code, 64-bit in 64-bit code
    Ra,     // register of the address size (umonitor)
    Rd, Ry, // 32-bit register; 32 or 64 bits by operand size (VEX: opmask moves)
    // ModRM reg
    Gb, Gw, Gd, Gv, Gy,
    Ga,     // register of the address size (movdir64b)
    Sw, Cd, Dd,
    // register in the opcode's low three bits (plus REX.B)
    Zb, Zv,
    // fixed registers
    AL, CL, DX, rAX, eAX, ES, CS, SS, DS, FS, GS, ST0,
    STi,    // x87 register in ModRM r/m
    One,    // the count 1 of the shifts by one
    // MMX: mm in reg (P), mm or memory in r/m (Q: dword / qword), mm register in r/m (N)
    Pq, Qd, Qq, Nq,
    // SSE: xmm in reg (V), xmm or memory in r/m (W: dqword / dword / qword / word), xmm register in r/m (U)
    Vx, Wx, Wd, Wq, Ww, Ux,
    // memory only; the lenient register form names an xmm or an mm register
    Mq_x, Mdq_x, Mq_mm,
    // immediates: one code per text form
    Ib,      // the byte, 2 digits
    Ib_aam,  // the byte, 2 digits, not shown when it is 0Ah
    Ib_s32,  // sign-extended to 32 bits, 8 digits
    Ib_sv,   // sign-extended by operand size; 01-7F in 2 digits
    Ib_z32,  // zero-extended, 8 digits
    Iw,      // 16 bits, 4 digits
    Iz,      // 16 bits in 4 digits or 32 bits in 8 digits
    Iz_acc,  // accumulator forms: 16 bits in 8 digits; 64: sign-extended, 16 digits
    Iz_s64,  // as Iz; 64: sign-extended, 16 digits
    Iv,      // 16/32/64 bits in 4/8/16 digits
    // relative branches and far pointers
    Jb,       // short jump: 16-bit target in 8 digits
    Jb_loop,  // loop family: 16-bit target in 4 digits
    Jz,       // near jump: 16-bit target in 4 digits
    Jz_call,  // near call: 16 digits from 80000000h up
    Ap,       // direct far pointer: selector " : " offset
    Ob, Ov,   // direct memory offset
    // VEX and EVEX (vector_operands.h names them as the tables write them). The vector length
    // VL is 128, 256 or 512 by VEX.L / EVEX.L'L; registers extend to 31 under EVEX.
    VecReg, VecVvvv, VecRm, VecRmReg, VecMem, VecIs4,  // VL: x
    HalfReg, HalfVvvv, HalfRm, HalfRmReg,              // VL / 2, registers at least xmm: h
    QuarterRm,                                         // xmm, memory VL / 4
    EighthRm,                                          // xmm, memory VL / 8
    XmmVvvv, XmmRm, XmmMem,                            // 128 bits: xmmword (dq)
    XmmRmB,                                            // xmm or byte memory
    YmmReg, YmmVvvv, YmmRm, YmmMem,                    // 256 bits (qq)
    ZmmRm,                                             // 512 bits
    GprVvvv,                                           // general register (y) in vvvv
    MaskReg, MaskVvvv, MaskRmReg,                      // k0-k7
    MaskRmB, MaskRmW, MaskRmD, MaskRmQ,                // k register or memory of that size
    TileReg, TileVvvv, TileRmReg,                      // tmm0-tmm7
    MemSib,                                            // memory with a SIB byte (tile rows)
    VsibXd, VsibXq, VsibHq,                            // vector-indexed memory: index VL or VL/2, dword or qword
    Count
};
// clang-format on

enum class Loc : std::uint8_t {
    None,
    Rm,     // ModRM r/m, register or memory
    Mem,    // ModRM r/m, memory (register form written without keyword)
    RmReg,  // ModRM r/m, register only
    Reg,    // ModRM reg
    OpReg,  // opcode low three bits
    Fixed,  // a register the opcode implies
    Vvvv,   // VEX.vvvv / EVEX.V'vvvv
    Is4,    // register in the immediate byte's high four bits
    Vsib,   // ModRM r/m memory with a SIB byte whose index is a vector register
    One,    // the text "1 "
    Imm,
    Rel,
    Far,
    Moffs,
};

enum class RegClass : std::uint8_t {
    None,
    B,
    W,
    D,
    Q,
    V,     // 16/32/64 by operand size
    Y,     // 32/64 by operand size (16 counts as 32)
    Z,     // 16/32 by operand size (64 counts as 32)
    Mode,  // 32 in 32-bit code, 64 in 64-bit code
    A,     // 16/32/64 by address size
    Seg,
    Cr,
    Dr,
    St,
    Mm,
    Xmm,
    Vec,      // xmm / ymm / zmm by the vector length
    VecHalf,  // half the vector length, at least xmm
    Ymm,
    Zmm,
    Mask,  // k0-k7
    Tile,  // tmm0-tmm7
};

enum class MemSize : std::uint8_t {
    None,
    Blank,  // no fixed size: the one-blank keyword
    B,
    W,
    D,
    Q,
    T,
    F,
    DQ,
    V,  // word/dword/qword by operand size
    Y,  // dword/qword by operand size (16 counts as 32)
    P,  // far pointer: dword/fword/tbyte by operand size
    A,  // pair of operand-size values (bound): dword/qword
    Z,  // word/dword by operand size (64 counts as 32)
    // 64 bytes
    Zmm,
    Xmm,  // 16 bytes: xmmword
    Ymm,  // 32 bytes: ymmword
    // by the vector length: all of it, a half, a quarter, an eighth
    Vec,
    VecHalf,
    VecQuarter,
    VecEighth,
};

// Immediate and branch forms: index into the rules of text_writer.cpp.
enum class ImmForm : std::uint8_t { Ib, IbAam, IbS32, IbSv, IbZ32, Iw, Iz, IzAcc, IzS64, Iv };
enum class RelForm : std::uint8_t { Jb, JbLoop, Jz, JzCall };

constexpr std::uint32_t RelBytes(RelForm form, unsigned operandSize) {
    if (form == RelForm::Jb || form == RelForm::JbLoop) return 1;
    return operandSize == 16 ? 2 : 4;
}

// How one immediate form is read and written at operand size 16, 32 and 64.
struct ImmRule {
    std::uint8_t bytes;   // bytes stored in the instruction
    bool signExtend;      // extended as a signed number before it is cut to the digits
    std::uint8_t digits;  // hexadecimal digits written
    bool shortPositive;   // a stored byte 01-7F is written in 2 digits
};

// clang-format off
inline constexpr ImmRule kImmRules[][3] = {
    //  operand size 16      operand size 32      operand size 64
    {{1, false, 2, false}, {1, false, 2, false}, {1, false, 2, false}},   // Ib
    {{1, false, 2, false}, {1, false, 2, false}, {1, false, 2, false}},   // IbAam
    {{1, true, 8, false},  {1, true, 8, false},  {1, true, 8, false}},    // IbS32
    {{1, true, 4, false},  {1, true, 8, true},   {1, true, 16, true}},    // IbSv
    {{1, false, 8, false}, {1, false, 8, false}, {1, false, 8, false}},   // IbZ32
    {{2, false, 4, false}, {2, false, 4, false}, {2, false, 4, false}},   // Iw
    {{2, false, 4, false}, {4, false, 8, false}, {4, false, 8, false}},   // Iz
    {{2, false, 8, false}, {4, false, 8, false}, {4, true, 16, false}},   // IzAcc
    {{2, false, 4, false}, {4, false, 8, false}, {4, true, 16, false}},   // IzS64
    {{2, false, 4, false}, {4, false, 8, false}, {8, false, 16, false}},  // Iv
};
// clang-format on

constexpr unsigned SizeIndex(unsigned operandSize) {
    return operandSize == 16 ? 0u : operandSize == 32 ? 1u : 2u;
}

struct OperandInfo {
    Loc loc = Loc::None;
    RegClass reg = RegClass::None;
    MemSize mem = MemSize::None;
    std::uint8_t extra = 0;  // fixed register number, ImmForm or RelForm
};

constexpr std::array<OperandInfo, static_cast<std::size_t>(Op::Count)> MakeOperandInfo() {
    std::array<OperandInfo, static_cast<std::size_t>(Op::Count)> t{};
    auto set = [&t](Op op, Loc loc, RegClass reg, MemSize mem, std::uint8_t extra = 0) {
        t[static_cast<std::size_t>(op)] = OperandInfo{loc, reg, mem, extra};
    };
    using L = Loc;
    using R = RegClass;
    using S = MemSize;
    set(Op::Eb, L::Rm, R::B, S::B);
    set(Op::Ew, L::Rm, R::W, S::W);
    set(Op::Ed, L::Rm, R::D, S::D);
    set(Op::Eq, L::Rm, R::Q, S::Q);
    set(Op::Ev, L::Rm, R::V, S::V);
    set(Op::Ey, L::Rm, R::Y, S::Y);
    set(Op::MwRv, L::Rm, R::V, S::W);
    set(Op::MwRz, L::Rm, R::Z, S::W);
    set(Op::Ez, L::Rm, R::Z, S::Z);
    set(Op::RdMb, L::Rm, R::D, S::B);
    set(Op::RdMw, L::Rm, R::D, S::W);
    set(Op::M, L::Mem, R::V, S::Blank);
    set(Op::Mb, L::Mem, R::V, S::B);
    set(Op::Mw, L::Mem, R::V, S::W);
    set(Op::Md, L::Mem, R::V, S::D);
    set(Op::Mq, L::Mem, R::V, S::Q);
    set(Op::Mt, L::Mem, R::V, S::T);
    set(Op::Mdq, L::Mem, R::V, S::DQ);
    set(Op::Mv, L::Mem, R::V, S::V);
    set(Op::My, L::Mem, R::Y, S::Y);
    set(Op::Ma, L::Mem, R::V, S::A);
    set(Op::Ms, L::Mem, R::V, S::F);
    set(Op::Mp, L::Mem, R::V, S::P);
    set(Op::M512, L::Mem, R::V, S::Zmm);
    set(Op::Rdq, L::RmReg, R::Mode, S::None);
    set(Op::Ra, L::RmReg, R::A, S::None);
    set(Op::Rd, L::RmReg, R::D, S::None);
    set(Op::Ry, L::RmReg, R::Y, S::None);
    set(Op::Gb, L::Reg, R::B, S::None);
    set(Op::Gw, L::Reg, R::W, S::None);
    set(Op::Gd, L::Reg, R::D, S::None);
    set(Op::Gv, L::Reg, R::V, S::None);
    set(Op::Gy, L::Reg, R::Y, S::None);
    set(Op::Ga, L::Reg, R::A, S::None);
    set(Op::Sw, L::Reg, R::Seg, S::None);
    set(Op::Cd, L::Reg, R::Cr, S::None);
    set(Op::Dd, L::Reg, R::Dr, S::None);
    set(Op::Zb, L::OpReg, R::B, S::None);
    set(Op::Zv, L::OpReg, R::V, S::None);
    set(Op::AL, L::Fixed, R::B, S::None, 0);
    set(Op::CL, L::Fixed, R::B, S::None, 1);
    set(Op::DX, L::Fixed, R::W, S::None, 2);
    set(Op::rAX, L::Fixed, R::V, S::None, 0);
    set(Op::eAX, L::Fixed, R::Z, S::None, 0);
    set(Op::ES, L::Fixed, R::Seg, S::None, 0);
    set(Op::CS, L::Fixed, R::Seg, S::None, 1);
    set(Op::SS, L::Fixed, R::Seg, S::None, 2);
    set(Op::DS, L::Fixed, R::Seg, S::None, 3);
    set(Op::FS, L::Fixed, R::Seg, S::None, 4);
    set(Op::GS, L::Fixed, R::Seg, S::None, 5);
    set(Op::ST0, L::Fixed, R::St, S::None, 0);
    set(Op::STi, L::RmReg, R::St, S::None);
    set(Op::One, L::One, R::None, S::None);
    set(Op::Pq, L::Reg, R::Mm, S::None);
    set(Op::Qd, L::Rm, R::Mm, S::D);
    set(Op::Qq, L::Rm, R::Mm, S::Q);
    set(Op::Nq, L::RmReg, R::Mm, S::None);
    set(Op::Vx, L::Reg, R::Xmm, S::None);
    set(Op::Wx, L::Rm, R::Xmm, S::DQ);
    set(Op::Wd, L::Rm, R::Xmm, S::D);
    set(Op::Wq, L::Rm, R::Xmm, S::Q);
    set(Op::Ww, L::Rm, R::Xmm, S::W);
    set(Op::Ux, L::RmReg, R::Xmm, S::None);
    set(Op::Mq_x, L::Mem, R::Xmm, S::Q);
    set(Op::Mdq_x, L::Mem, R::Xmm, S::DQ);
    set(Op::Mq_mm, L::Mem, R::Mm, S::Q);
    set(Op::Ib, L::Imm, R::None, S::None, static_cast<std::uint8_t>(ImmForm::Ib));
    set(Op::Ib_aam, L::Imm, R::None, S::None, static_cast<std::uint8_t>(ImmForm::IbAam));
    set(Op::Ib_s32, L::Imm, R::None, S::None, static_cast<std::uint8_t>(ImmForm::IbS32));
    set(Op::Ib_sv, L::Imm, R::None, S::None, static_cast<std::uint8_t>(ImmForm::IbSv));
    set(Op::Ib_z32, L::Imm, R::None, S::None, static_cast<std::uint8_t>(ImmForm::IbZ32));
    set(Op::Iw, L::Imm, R::None, S::None, static_cast<std::uint8_t>(ImmForm::Iw));
    set(Op::Iz, L::Imm, R::None, S::None, static_cast<std::uint8_t>(ImmForm::Iz));
    set(Op::Iz_acc, L::Imm, R::None, S::None, static_cast<std::uint8_t>(ImmForm::IzAcc));
    set(Op::Iz_s64, L::Imm, R::None, S::None, static_cast<std::uint8_t>(ImmForm::IzS64));
    set(Op::Iv, L::Imm, R::None, S::None, static_cast<std::uint8_t>(ImmForm::Iv));
    set(Op::Jb, L::Rel, R::None, S::None, static_cast<std::uint8_t>(RelForm::Jb));
    set(Op::Jb_loop, L::Rel, R::None, S::None, static_cast<std::uint8_t>(RelForm::JbLoop));
    set(Op::Jz, L::Rel, R::None, S::None, static_cast<std::uint8_t>(RelForm::Jz));
    set(Op::Jz_call, L::Rel, R::None, S::None, static_cast<std::uint8_t>(RelForm::JzCall));
    set(Op::Ap, L::Far, R::None, S::None);
    set(Op::Ob, L::Moffs, R::None, S::B);
    set(Op::Ov, L::Moffs, R::None, S::V);
    set(Op::VecReg, L::Reg, R::Vec, S::None);
    set(Op::VecVvvv, L::Vvvv, R::Vec, S::None);
    set(Op::VecRm, L::Rm, R::Vec, S::Vec);
    set(Op::VecRmReg, L::RmReg, R::Vec, S::None);
    set(Op::VecMem, L::Mem, R::Vec, S::Vec);
    set(Op::VecIs4, L::Is4, R::Vec, S::None);
    set(Op::HalfReg, L::Reg, R::VecHalf, S::None);
    set(Op::HalfVvvv, L::Vvvv, R::VecHalf, S::None);
    set(Op::HalfRm, L::Rm, R::VecHalf, S::VecHalf);
    set(Op::HalfRmReg, L::RmReg, R::VecHalf, S::None);
    set(Op::QuarterRm, L::Rm, R::Xmm, S::VecQuarter);
    set(Op::EighthRm, L::Rm, R::Xmm, S::VecEighth);
    set(Op::XmmVvvv, L::Vvvv, R::Xmm, S::None);
    set(Op::XmmRm, L::Rm, R::Xmm, S::Xmm);
    set(Op::XmmMem, L::Mem, R::Xmm, S::Xmm);
    set(Op::XmmRmB, L::Rm, R::Xmm, S::B);
    set(Op::YmmReg, L::Reg, R::Ymm, S::None);
    set(Op::YmmVvvv, L::Vvvv, R::Ymm, S::None);
    set(Op::YmmRm, L::Rm, R::Ymm, S::Ymm);
    set(Op::YmmMem, L::Mem, R::Ymm, S::Ymm);
    set(Op::ZmmRm, L::Rm, R::Zmm, S::Zmm);
    set(Op::GprVvvv, L::Vvvv, R::Y, S::None);
    set(Op::MaskReg, L::Reg, R::Mask, S::None);
    set(Op::MaskVvvv, L::Vvvv, R::Mask, S::None);
    set(Op::MaskRmReg, L::RmReg, R::Mask, S::None);
    set(Op::MaskRmB, L::Rm, R::Mask, S::B);
    set(Op::MaskRmW, L::Rm, R::Mask, S::W);
    set(Op::MaskRmD, L::Rm, R::Mask, S::D);
    set(Op::MaskRmQ, L::Rm, R::Mask, S::Q);
    set(Op::TileReg, L::Reg, R::Tile, S::None);
    set(Op::TileVvvv, L::Vvvv, R::Tile, S::None);
    set(Op::TileRmReg, L::RmReg, R::Tile, S::None);
    set(Op::MemSib, L::Mem, R::None, S::Blank);
    set(Op::VsibXd, L::Vsib, R::Vec, S::D);
    set(Op::VsibXq, L::Vsib, R::Vec, S::Q);
    set(Op::VsibHq, L::Vsib, R::VecHalf, S::Q);
    return t;
}

inline constexpr auto kOperandInfo = MakeOperandInfo();

constexpr const OperandInfo& InfoOf(Op op) {
    return kOperandInfo[static_cast<std::size_t>(op)];
}

constexpr bool UsesModrm(Op op) {
    const Loc loc = InfoOf(op).loc;
    return loc == Loc::Rm || loc == Loc::Mem || loc == Loc::RmReg || loc == Loc::Reg ||
           loc == Loc::Vsib;
}

}  // namespace ferlo::decoder
