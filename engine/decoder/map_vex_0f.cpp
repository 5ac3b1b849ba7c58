// The VEX map 0F (C5, or C4 with m-mmmm 00001): AVX and AVX2 forms of the SSE instructions of the
// two-byte map, and the opmask instructions of AVX-512. One row per opcode, its cells by VEX.pp.

#include "engine/decoder/vector_map.h"
#include "engine/decoder/vector_operands.h"

namespace ferlo::decoder {
namespace {

using namespace vector_operands;

// name Vx, Hx, Wx: a packed operation of the vector length
constexpr Entry P(const char* name) {
    return I(name, Vx, Hx, Wx);
}
// The scalar forms: xmm registers, a dword or qword in memory, any VEX.L.
constexpr Entry Ss(const char* name) {
    return I(name, Vdq, Hdq, Wd).lig();
}
constexpr Entry Sd(const char* name) {
    return I(name, Vdq, Hdq, Wq).lig();
}
// An integer operation: 66 only.
constexpr VectorRow Int(std::uint8_t opcode, const char* name) {
    return {opcode, {X, P(name), X, X}};
}
// A shift by an xmm register's count.
constexpr Entry Shift(const char* name) {
    return I(name, Vx, Hx, Wdq);
}

constexpr Entry kMovss[2] = {I("vmovss", Vdq, Md), I("vmovss", Vdq, Hdq, Udq)};
constexpr Entry kMovsd[2] = {I("vmovsd", Vdq, Mq), I("vmovsd", Vdq, Hdq, Udq)};
constexpr Entry kMovssStore[2] = {I("vmovss", Md, Vdq), I("vmovss", Udq, Hdq, Vdq)};
constexpr Entry kMovsdStore[2] = {I("vmovsd", Mq, Vdq), I("vmovsd", Udq, Hdq, Vdq)};
constexpr Entry kMovlps[2] = {I("vmovlps", Vdq, Hdq, Mq), I("vmovhlps", Vdq, Hdq, Udq)};
constexpr Entry kMovhps[2] = {I("vmovhps", Vdq, Hdq, Mq), I("vmovlhps", Vdq, Hdq, Udq)};
// movddup reads a qword at 128 bits, the whole vector above
constexpr Entry kMovddup[2] = {I("vmovddup", Vx, Wq), I("vmovddup", Vx, Wx)};
// 66 0F 6E / 7E: vmovq with VEX.W in 64-bit code
constexpr Entry kMovdTo[3] = {X, I("vmovd", Vdq, Ed), I("vmovq", Vdq, Eq)};
constexpr Entry kMovdFrom[3] = {X, I("vmovd", Ed, Vdq), I("vmovq", Eq, Vdq)};
// 0F 77: vzeroupper at 128 bits, vzeroall at 256
constexpr Entry kZero[2] = {I("vzeroupper"), I("vzeroall")};

// The shifts by an immediate, groups 12 to 14 (66 only)
constexpr Entry kGroup12[8] = {
    X, X, I("vpsrlw", Hx, Ux, Ib), X, I("vpsraw", Hx, Ux, Ib), X, I("vpsllw", Hx, Ux, Ib), X};
constexpr Entry kGroup13[8] = {
    X, X, I("vpsrld", Hx, Ux, Ib), X, I("vpsrad", Hx, Ux, Ib), X, I("vpslld", Hx, Ux, Ib), X};
constexpr Entry kGroup14[8] = {X, X, I("vpsrlq", Hx, Ux, Ib), I("vpsrldq", Hx, Ux, Ib),
                               X, X, I("vpsllq", Hx, Ux, Ib), I("vpslldq", Hx, Ux, Ib)};
// Group 15
constexpr Entry kGroup15[8] = {X, X, I("vldmxcsr", Md), I("vstmxcsr", Md), X, X, X, X};

// The opmask instructions: W and pp give the mask width (none: w / q, 66: b / d).
constexpr Entry kKand[2] = {I("kandw", KV, KH, KU), I("kandq", KV, KH, KU)};
constexpr Entry kKandBd[2] = {I("kandb", KV, KH, KU), I("kandd", KV, KH, KU)};
constexpr Entry kKandn[2] = {I("kandnw", KV, KH, KU), I("kandnq", KV, KH, KU)};
constexpr Entry kKandnBd[2] = {I("kandnb", KV, KH, KU), I("kandnd", KV, KH, KU)};
constexpr Entry kKnot[2] = {I("knotw", KV, KU), I("knotq", KV, KU)};
constexpr Entry kKnotBd[2] = {I("knotb", KV, KU), I("knotd", KV, KU)};
constexpr Entry kKor[2] = {I("korw", KV, KH, KU), I("korq", KV, KH, KU)};
constexpr Entry kKorBd[2] = {I("korb", KV, KH, KU), I("kord", KV, KH, KU)};
constexpr Entry kKxnor[2] = {I("kxnorw", KV, KH, KU), I("kxnorq", KV, KH, KU)};
constexpr Entry kKxnorBd[2] = {I("kxnorb", KV, KH, KU), I("kxnord", KV, KH, KU)};
constexpr Entry kKxor[2] = {I("kxorw", KV, KH, KU), I("kxorq", KV, KH, KU)};
constexpr Entry kKxorBd[2] = {I("kxorb", KV, KH, KU), I("kxord", KV, KH, KU)};
constexpr Entry kKadd[2] = {I("kaddw", KV, KH, KU), I("kaddq", KV, KH, KU)};
constexpr Entry kKaddBd[2] = {I("kaddb", KV, KH, KU), I("kaddd", KV, KH, KU)};
constexpr Entry kKunpck[2] = {I("kunpckwd", KV, KH, KU), I("kunpckdq", KV, KH, KU)};
constexpr Entry kKunpckB[2] = {I("kunpckbw", KV, KH, KU), X};
constexpr Entry kKmov[2] = {I("kmovw", KV, KWw), I("kmovq", KV, KWq)};
constexpr Entry kKmovBd[2] = {I("kmovb", KV, KWb), I("kmovd", KV, KWd)};
constexpr Entry kKmovStore[2] = {I("kmovw", Mw, KV), I("kmovq", Mq, KV)};
constexpr Entry kKmovStoreBd[2] = {I("kmovb", Mb, KV), I("kmovd", Md, KV)};
constexpr Entry kKmovFromGpr[3] = {X, I("kmovd", KV, Rd), I("kmovq", KV, Ry)};
constexpr Entry kKmovToGpr[3] = {X, I("kmovd", Gd, KU), I("kmovq", Gy, KU)};
constexpr Entry kKortest[2] = {I("kortestw", KV, KU), I("kortestq", KV, KU)};
constexpr Entry kKortestBd[2] = {I("kortestb", KV, KU), I("kortestd", KV, KU)};
constexpr Entry kKtest[2] = {I("ktestw", KV, KU), I("ktestq", KV, KU)};
constexpr Entry kKtestBd[2] = {I("ktestb", KV, KU), I("ktestd", KV, KU)};

// A two-operand opmask instruction (128) and a three-operand one (256), by W.
constexpr Entry K2(const Entry* byW) {
    return Sel(Kind::ByRexW, byW).l128();
}
constexpr Entry K3(const Entry* byW) {
    return Sel(Kind::ByRexW, byW).l256();
}

// clang-format off
constexpr VectorRow kRows[] = {
    {0x10, {I("vmovups", Vx, Wx), I("vmovupd", Vx, Wx), Sel(Kind::ByMod, kMovss).lig(), Sel(Kind::ByMod, kMovsd).lig()}},
    {0x11, {I("vmovups", Wx, Vx), I("vmovupd", Wx, Vx), Sel(Kind::ByMod, kMovssStore).lig(), Sel(Kind::ByMod, kMovsdStore).lig()}},
    {0x12, {Sel(Kind::ByMod, kMovlps).l128(), I("vmovlpd", Vdq, Hdq, Mq).l128(), I("vmovsldup", Vx, Wx), Sel(Kind::ByLength, kMovddup)}},
    {0x13, {I("vmovlps", Mq, Vdq).l128(), I("vmovlpd", Mq, Vdq).l128(), X, X}},
    {0x14, {P("vunpcklps"), P("vunpcklpd"), X, X}},
    {0x15, {P("vunpckhps"), P("vunpckhpd"), X, X}},
    {0x16, {Sel(Kind::ByMod, kMovhps).l128(), I("vmovhpd", Vdq, Hdq, Mq).l128(), I("vmovshdup", Vx, Wx), X}},
    {0x17, {I("vmovhps", Mq, Vdq).l128(), I("vmovhpd", Mq, Vdq).l128(), X, X}},
    {0x28, {I("vmovaps", Vx, Wx), I("vmovapd", Vx, Wx), X, X}},
    {0x29, {I("vmovaps", Wx, Vx), I("vmovapd", Wx, Vx), X, X}},
    {0x2A, {X, X, I("vcvtsi2ss", Vdq, Hdq, Ey).lig(), I("vcvtsi2sd", Vdq, Hdq, Ey).lig()}},
    {0x2B, {I("vmovntps", Mx, Vx), I("vmovntpd", Mx, Vx), X, X}},
    {0x2C, {X, X, I("vcvttss2si", Gy, Wd).lig(), I("vcvttsd2si", Gy, Wq).lig()}},
    {0x2D, {X, X, I("vcvtss2si", Gy, Wd).lig(), I("vcvtsd2si", Gy, Wq).lig()}},
    {0x2E, {I("vucomiss", Vdq, Wd).lig(), I("vucomisd", Vdq, Wq).lig(), X, X}},
    {0x2F, {I("vcomiss", Vdq, Wd).lig(), I("vcomisd", Vdq, Wq).lig(), X, X}},
    {0x41, {K3(kKand), K3(kKandBd), X, X}},
    {0x42, {K3(kKandn), K3(kKandnBd), X, X}},
    {0x44, {K2(kKnot), K2(kKnotBd), X, X}},
    {0x45, {K3(kKor), K3(kKorBd), X, X}},
    {0x46, {K3(kKxnor), K3(kKxnorBd), X, X}},
    {0x47, {K3(kKxor), K3(kKxorBd), X, X}},
    {0x4A, {K3(kKadd), K3(kKaddBd), X, X}},
    {0x4B, {K3(kKunpck), K3(kKunpckB), X, X}},
    {0x50, {I("vmovmskps", Gd, Ux), I("vmovmskpd", Gd, Ux), X, X}},
    {0x51, {I("vsqrtps", Vx, Wx), I("vsqrtpd", Vx, Wx), Ss("vsqrtss"), Sd("vsqrtsd")}},
    {0x52, {I("vrsqrtps", Vx, Wx), X, Ss("vrsqrtss"), X}},
    {0x53, {I("vrcpps", Vx, Wx), X, Ss("vrcpss"), X}},
    {0x54, {P("vandps"), P("vandpd"), X, X}},
    {0x55, {P("vandnps"), P("vandnpd"), X, X}},
    {0x56, {P("vorps"), P("vorpd"), X, X}},
    {0x57, {P("vxorps"), P("vxorpd"), X, X}},
    {0x58, {P("vaddps"), P("vaddpd"), Ss("vaddss"), Sd("vaddsd")}},
    {0x59, {P("vmulps"), P("vmulpd"), Ss("vmulss"), Sd("vmulsd")}},
    {0x5A, {I("vcvtps2pd", Vx, Wh), I("vcvtpd2ps", Vh, Wx), Ss("vcvtss2sd"), Sd("vcvtsd2ss")}},
    {0x5B, {I("vcvtdq2ps", Vx, Wx), I("vcvtps2dq", Vx, Wx), I("vcvttps2dq", Vx, Wx), X}},
    {0x5C, {P("vsubps"), P("vsubpd"), Ss("vsubss"), Sd("vsubsd")}},
    {0x5D, {P("vminps"), P("vminpd"), Ss("vminss"), Sd("vminsd")}},
    {0x5E, {P("vdivps"), P("vdivpd"), Ss("vdivss"), Sd("vdivsd")}},
    {0x5F, {P("vmaxps"), P("vmaxpd"), Ss("vmaxss"), Sd("vmaxsd")}},
    Int(0x60, "vpunpcklbw"), Int(0x61, "vpunpcklwd"), Int(0x62, "vpunpckldq"), Int(0x63, "vpacksswb"),
    Int(0x64, "vpcmpgtb"), Int(0x65, "vpcmpgtw"), Int(0x66, "vpcmpgtd"), Int(0x67, "vpackuswb"),
    Int(0x68, "vpunpckhbw"), Int(0x69, "vpunpckhwd"), Int(0x6A, "vpunpckhdq"), Int(0x6B, "vpackssdw"),
    Int(0x6C, "vpunpcklqdq"), Int(0x6D, "vpunpckhqdq"),
    {0x6E, {X, Sel(Kind::ByOperandSize, kMovdTo).l128(), X, X}},
    {0x6F, {X, I("vmovdqa", Vx, Wx), I("vmovdqu", Vx, Wx), X}},
    {0x70, {X, I("vpshufd", Vx, Wx, Ib), I("vpshufhw", Vx, Wx, Ib), I("vpshuflw", Vx, Wx, Ib)}},
    {0x71, {X, Grp(kGroup12), X, X}},
    {0x72, {X, Grp(kGroup13), X, X}},
    {0x73, {X, Grp(kGroup14), X, X}},
    Int(0x74, "vpcmpeqb"), Int(0x75, "vpcmpeqw"), Int(0x76, "vpcmpeqd"),
    {0x77, {Sel(Kind::ByLength, kZero), X, X, X}},
    {0x7C, {X, P("vhaddpd"), X, P("vhaddps")}},
    {0x7D, {X, P("vhsubpd"), X, P("vhsubps")}},
    {0x7E, {X, Sel(Kind::ByOperandSize, kMovdFrom).l128(), I("vmovq", Vdq, Wq).l128(), X}},
    {0x7F, {X, I("vmovdqa", Wx, Vx), I("vmovdqu", Wx, Vx), X}},
    {0x90, {K2(kKmov), K2(kKmovBd), X, X}},
    {0x91, {K2(kKmovStore), K2(kKmovStoreBd), X, X}},
    {0x92, {I("kmovw", KV, Rd).w0().l128(), I("kmovb", KV, Rd).w0().l128(), X, Sel(Kind::ByOperandSize, kKmovFromGpr).l128()}},
    {0x93, {I("kmovw", Gd, KU).w0().l128(), I("kmovb", Gd, KU).w0().l128(), X, Sel(Kind::ByOperandSize, kKmovToGpr).l128()}},
    {0x98, {K2(kKortest), K2(kKortestBd), X, X}},
    {0x99, {K2(kKtest), K2(kKtestBd), X, X}},
    {0xAE, {Grp(kGroup15).l128(), X, X, X}},
    {0xC2, {I("vcmpps", Vx, Hx, Wx, Ib), I("vcmppd", Vx, Hx, Wx, Ib), I("vcmpss", Vdq, Hdq, Wd, Ib).lig(), I("vcmpsd", Vdq, Hdq, Wq, Ib).lig()}},
    {0xC4, {X, I("vpinsrw", Vdq, Hdq, RdMw, Ib).l128(), X, X}},
    {0xC5, {X, I("vpextrw", Gd, Udq, Ib).l128(), X, X}},
    {0xC6, {I("vshufps", Vx, Hx, Wx, Ib), I("vshufpd", Vx, Hx, Wx, Ib), X, X}},
    {0xD0, {X, P("vaddsubpd"), X, P("vaddsubps")}},
    {0xD1, {X, Shift("vpsrlw"), X, X}},
    {0xD2, {X, Shift("vpsrld"), X, X}},
    {0xD3, {X, Shift("vpsrlq"), X, X}},
    Int(0xD4, "vpaddq"), Int(0xD5, "vpmullw"),
    {0xD6, {X, I("vmovq", Wq, Vdq).l128(), X, X}},
    {0xD7, {X, I("vpmovmskb", Gd, Ux), X, X}},
    Int(0xD8, "vpsubusb"), Int(0xD9, "vpsubusw"), Int(0xDA, "vpminub"), Int(0xDB, "vpand"),
    Int(0xDC, "vpaddusb"), Int(0xDD, "vpaddusw"), Int(0xDE, "vpmaxub"), Int(0xDF, "vpandn"),
    Int(0xE0, "vpavgb"),
    {0xE1, {X, Shift("vpsraw"), X, X}},
    {0xE2, {X, Shift("vpsrad"), X, X}},
    Int(0xE3, "vpavgw"), Int(0xE4, "vpmulhuw"), Int(0xE5, "vpmulhw"),
    {0xE6, {X, I("vcvttpd2dq", Vh, Wx), I("vcvtdq2pd", Vx, Wh), I("vcvtpd2dq", Vh, Wx)}},
    {0xE7, {X, I("vmovntdq", Mx, Vx), X, X}},
    Int(0xE8, "vpsubsb"), Int(0xE9, "vpsubsw"), Int(0xEA, "vpminsw"), Int(0xEB, "vpor"),
    Int(0xEC, "vpaddsb"), Int(0xED, "vpaddsw"), Int(0xEE, "vpmaxsw"), Int(0xEF, "vpxor"),
    {0xF0, {X, X, X, I("vlddqu", Vx, Mx)}},
    {0xF1, {X, Shift("vpsllw"), X, X}},
    {0xF2, {X, Shift("vpslld"), X, X}},
    {0xF3, {X, Shift("vpsllq"), X, X}},
    Int(0xF4, "vpmuludq"), Int(0xF5, "vpmaddwd"), Int(0xF6, "vpsadbw"),
    {0xF7, {X, I("vmaskmovdqu", Vdq, Udq).l128(), X, X}},
    Int(0xF8, "vpsubb"), Int(0xF9, "vpsubw"), Int(0xFA, "vpsubd"), Int(0xFB, "vpsubq"),
    Int(0xFC, "vpaddb"), Int(0xFD, "vpaddw"), Int(0xFE, "vpaddd"),
};
// clang-format on

static_assert(InOpcodeOrder(kRows));
constexpr VectorMapCells kCells = BuildVectorMap(kRows);

}  // namespace

constinit const OpcodeMap kVexMap0F = MapOf(kCells);

}  // namespace ferlo::decoder
