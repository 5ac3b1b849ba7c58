// The EVEX map 5 (62, mmm 101): AVX512-FP16, the half-precision forms of the two-byte map's
// arithmetic, moves and conversions. One row per opcode, its cells by EVEX.pp, each for W0 and
// W1.

#include "engine/decoder/evex_cells.h"

namespace ferlo::decoder {
namespace {

using namespace evex;

// Packed half precision, broadcast of one word: name Vx, Hx, Wx, or the operands given.
constexpr Entry Ph(const char* name) {
    return I(name, Vx, Hx, Wx).b16();
}
constexpr Entry Ph(const char* name, Op a, Op b) {
    return I(name, a, b).b16();
}
// Scalar half precision: name Vdq, Hdq, Ww.
constexpr Entry Sh(const char* name) {
    return I(name, Vdq, Hdq, Ww).lig();
}
// The packed (no prefix) and scalar (F3) forms of one operation.
constexpr EvexRow Arith(std::uint8_t opcode, const char* packed, const char* scalar) {
    return {opcode, {W0(Ph(packed).er()), XX, W0(Sh(scalar).er()), XX}};
}
constexpr EvexRow ArithSae(std::uint8_t opcode, const char* packed, const char* scalar) {
    return {opcode, {W0(Ph(packed).sae()), XX, W0(Sh(scalar).sae()), XX}};
}

// The general-register conversions: W1 (64 bits) in 64-bit code only.
constexpr WCell Gpr(Entry e) {
    return ByW(e, e.o64());
}

constexpr Entry kMovsh[2] = {I("vmovsh", Vdq, Mw), I("vmovsh", Vdq, Hdq, Udq)};
constexpr Entry kMovshStore[2] = {I("vmovsh", Mw, Vdq), I("vmovsh", Udq, Hdq, Vdq)};

// clang-format off
constexpr EvexRow kRows[] = {
    {0x10, {XX, XX, W0(Sel(Kind::ByMod, kMovsh).lig()), XX}},
    {0x11, {XX, XX, W0(Sel(Kind::ByMod, kMovshStore).lig()), XX}},
    {0x1D, {W0(S("vcvtss2sh", Vdq, Hdq, Wd).er()), W0(Ps("vcvtps2phx", Vh, Wx).er()), XX, XX}},
    {0x2A, {XX, XX, Gpr(S("vcvtsi2sh", Vdq, Hdq, Ey).er().nomask()), XX}},
    {0x2C, {XX, XX, Gpr(S("vcvttsh2si", Gy, Ww).sae()), XX}},
    {0x2D, {XX, XX, Gpr(S("vcvtsh2si", Gy, Ww).er()), XX}},
    {0x2E, {W0(S("vucomish", Vdq, Ww).sae().nomask()), XX, XX, XX}},
    {0x2F, {W0(S("vcomish", Vdq, Ww).sae().nomask()), XX, XX, XX}},
    {0x51, {W0(Ph("vsqrtph", Vx, Wx).er()), XX, W0(Sh("vsqrtsh").er()), XX}},
    Arith(0x58, "vaddph", "vaddsh"), Arith(0x59, "vmulph", "vmulsh"),
    {0x5A, {W0(Ph("vcvtph2pd", Vx, Wqr).sae()), W1(Pd("vcvtpd2ph", Vdq, Wx).er()),
            W0(S("vcvtsh2sd", Vdq, Hdq, Ww).sae()), W1(S("vcvtsd2sh", Vdq, Hdq, Wq).er())}},
    {0x5B, {ByW(Ps("vcvtdq2ph", Vh, Wx).er(), Pd("vcvtqq2ph", Vdq, Wx).er()), W0(Ph("vcvtph2dq", Vx, Wh).er()),
            W0(Ph("vcvttph2dq", Vx, Wh).sae()), XX}},
    Arith(0x5C, "vsubph", "vsubsh"), ArithSae(0x5D, "vminph", "vminsh"),
    Arith(0x5E, "vdivph", "vdivsh"), ArithSae(0x5F, "vmaxph", "vmaxsh"),
    {0x6E, {XX, Wig(P("vmovw", Vdq, RdMw).l128().nomask()), XX, XX}},
    {0x78, {W0(Ph("vcvttph2udq", Vx, Wh).sae()), W0(Ph("vcvttph2uqq", Vx, Wqr).sae()),
            Gpr(S("vcvttsh2usi", Gy, Ww).sae()), XX}},
    {0x79, {W0(Ph("vcvtph2udq", Vx, Wh).er()), W0(Ph("vcvtph2uqq", Vx, Wqr).er()),
            Gpr(S("vcvtsh2usi", Gy, Ww).er()), XX}},
    {0x7A, {XX, W0(Ph("vcvttph2qq", Vx, Wqr).sae()), XX,
            ByW(Ps("vcvtudq2ph", Vh, Wx).er(), Pd("vcvtuqq2ph", Vdq, Wx).er())}},
    {0x7B, {XX, W0(Ph("vcvtph2qq", Vx, Wqr).er()), Gpr(S("vcvtusi2sh", Vdq, Hdq, Ey).er().nomask()), XX}},
    {0x7C, {W0(Ph("vcvttph2uw", Vx, Wx).sae()), W0(Ph("vcvttph2w", Vx, Wx).sae()), XX, XX}},
    {0x7D, {W0(Ph("vcvtph2uw", Vx, Wx).er()), W0(Ph("vcvtph2w", Vx, Wx).er()),
            W0(Ph("vcvtw2ph", Vx, Wx).er()), W0(Ph("vcvtuw2ph", Vx, Wx).er())}},
    {0x7E, {XX, Wig(P("vmovw", RdMw, Vdq).l128().nomask()), XX, XX}},
};
// clang-format on

static_assert(InOpcodeOrder(kRows));

}  // namespace

constinit const EvexMap kEvexMap5 = BuildEvexMap(kRows);

}  // namespace ferlo::decoder
