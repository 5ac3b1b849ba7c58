// The EVEX map 0F 3A (62, mmm 011): AVX-512 F, BW, DQ and their later extensions, every
// instruction with an immediate byte: permutes, lane inserts and extracts, compares into an
// opmask, ternary logic, the range, reduce, fix-up and class tests, and the FP16 forms that
// share the map. One row per opcode, its cells by EVEX.pp, each for W0 and W1.

#include "engine/decoder/evex_cells.h"

namespace ferlo::decoder {
namespace {

using namespace evex;

// 66 only.
constexpr EvexRow Int(std::uint8_t opcode, WCell cell) {
    return {opcode, {XX, cell, XX, XX}};
}
// 66, and the FP16 form without prefix.
constexpr EvexRow IntNp(std::uint8_t opcode, WCell cell, WCell np) {
    return {opcode, {np, cell, XX, XX}};
}
// name Vx, Hx, Wx, Ib: single / dword elements with W0, double / qword with W1.
constexpr WCell PIb(const char* single, const char* dual) {
    return ByW(Ps(single, Vx, Hx, Wx, Ib), Pd(dual, Vx, Hx, Wx, Ib));
}
// name Vx, Wx, Ib
constexpr WCell UnaryIb(const char* single, const char* dual) {
    return ByW(Ps(single, Vx, Wx, Ib), Pd(dual, Vx, Wx, Ib));
}
// The scalar forms: name Vdq, Hdq, Wd / Wq, Ib.
constexpr WCell ScalarIb(const char* single, const char* dual) {
    return ByW(S(single, Vdq, Hdq, Wd, Ib), S(dual, Vdq, Hdq, Wq, Ib));
}
// A compare into an opmask register.
constexpr Entry ToMask(Entry e) {
    e.op[0] = KV;
    return e;
}
constexpr WCell ToMask(WCell cell) {
    return {ToMask(cell.w0), ToMask(cell.w1)};
}
// The 256- and 512-bit forms only; the 512-bit form only.
constexpr WCell Wide(WCell cell) {
    return {cell.w0.l256().l512(), cell.w1.l256().l512()};
}
constexpr WCell Full(WCell cell) {
    return {cell.w0.l512(), cell.w1.l512()};
}
// An insert of 128 or 256 bits, an extract of them.
constexpr WCell Insert(const char* w0, const char* w1, Op part) {
    return ByW(P(w0, Vx, Hx, part, Ib), P(w1, Vx, Hx, part, Ib));
}
constexpr WCell Extract(const char* w0, const char* w1, Op part) {
    return ByW(P(w0, part, Vx, Ib), P(w1, part, Vx, Ib));
}
// The general-register extracts and inserts: qword with W1 in 64-bit code.
constexpr Entry kPextrd[3] = {X, P("vpextrd", Ed, Vdq, Ib), P("vpextrq", Eq, Vdq, Ib)};
constexpr Entry kPinsrd[3] = {X, P("vpinsrd", Vdq, Hdq, Ed, Ib), P("vpinsrq", Vdq, Hdq, Eq, Ib)};

// clang-format off
constexpr EvexRow kRows[] = {
    Int(0x00, Wide(W1(Pd("vpermq", Vx, Wx, Ib)))), Int(0x01, Wide(W1(Pd("vpermpd", Vx, Wx, Ib)))),
    Int(0x03, PIb("valignd", "valignq")),
    Int(0x04, W0(Ps("vpermilps", Vx, Wx, Ib))), Int(0x05, W1(Pd("vpermilpd", Vx, Wx, Ib))),
    IntNp(0x08, W0(Ps("vrndscaleps", Vx, Wx, Ib).sae()), W0(P("vrndscaleph", Vx, Wx, Ib).b16().sae())),
    Int(0x09, W1(Pd("vrndscalepd", Vx, Wx, Ib).sae())),
    IntNp(0x0A, W0(S("vrndscaless", Vdq, Hdq, Wd, Ib).sae()), W0(S("vrndscalesh", Vdq, Hdq, Ww, Ib).sae())),
    Int(0x0B, W1(S("vrndscalesd", Vdq, Hdq, Wq, Ib).sae())),
    Int(0x0F, Wig(P("vpalignr", Vx, Hx, Wx, Ib))),
    Int(0x14, Wig(P("vpextrb", RdMb, Vdq, Ib).l128())), Int(0x15, Wig(P("vpextrw", RdMw, Vdq, Ib).l128())),
    Int(0x16, Wig(Sel(Kind::ByOperandSize, kPextrd).l128())), Int(0x17, Wig(P("vextractps", Ed, Vdq, Ib).l128())),
    Int(0x18, Wide(Insert("vinsertf32x4", "vinsertf64x2", Wdq))),
    Int(0x19, Wide(Extract("vextractf32x4", "vextractf64x2", Wdq))),
    Int(0x1A, Full(Insert("vinsertf32x8", "vinsertf64x4", Wqq))),
    Int(0x1B, Full(Extract("vextractf32x8", "vextractf64x4", Wqq))),
    Int(0x1D, W0(P("vcvtps2ph", Wh, Vx, Ib).sae())),
    Int(0x1E, ToMask(PIb("vpcmpud", "vpcmpuq"))), Int(0x1F, ToMask(PIb("vpcmpd", "vpcmpq"))),
    Int(0x20, Wig(P("vpinsrb", Vdq, Hdq, RdMb, Ib).l128().nomask())),
    Int(0x21, W0(P("vinsertps", Vdq, Hdq, Wd, Ib).l128().nomask())),
    Int(0x22, Wig(Sel(Kind::ByOperandSize, kPinsrd).l128().nomask())),
    Int(0x23, Wide(PIb("vshuff32x4", "vshuff64x2"))),
    Int(0x25, PIb("vpternlogd", "vpternlogq")),
    IntNp(0x26, Sae(UnaryIb("vgetmantps", "vgetmantpd")), W0(P("vgetmantph", Vx, Wx, Ib).b16().sae())),
    IntNp(0x27, Sae(ScalarIb("vgetmantss", "vgetmantsd")), W0(S("vgetmantsh", Vdq, Hdq, Ww, Ib).sae())),
    Int(0x38, Wide(Insert("vinserti32x4", "vinserti64x2", Wdq))),
    Int(0x39, Wide(Extract("vextracti32x4", "vextracti64x2", Wdq))),
    Int(0x3A, Full(Insert("vinserti32x8", "vinserti64x4", Wqq))),
    Int(0x3B, Full(Extract("vextracti32x8", "vextracti64x4", Wqq))),
    Int(0x3E, ByW(ToMask(P("vpcmpub", Vx, Hx, Wx, Ib)), ToMask(P("vpcmpuw", Vx, Hx, Wx, Ib)))),
    Int(0x3F, ByW(ToMask(P("vpcmpb", Vx, Hx, Wx, Ib)), ToMask(P("vpcmpw", Vx, Hx, Wx, Ib)))),
    Int(0x42, W0(P("vdbpsadbw", Vx, Hx, Wx, Ib))),
    Int(0x43, Wide(PIb("vshufi32x4", "vshufi64x2"))),
    Int(0x44, Wig(P("vpclmulqdq", Vx, Hx, Wx, Ib).With(kPclmulAlias).nomask())),
    Int(0x50, Sae(PIb("vrangeps", "vrangepd"))), Int(0x51, Sae(ScalarIb("vrangess", "vrangesd"))),
    Int(0x54, Sae(PIb("vfixupimmps", "vfixupimmpd"))), Int(0x55, Sae(ScalarIb("vfixupimmss", "vfixupimmsd"))),
    IntNp(0x56, Sae(UnaryIb("vreduceps", "vreducepd")), W0(P("vreduceph", Vx, Wx, Ib).b16().sae())),
    IntNp(0x57, Sae(ScalarIb("vreducess", "vreducesd")), W0(S("vreducesh", Vdq, Hdq, Ww, Ib).sae())),
    IntNp(0x66, ByW(Ps("vfpclassps", KV, Wx, Ib), Pd("vfpclasspd", KV, Wx, Ib)), W0(P("vfpclassph", KV, Wx, Ib).b16())),
    IntNp(0x67, ByW(S("vfpclassss", KV, Wd, Ib), S("vfpclasssd", KV, Wq, Ib)), W0(S("vfpclasssh", KV, Ww, Ib))),
    Int(0x70, W1(P("vpshldw", Vx, Hx, Wx, Ib))), Int(0x71, PIb("vpshldd", "vpshldq")),
    Int(0x72, W1(P("vpshrdw", Vx, Hx, Wx, Ib))), Int(0x73, PIb("vpshrdd", "vpshrdq")),
    {0xC2, {W0(ToMask(P("vcmpph", Vx, Hx, Wx, Ib).b16().sae())), XX, W0(ToMask(S("vcmpsh", Vdq, Hdq, Ww, Ib).sae())), XX}},
    Int(0xCE, W1(Pd("vgf2p8affineqb", Vx, Hx, Wx, Ib))), Int(0xCF, W1(Pd("vgf2p8affineinvqb", Vx, Hx, Wx, Ib))),
};
// clang-format on

static_assert(InOpcodeOrder(kRows));

}  // namespace

constinit const EvexMap kEvexMap0F3A = BuildEvexMap(kRows);

}  // namespace ferlo::decoder
