// The VEX map 0F 3A (C4 with m-mmmm 00011): every instruction with an immediate byte; AVX and AVX2
// forms of the SSE instructions, the 128-bit lane inserts, extracts and permutes, the variable
// blends (register in the immediate), F16C, GFNI, VPCLMULQDQ, SM3, the opmask shifts and rorx. One
// row per opcode, its cells by VEX.pp.

#include "engine/decoder/vector_map.h"
#include "engine/decoder/vector_operands.h"

namespace ferlo::decoder {
namespace {

using namespace vector_operands;

// name Vx, Hx, Wx, Ib
constexpr Entry P(const char* name) {
    return I(name, Vx, Hx, Wx, Ib);
}
// 66 only
constexpr VectorRow Int(std::uint8_t opcode, Entry cell) {
    return {opcode, {X, cell, X, X}};
}
constexpr VectorRow Int(std::uint8_t opcode, const char* name) {
    return Int(opcode, P(name));
}

// VEX.W selects the qword form in 64-bit code
constexpr Entry kPextrd[3] = {X, I("vpextrd", Ed, Vdq, Ib), I("vpextrq", Eq, Vdq, Ib)};
constexpr Entry kPinsrd[3] = {X, I("vpinsrd", Vdq, Hdq, Ed, Ib), I("vpinsrq", Vdq, Hdq, Eq, Ib)};
// The opmask shifts by VEX.W
constexpr Entry kKshiftrBw[2] = {I("kshiftrb", KV, KU, Ib), I("kshiftrw", KV, KU, Ib)};
constexpr Entry kKshiftrDq[2] = {I("kshiftrd", KV, KU, Ib), I("kshiftrq", KV, KU, Ib)};
constexpr Entry kKshiftlBw[2] = {I("kshiftlb", KV, KU, Ib), I("kshiftlw", KV, KU, Ib)};
constexpr Entry kKshiftlDq[2] = {I("kshiftld", KV, KU, Ib), I("kshiftlq", KV, KU, Ib)};
constexpr Entry KShift(const Entry* byW) {
    return Sel(Kind::ByRexW, byW).l128();
}

// clang-format off
constexpr VectorRow kRows[] = {
    Int(0x00, I("vpermq", Vx, Wx, Ib).w1().l256()), Int(0x01, I("vpermpd", Vx, Wx, Ib).w1().l256()),
    Int(0x02, P("vpblendd").w0()),
    Int(0x04, I("vpermilps", Vx, Wx, Ib).w0()), Int(0x05, I("vpermilpd", Vx, Wx, Ib).w0()),
    Int(0x06, I("vperm2f128", Vqq, Hqq, Wqq, Ib).w0().l256()),
    Int(0x08, I("vroundps", Vx, Wx, Ib)), Int(0x09, I("vroundpd", Vx, Wx, Ib)),
    Int(0x0A, I("vroundss", Vdq, Hdq, Wd, Ib).lig()), Int(0x0B, I("vroundsd", Vdq, Hdq, Wq, Ib).lig()),
    Int(0x0C, "vblendps"), Int(0x0D, "vblendpd"), Int(0x0E, "vpblendw"), Int(0x0F, "vpalignr"),
    Int(0x14, I("vpextrb", RdMb, Vdq, Ib).l128()), Int(0x15, I("vpextrw", RdMw, Vdq, Ib).l128()),
    Int(0x16, Sel(Kind::ByOperandSize, kPextrd).l128()), Int(0x17, I("vextractps", Ed, Vdq, Ib).l128()),
    Int(0x18, I("vinsertf128", Vqq, Hqq, Wdq, Ib).w0().l256()),
    Int(0x19, I("vextractf128", Wdq, Vqq, Ib).w0().l256()),
    Int(0x1D, I("vcvtps2ph", Wh, Vx, Ib).w0()),
    Int(0x20, I("vpinsrb", Vdq, Hdq, RdMb, Ib).l128()), Int(0x21, I("vinsertps", Vdq, Hdq, Wd, Ib).l128()),
    Int(0x22, Sel(Kind::ByOperandSize, kPinsrd).l128()),
    Int(0x30, KShift(kKshiftrBw)), Int(0x31, KShift(kKshiftrDq)),
    Int(0x32, KShift(kKshiftlBw)), Int(0x33, KShift(kKshiftlDq)),
    Int(0x38, I("vinserti128", Vqq, Hqq, Wdq, Ib).w0().l256()),
    Int(0x39, I("vextracti128", Wdq, Vqq, Ib).w0().l256()),
    Int(0x40, "vdpps"), Int(0x41, I("vdppd", Vdq, Hdq, Wdq, Ib).l128()), Int(0x42, "vmpsadbw"),
    Int(0x44, P("vpclmulqdq").With(kPclmulAlias)),
    Int(0x46, I("vperm2i128", Vqq, Hqq, Wqq, Ib).w0().l256()),
    Int(0x4A, I("vblendvps", Vx, Hx, Wx, Lx).w0()), Int(0x4B, I("vblendvpd", Vx, Hx, Wx, Lx).w0()),
    Int(0x4C, I("vpblendvb", Vx, Hx, Wx, Lx).w0()),
    Int(0x60, I("vpcmpestrm", Vdq, Wdq, Ib).l128()), Int(0x61, I("vpcmpestri", Vdq, Wdq, Ib).l128()),
    Int(0x62, I("vpcmpistrm", Vdq, Wdq, Ib).l128()), Int(0x63, I("vpcmpistri", Vdq, Wdq, Ib).l128()),
    Int(0xCE, P("vgf2p8affineqb").w1()), Int(0xCF, P("vgf2p8affineinvqb").w1()),
    Int(0xDE, I("vsm3rnds2", Vdq, Hdq, Wdq, Ib).w0().l128()),
    Int(0xDF, I("vaeskeygenassist", Vdq, Wdq, Ib).l128()),
    {0xF0, {X, X, X, I("rorx", Gy, Ey, Ib).l128()}},
};
// clang-format on

static_assert(InOpcodeOrder(kRows));
constexpr VectorMapCells kCells = BuildVectorMap(kRows);

}  // namespace

constinit const OpcodeMap kVexMap0F3A = MapOf(kCells);

}  // namespace ferlo::decoder
