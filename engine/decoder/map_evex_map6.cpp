// The EVEX map 6 (62, mmm 110): AVX512-FP16, the half-precision forms of the three-byte map's
// FMA, scale, exponent and reciprocal instructions and the complex multiplies. One row per
// opcode, its cells by EVEX.pp, each for W0 and W1.

#include "engine/decoder/evex_cells.h"

namespace ferlo::decoder {
namespace {

using namespace evex;

// Packed half precision, broadcast of one word: name Vx, Hx, Wx; the scalar: Vdq, Hdq, Ww.
constexpr Entry Ph(const char* name) {
    return I(name, Vx, Hx, Wx).b16();
}
constexpr Entry Sh(const char* name) {
    return I(name, Vdq, Hdq, Ww).lig();
}
// 66 with W0.
constexpr EvexRow Half(std::uint8_t opcode, Entry cell) {
    return {opcode, {XX, W0(cell), XX, XX}};
}
// FMA: packed and scalar.
constexpr EvexRow Fma(std::uint8_t opcode, const char* name) {
    return Half(opcode, Ph(name).er());
}
constexpr EvexRow FmaS(std::uint8_t opcode, const char* name) {
    return Half(opcode, Sh(name).er());
}
// The complex multiplies: a complex value is a pair of halves, broadcast as a dword; F3
// multiplies, F2 multiplies by the conjugate; the destination is none of the sources.
constexpr EvexRow Complex(std::uint8_t opcode, const char* f3, const char* f2) {
    return {opcode, {XX, XX, W0(Ps(f3).er().apart()), W0(Ps(f2).er().apart())}};
}
constexpr EvexRow ComplexS(std::uint8_t opcode, const char* f3, const char* f2) {
    return {opcode, {XX, XX, W0(Ss(f3).er().apart()), W0(Ss(f2).er().apart())}};
}

// clang-format off
constexpr EvexRow kRows[] = {
    {0x13, {W0(S("vcvtsh2ss", Vdq, Hdq, Ww).sae()), W0(P("vcvtph2psx", Vx, Wh).b16().sae()), XX, XX}},
    Half(0x2C, Ph("vscalefph").er()), Half(0x2D, Sh("vscalefsh").er()),
    Half(0x42, P("vgetexpph", Vx, Wx).b16().sae()), Half(0x43, Sh("vgetexpsh").sae()),
    Half(0x4C, P("vrcpph", Vx, Wx).b16()), Half(0x4D, Sh("vrcpsh")),
    Half(0x4E, P("vrsqrtph", Vx, Wx).b16()), Half(0x4F, Sh("vrsqrtsh")),
    Complex(0x56, "vfmaddcph", "vfcmaddcph"), ComplexS(0x57, "vfmaddcsh", "vfcmaddcsh"),
    Fma(0x96, "vfmaddsub132ph"), Fma(0x97, "vfmsubadd132ph"), Fma(0x98, "vfmadd132ph"), FmaS(0x99, "vfmadd132sh"),
    Fma(0x9A, "vfmsub132ph"), FmaS(0x9B, "vfmsub132sh"), Fma(0x9C, "vfnmadd132ph"), FmaS(0x9D, "vfnmadd132sh"),
    Fma(0x9E, "vfnmsub132ph"), FmaS(0x9F, "vfnmsub132sh"),
    Fma(0xA6, "vfmaddsub213ph"), Fma(0xA7, "vfmsubadd213ph"), Fma(0xA8, "vfmadd213ph"), FmaS(0xA9, "vfmadd213sh"),
    Fma(0xAA, "vfmsub213ph"), FmaS(0xAB, "vfmsub213sh"), Fma(0xAC, "vfnmadd213ph"), FmaS(0xAD, "vfnmadd213sh"),
    Fma(0xAE, "vfnmsub213ph"), FmaS(0xAF, "vfnmsub213sh"),
    Fma(0xB6, "vfmaddsub231ph"), Fma(0xB7, "vfmsubadd231ph"), Fma(0xB8, "vfmadd231ph"), FmaS(0xB9, "vfmadd231sh"),
    Fma(0xBA, "vfmsub231ph"), FmaS(0xBB, "vfmsub231sh"), Fma(0xBC, "vfnmadd231ph"), FmaS(0xBD, "vfnmadd231sh"),
    Fma(0xBE, "vfnmsub231ph"), FmaS(0xBF, "vfnmsub231sh"),
    Complex(0xD6, "vfmulcph", "vfcmulcph"), ComplexS(0xD7, "vfmulcsh", "vfcmulcsh"),
};
// clang-format on

static_assert(InOpcodeOrder(kRows));

}  // namespace

constinit const EvexMap kEvexMap6 = BuildEvexMap(kRows);

}  // namespace ferlo::decoder
