// The EVEX map 0F (62, mmm 001): AVX-512 F, BW, DQ forms of the two-byte map's SSE
// instructions and the unsigned and 64-bit integer conversions. One row per opcode, its cells
// by EVEX.pp, each for W0 and W1.

#include "engine/decoder/evex_cells.h"

namespace ferlo::decoder {
namespace {

using namespace evex;

// Scalar moves: the register form merges vvvv, the memory form has none.
constexpr Entry kMovss[2] = {I("vmovss", Vdq, Md), I("vmovss", Vdq, Hdq, Udq)};
// Slot 0 is the memory form, slot 1 the register form (mod 3). With mod 3 the low qword comes from
// the last operand and the high qword from the middle one, so three operands must be shown.
constexpr Entry kMovsd[2] = {I("vmovsd", Vdq, Mq), I("vmovsd", Vdq, Hdq, Udq)};
// The stores keep the slot order, memory first, but the ModRM r/m operand is now the destination.
// A register-to-register vmovss therefore has two encodings, opcode 10 and opcode 11, which differ
// in the field that names the destination.
constexpr Entry kMovssStore[2] = {I("vmovss", Md, Vdq), I("vmovss", Udq, Hdq, Vdq)};
// The F2 W1 cell of row 11 selects from this pair. The memory form writes one qword and has no
// middle operand; the register form still takes its upper qword from the middle operand.
constexpr Entry kMovsdStore[2] = {I("vmovsd", Mq, Vdq), I("vmovsd", Udq, Hdq, Vdq)};
// Here mod changes the mnemonic as well as the operand. The memory form loads a qword into the low
// half; with mod 3 the same opcode is vmovhlps, which takes the high qword of its last operand.
// The 66 form in row 12, vmovlpd, has no register counterpart and so needs no pair.
constexpr Entry kMovlps[2] = {I("vmovlps", Vdq, Hdq, Mq), I("vmovhlps", Vdq, Hdq, Udq)};
// The counterpart for the high half, used by row 16: memory gives vmovhps, and mod 3 gives
// vmovlhps, which moves the low qword of the last operand into the high half of the destination.
constexpr Entry kMovhps[2] = {I("vmovhps", Vdq, Hdq, Mq), I("vmovlhps", Vdq, Hdq, Udq)};
// movddup reads a qword at 128 bits, the whole vector above
constexpr Entry kMovddup[3] = {I("vmovddup", Vx, Wq), I("vmovddup", Vx, Wx), I("vmovddup", Vx, Wx)};
// The general-register moves and conversions: 64 bits with W1 in 64-bit code.
constexpr Entry kMovdTo[3] = {X, I("vmovd", Vdq, Ed), I("vmovq", Vdq, Eq)};
// Same slots as kMovdTo, with the general operand as destination, for row 7E. The operand size
// makes the choice because W1 alone does not mean a qword outside 64-bit code; the row wraps the
// selection in Wig for that reason. The F3 W1 cell of row 7E is a different vmovq, between vector
// registers or from memory.
constexpr Entry kMovdFrom[3] = {X, I("vmovd", Ed, Vdq), I("vmovq", Eq, Vdq)};
// A 32-bit integer converts to a double exactly: no rounding then.
constexpr Entry kCvtsi2sd[3] = {X, I("vcvtsi2sd", Vdq, Hdq, Ed), I("vcvtsi2sd", Vdq, Hdq, Eq).er()};
// The same split holds for unsigned sources. The largest dword, 4294967295, needs 32 bits and fits
// the 53-bit significand of a double, while a qword such as 9007199254740993 (2^53 + 1) does not
// and must be rounded. vcvtusi2ss has rounding at both sizes, since a float holds only 24 bits.
constexpr Entry kCvtusi2sd[3] = {X, I("vcvtusi2sd", Vdq, Hdq, Ed),
                                 I("vcvtusi2sd", Vdq, Hdq, Eq).er()};

// The shifts and rotates by an immediate, groups 12 to 14 (66 only); memory sources too.
// 66 0F 72: dword forms with W0, qword forms with W1.
constexpr Entry kShiftW[8] = {
    X, X, P("vpsrlw", Hx, Wx, Ib), X, P("vpsraw", Hx, Wx, Ib), X, P("vpsllw", Hx, Wx, Ib), X};
// The index is ModRM.reg, so each position is part of the encoding: 66 0F 72 /2 with W0 is vpsrld,
// /4 is vpsrad and /6 is vpslld. As reg is taken by that number, the destination is the vvvv
// register, and it is listed first. An entry moved by one slot would decode as another shift.
constexpr Entry kShiftD[8] = {Ps("vprord", Hx, Wx, Ib), Ps("vprold", Hx, Wx, Ib),
                              Ps("vpsrld", Hx, Wx, Ib), X,
                              Ps("vpsrad", Hx, Wx, Ib), X,
                              Ps("vpslld", Hx, Wx, Ib), X};
// Only the rotates and the arithmetic right shift have qword forms under this opcode. The logical
// qword shifts are in 66 0F 73, so 72 /2 with W1 finds no instruction, while 73 /2 with W1 is
// vpsrlq.
constexpr Entry kShiftQ[8] = {
    Pd("vprorq", Hx, Wx, Ib), Pd("vprolq", Hx, Wx, Ib), X, X, Pd("vpsraq", Hx, Wx, Ib), X, X, X};
// 66 0F 73: the byte shifts ignore W, the qword shifts take W1.
constexpr Entry kShiftDq[8] = {X, X, X, P("vpsrldq", Hx, Wx, Ib).nomask(),
                               X, X, X, P("vpslldq", Hx, Wx, Ib).nomask()};
// Slots 3 and 7 repeat those of kShiftDq because row 73 picks a whole group by W and the byte
// shifts exist under both values. A change to a byte shift must be made in both tables. Slots 2
// and 6 are the W1-only additions. The byte shifts take no opmask, the qword shifts do.
constexpr Entry kShiftDqQ[8] = {X, X, Pd("vpsrlq", Hx, Wx, Ib), P("vpsrldq", Hx, Wx, Ib).nomask(),
                                X, X, Pd("vpsllq", Hx, Wx, Ib), P("vpslldq", Hx, Wx, Ib).nomask()};

// A packed integer operation of any element width (66 only).
constexpr EvexRow Int(std::uint8_t opcode, WCell cell) {
    // The four cells follow EVEX.pp: none, 66, F3, F2. For vpaddd, Int(0xFE, ...) fills only the
    // second, so the other three prefixes find nothing at FE. An opcode with forms under further
    // prefixes, such as 6F or E6, has its row written out in full.
    return {opcode, {XX, cell, XX, XX}};
}
// Byte / word elements: W ignored.
constexpr EvexRow IntB(std::uint8_t opcode, const char* name) {
    // Fits only instructions with the usual three vector operands and ordinary masking. The byte
    // and word compares go through Cmp instead, since they write an opmask, and vpsadbw is written
    // out because it takes no mask.
    return Int(opcode, Pb(name));
}
// A shift by the count in an xmm register or 128 bits of memory.
constexpr Entry Shift(const char* name) {
    // The count operand stays 128 bits at each vector length: a 512-bit vpsrld still reads its
    // count from an xmm register. One count applies to all elements, unlike the variable shifts of
    // map 0F 38. The caller sets the W rule: ignored for words, W0 for dwords, W1 for qwords; in
    // row E2, W tells vpsrad from vpsraq.
    return P(name, Vx, Hx, Wdq);
}
// A compare into an opmask register.
constexpr Entry Cmp(Entry e) {
    // Works on a copy of a finished entry, so name, sources and modifiers stay and only the first
    // operand changes: vcmpss goes from Vdq, Hdq, Wd, Ib to KV, Hdq, Wd, Ib. The first operand
    // must be the destination. It takes a single entry, so it goes inside W0, Wig or ByW.
    e.op[0] = KV;
    return e;
}

// clang-format off
constexpr EvexRow kRows[] = {
    {0x10, {W0(P("vmovups", Vx, Wx)), W1(P("vmovupd", Vx, Wx)), W0(Sel(Kind::ByMod, kMovss).lig()), W1(Sel(Kind::ByMod, kMovsd).lig())}},
    {0x11, {W0(P("vmovups", Wx, Vx)), W1(P("vmovupd", Wx, Vx)), W0(Sel(Kind::ByMod, kMovssStore).lig()), W1(Sel(Kind::ByMod, kMovsdStore).lig())}},
    {0x12, {W0(Sel(Kind::ByMod, kMovlps).l128().nomask()), W1(P("vmovlpd", Vdq, Hdq, Mq).l128().nomask()),
            W0(P("vmovsldup", Vx, Wx)), W1(Sel(Kind::ByLength, kMovddup))}},
    {0x13, {W0(P("vmovlps", Mq, Vdq).l128().nomask()), W1(P("vmovlpd", Mq, Vdq).l128().nomask()), XX, XX}},
    {0x14, {W0(Ps("vunpcklps")), W1(Pd("vunpcklpd")), XX, XX}},
    {0x15, {W0(Ps("vunpckhps")), W1(Pd("vunpckhpd")), XX, XX}},
    {0x16, {W0(Sel(Kind::ByMod, kMovhps).l128().nomask()), W1(P("vmovhpd", Vdq, Hdq, Mq).l128().nomask()),
            W0(P("vmovshdup", Vx, Wx)), XX}},
    {0x17, {W0(P("vmovhps", Mq, Vdq).l128().nomask()), W1(P("vmovhpd", Mq, Vdq).l128().nomask()), XX, XX}},
    {0x28, {W0(P("vmovaps", Vx, Wx)), W1(P("vmovapd", Vx, Wx)), XX, XX}},
    {0x29, {W0(P("vmovaps", Wx, Vx)), W1(P("vmovapd", Wx, Vx)), XX, XX}},
    {0x2A, {XX, XX, Wig(S("vcvtsi2ss", Vdq, Hdq, Ey).er().nomask()), Wig(Sel(Kind::ByOperandSize, kCvtsi2sd).lig().nomask())}},
    {0x2B, {W0(P("vmovntps", Mx, Vx).nomask()), W1(P("vmovntpd", Mx, Vx).nomask()), XX, XX}},
    {0x2C, {XX, XX, Wig(S("vcvttss2si", Gy, Wd).sae()), Wig(S("vcvttsd2si", Gy, Wq).sae())}},
    {0x2D, {XX, XX, Wig(S("vcvtss2si", Gy, Wd).er()), Wig(S("vcvtsd2si", Gy, Wq).er())}},
    {0x2E, {W0(S("vucomiss", Vdq, Wd).sae().nomask()), W1(S("vucomisd", Vdq, Wq).sae().nomask()), XX, XX}},
    {0x2F, {W0(S("vcomiss", Vdq, Wd).sae().nomask()), W1(S("vcomisd", Vdq, Wq).sae().nomask()), XX, XX}},
    {0x51, {W0(Ps("vsqrtps", Vx, Wx).er()), W1(Pd("vsqrtpd", Vx, Wx).er()), W0(Ss("vsqrtss").er()), W1(Sd("vsqrtsd").er())}},
    {0x54, {W0(Ps("vandps")), W1(Pd("vandpd")), XX, XX}},
    {0x55, {W0(Ps("vandnps")), W1(Pd("vandnpd")), XX, XX}},
    {0x56, {W0(Ps("vorps")), W1(Pd("vorpd")), XX, XX}},
    {0x57, {W0(Ps("vxorps")), W1(Pd("vxorpd")), XX, XX}},
    {0x58, {W0(Ps("vaddps").er()), W1(Pd("vaddpd").er()), W0(Ss("vaddss").er()), W1(Sd("vaddsd").er())}},
    {0x59, {W0(Ps("vmulps").er()), W1(Pd("vmulpd").er()), W0(Ss("vmulss").er()), W1(Sd("vmulsd").er())}},
    {0x5A, {W0(Ps("vcvtps2pd", Vx, Wh).sae()), W1(Pd("vcvtpd2ps", Vh, Wx).er()), W0(Ss("vcvtss2sd").sae()), W1(Sd("vcvtsd2ss").er())}},
    {0x5B, {ByW(Ps("vcvtdq2ps", Vx, Wx).er(), Pd("vcvtqq2ps", Vh, Wx).er()), W0(Ps("vcvtps2dq", Vx, Wx).er()),
            W0(Ps("vcvttps2dq", Vx, Wx).sae()), XX}},
    {0x5C, {W0(Ps("vsubps").er()), W1(Pd("vsubpd").er()), W0(Ss("vsubss").er()), W1(Sd("vsubsd").er())}},
    {0x5D, {W0(Ps("vminps").sae()), W1(Pd("vminpd").sae()), W0(Ss("vminss").sae()), W1(Sd("vminsd").sae())}},
    {0x5E, {W0(Ps("vdivps").er()), W1(Pd("vdivpd").er()), W0(Ss("vdivss").er()), W1(Sd("vdivsd").er())}},
    {0x5F, {W0(Ps("vmaxps").sae()), W1(Pd("vmaxpd").sae()), W0(Ss("vmaxss").sae()), W1(Sd("vmaxsd").sae())}},
    IntB(0x60, "vpunpcklbw"), IntB(0x61, "vpunpcklwd"), Int(0x62, W0(Ps("vpunpckldq"))), IntB(0x63, "vpacksswb"),
    Int(0x64, Wig(Cmp(P("vpcmpgtb")))), Int(0x65, Wig(Cmp(P("vpcmpgtw")))), Int(0x66, W0(Cmp(Ps("vpcmpgtd")))),
    IntB(0x67, "vpackuswb"), IntB(0x68, "vpunpckhbw"), IntB(0x69, "vpunpckhwd"), Int(0x6A, W0(Ps("vpunpckhdq"))),
    Int(0x6B, W0(Ps("vpackssdw"))), Int(0x6C, W1(Pd("vpunpcklqdq"))), Int(0x6D, W1(Pd("vpunpckhqdq"))),
    {0x6E, {XX, Wig(Sel(Kind::ByOperandSize, kMovdTo).l128().nomask()), XX, XX}},
    {0x6F, {XX, ByW(P("vmovdqa32", Vx, Wx), P("vmovdqa64", Vx, Wx)), ByW(P("vmovdqu32", Vx, Wx), P("vmovdqu64", Vx, Wx)),
            ByW(P("vmovdqu8", Vx, Wx), P("vmovdqu16", Vx, Wx))}},
    {0x70, {XX, W0(Ps("vpshufd", Vx, Wx, Ib)), Wig(P("vpshufhw", Vx, Wx, Ib)), Wig(P("vpshuflw", Vx, Wx, Ib))}},
    {0x71, {XX, Wig(Grp(kShiftW)), XX, XX}},
    {0x72, {XX, ByW(Grp(kShiftD), Grp(kShiftQ)), XX, XX}},
    {0x73, {XX, ByW(Grp(kShiftDq), Grp(kShiftDqQ)), XX, XX}},
    Int(0x74, Wig(Cmp(P("vpcmpeqb")))), Int(0x75, Wig(Cmp(P("vpcmpeqw")))), Int(0x76, W0(Cmp(Ps("vpcmpeqd")))),
    {0x78, {ByW(Ps("vcvttps2udq", Vx, Wx).sae(), Pd("vcvttpd2udq", Vh, Wx).sae()),
            ByW(Ps("vcvttps2uqq", Vx, Wh).sae(), Pd("vcvttpd2uqq", Vx, Wx).sae()),
            Wig(S("vcvttss2usi", Gy, Wd).sae()), Wig(S("vcvttsd2usi", Gy, Wq).sae())}},
    {0x79, {ByW(Ps("vcvtps2udq", Vx, Wx).er(), Pd("vcvtpd2udq", Vh, Wx).er()),
            ByW(Ps("vcvtps2uqq", Vx, Wh).er(), Pd("vcvtpd2uqq", Vx, Wx).er()),
            Wig(S("vcvtss2usi", Gy, Wd).er()), Wig(S("vcvtsd2usi", Gy, Wq).er())}},
    {0x7A, {XX, ByW(Ps("vcvttps2qq", Vx, Wh).sae(), Pd("vcvttpd2qq", Vx, Wx).sae()),
            ByW(Ps("vcvtudq2pd", Vx, Wh), Pd("vcvtuqq2pd", Vx, Wx).er()),
            ByW(Ps("vcvtudq2ps", Vx, Wx).er(), Pd("vcvtuqq2ps", Vh, Wx).er())}},
    {0x7B, {XX, ByW(Ps("vcvtps2qq", Vx, Wh).er(), Pd("vcvtpd2qq", Vx, Wx).er()),
            Wig(S("vcvtusi2ss", Vdq, Hdq, Ey).er().nomask()), Wig(Sel(Kind::ByOperandSize, kCvtusi2sd).lig().nomask())}},
    {0x7E, {XX, Wig(Sel(Kind::ByOperandSize, kMovdFrom).l128().nomask()), W1(P("vmovq", Vdq, Wq).l128().nomask()), XX}},
    {0x7F, {XX, ByW(P("vmovdqa32", Wx, Vx), P("vmovdqa64", Wx, Vx)), ByW(P("vmovdqu32", Wx, Vx), P("vmovdqu64", Wx, Vx)),
            ByW(P("vmovdqu8", Wx, Vx), P("vmovdqu16", Wx, Vx))}},
    {0xC2, {W0(Cmp(Ps("vcmpps", Vx, Hx, Wx, Ib).sae())), W1(Cmp(Pd("vcmppd", Vx, Hx, Wx, Ib).sae())),
            W0(Cmp(S("vcmpss", Vdq, Hdq, Wd, Ib).sae())), W1(Cmp(S("vcmpsd", Vdq, Hdq, Wq, Ib).sae()))}},
    {0xC4, {XX, Wig(P("vpinsrw", Vdq, Hdq, RdMw, Ib).l128().nomask()), XX, XX}},
    {0xC5, {XX, Wig(P("vpextrw", Gd, Udq, Ib).l128()), XX, XX}},
    {0xC6, {W0(Ps("vshufps", Vx, Hx, Wx, Ib)), W1(Pd("vshufpd", Vx, Hx, Wx, Ib)), XX, XX}},
    Int(0xD1, Wig(Shift("vpsrlw"))), Int(0xD2, W0(Shift("vpsrld"))), Int(0xD3, W1(Shift("vpsrlq"))),
    Int(0xD4, W1(Pd("vpaddq"))), IntB(0xD5, "vpmullw"),
    {0xD6, {XX, W1(P("vmovq", Wq, Vdq).l128().nomask()), XX, XX}},
    IntB(0xD8, "vpsubusb"), IntB(0xD9, "vpsubusw"), IntB(0xDA, "vpminub"), Int(0xDB, PsPd("vpandd", "vpandq")),
    IntB(0xDC, "vpaddusb"), IntB(0xDD, "vpaddusw"), IntB(0xDE, "vpmaxub"), Int(0xDF, PsPd("vpandnd", "vpandnq")),
    IntB(0xE0, "vpavgb"), Int(0xE1, Wig(Shift("vpsraw"))), Int(0xE2, ByW(Shift("vpsrad"), Shift("vpsraq"))),
    IntB(0xE3, "vpavgw"), IntB(0xE4, "vpmulhuw"), IntB(0xE5, "vpmulhw"),
    {0xE6, {XX, W1(Pd("vcvttpd2dq", Vh, Wx).sae()), ByW(Ps("vcvtdq2pd", Vx, Wh), Pd("vcvtqq2pd", Vx, Wx).er()),
            W1(Pd("vcvtpd2dq", Vh, Wx).er())}},
    {0xE7, {XX, W0(P("vmovntdq", Mx, Vx).nomask()), XX, XX}},
    IntB(0xE8, "vpsubsb"), IntB(0xE9, "vpsubsw"), IntB(0xEA, "vpminsw"), Int(0xEB, PsPd("vpord", "vporq")),
    IntB(0xEC, "vpaddsb"), IntB(0xED, "vpaddsw"), IntB(0xEE, "vpmaxsw"), Int(0xEF, PsPd("vpxord", "vpxorq")),
    Int(0xF1, Wig(Shift("vpsllw"))), Int(0xF2, W0(Shift("vpslld"))), Int(0xF3, W1(Shift("vpsllq"))),
    Int(0xF4, W1(Pd("vpmuludq"))), IntB(0xF5, "vpmaddwd"), Int(0xF6, Wig(P("vpsadbw").nomask())),
    IntB(0xF8, "vpsubb"), IntB(0xF9, "vpsubw"), Int(0xFA, W0(Ps("vpsubd"))), Int(0xFB, W1(Pd("vpsubq"))),
    IntB(0xFC, "vpaddb"), IntB(0xFD, "vpaddw"), Int(0xFE, W0(Ps("vpaddd"))),
};
// clang-format on

static_assert(InOpcodeOrder(kRows));

}  // namespace

// The map is built from kRows during compilation; a row that could not be evaluated then would
// stop the build, and no start-up code runs. New rows must go in at their place by opcode, or the
// assertion above fails. Opcodes without a row, such as 77, have no instruction in this map.
constinit const EvexMap kEvexMap0F = BuildEvexMap(kRows);

}  // namespace ferlo::decoder
