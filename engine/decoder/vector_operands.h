#pragma once
// The operand codes of the VEX and EVEX maps under the names the manual's opcode maps give
// them: the addressing method (V = ModRM reg, H = VEX.vvvv, W = ModRM r/m, U = r/m register
// only, M = r/m memory only, L = the immediate's high four bits, B = vvvv general register,
// K = an opmask register in those places, T = a tile register) and the operand type (x = the
// vector length, dq = 128 bits, qq = 256 bits, d / q / w / b = a scalar in memory with an xmm
// register form). The types the appendix has no letter for, those of AVX-512, are h (half the
// vector length), qr (a quarter) and o (an eighth), and m512 for 512 bits.
//
// The map files include this header instead of the legacy maps' `using enum Op`, so that Vx
// here is the VEX register of the vector length and not the legacy xmm register.

#include "engine/decoder/operand_codes.h"

namespace ferlo::decoder::vector_operands {

// clang-format off
// The vector length: xmm / ymm / zmm, memory xmmword / ymmword / zmmword.
inline constexpr Op Vx = Op::VecReg, Hx = Op::VecVvvv, Wx = Op::VecRm, Ux = Op::VecRmReg,
    Mx = Op::VecMem, Lx = Op::VecIs4;
// Half the vector length (at least an xmm register), a quarter and an eighth in memory.
inline constexpr Op Vh = Op::HalfReg, Hh = Op::HalfVvvv, Wh = Op::HalfRm, Uh = Op::HalfRmReg, Wqr = Op::QuarterRm,
    Wo = Op::EighthRm;
// 128 bits.
inline constexpr Op Vdq = Op::Vx, Hdq = Op::XmmVvvv, Wdq = Op::XmmRm, Udq = Op::Ux, Mdq = Op::XmmMem;
// 256 and 512 bits.
inline constexpr Op Vqq = Op::YmmReg, Hqq = Op::YmmVvvv, Wqq = Op::YmmRm, Mqq = Op::YmmMem,
    W512 = Op::ZmmRm;
// A scalar: the xmm register or memory of the scalar's size.
inline constexpr Op Wb = Op::XmmRmB, Ww = Op::Ww, Wd = Op::Wd, Wq = Op::Wq;
// Memory of a fixed size.
inline constexpr Op Mb = Op::Mb, Mw = Op::Mw, Md = Op::Md, Mq = Op::Mq, M = Op::M, M512 = Op::M512;
// General registers: y is 32 bits, or 64 with VEX.W in 64-bit code.
inline constexpr Op Gd = Op::Gd, Gy = Op::Gy, Ed = Op::Ed, Eq = Op::Eq, Ey = Op::Ey, By = Op::GprVvvv,
    Rd = Op::Rd, Ry = Op::Ry, RdMb = Op::RdMb, RdMw = Op::RdMw, Ew = Op::Ew;
// Opmask registers, and an opmask register or memory of 8 to 64 bits.
inline constexpr Op KV = Op::MaskReg, KH = Op::MaskVvvv, KU = Op::MaskRmReg, KWb = Op::MaskRmB,
    KWw = Op::MaskRmW, KWd = Op::MaskRmD, KWq = Op::MaskRmQ;
// Tile registers, and the tile rows' memory (base, index and stride).
inline constexpr Op TV = Op::TileReg, TH = Op::TileVvvv, TU = Op::TileRmReg, Msib = Op::MemSib;
// Vector-indexed memory: index of the vector length with dword or qword elements, or index of
// half the vector length with qword elements.
inline constexpr Op VMxd = Op::VsibXd, VMxq = Op::VsibXq, VMhq = Op::VsibHq;
inline constexpr Op Ib = Op::Ib;
// clang-format on

}  // namespace ferlo::decoder::vector_operands
