// The VEX map 0F 38 (C4 with m-mmmm 00010): AVX and AVX2 forms of the three-byte map's SSE
// instructions, the broadcasts, permutes, masked moves, variable shifts and gathers of AVX2, FMA,
// F16C, AVX-VNNI (and its INT8 and INT16 forms), AVX-IFMA, AVX-NE-CONVERT, GFNI, VAES, SHA512,
// SM3, SM4, BMI1 / BMI2 and the AMX tile instructions (with AMX-FP16). One row per opcode, its
// cells by VEX.pp.

#include "engine/decoder/vector_map.h"
#include "engine/decoder/vector_operands.h"

namespace ferlo::decoder {
namespace {

using namespace vector_operands;

// Builds, at compile time, the table that turns an opcode of this VEX map and its VEX.pp into an
// instruction cell. Small builders shape the cells: packed and scalar operand patterns, rows valid
// under 66 only, and pairs chosen by VEX.W. Pairs and ModRM groups sit in separate arrays that
// selector cells point to, so a lookup may step from a row's cell into one of them before it
// reaches a name. Rows list their cells in the order none, 66, F3, F2, and must be in opcode
// order, which a static_assert enforces. The finished cells are exposed through a single
// OpcodeMap.
constexpr Entry P(const char* name) {
    return I(name, Vx, Hx, Wx);
}
// The operand codes name fixed sizes instead of x, so VEX.L does not widen a scalar form, and
// lig() accepts any length. This serves as the W = 0 half of the scalar FMA pairs.
constexpr Entry Sd(const char* name) {
    return I(name, Vdq, Hdq, Wd).lig();
}
// The same shape with a qword last source, for the W = 1 half.
constexpr Entry Sq(const char* name) {
    return I(name, Vdq, Hdq, Wq).lig();
}
// 66 only
constexpr VectorRow Int(std::uint8_t opcode, Entry cell) {
    // Rules such as w0() or l256() travel on the cell, so the caller sets them before passing it
    // in. Int(0x17, cell) gives {0x17, {X, cell, X, X}}: the forms with no prefix, F3 or F2 fail.
    return {opcode, {X, cell, X, X}};
}
// Shorthand for cells with no rule on W and no named length. An instruction that fixes either must
// use the other overload, as vpermps does with P("vpermps").w0().l256().
constexpr VectorRow Int(std::uint8_t opcode, const char* name) {
    return Int(opcode, P(name));
}
// 66, by VEX.W
constexpr VectorRow ByW(std::uint8_t opcode, const Entry* byW) {
    // byW must point to two entries, W = 0 first. Only the pointer is stored, without a size, so
    // the array needs static storage and nothing here would catch a shorter one.
    return Int(opcode, Sel(Kind::ByRexW, byW));
}

// AVX2: by VEX.W the dword and the qword form.
constexpr Entry kPsrlv[2] = {P("vpsrlvd"), P("vpsrlvq")};
// The arithmetic right shift has no such pair: row 0x46 holds vpsravd alone with w0(), so W = 1
// fails there.
constexpr Entry kPsllv[2] = {P("vpsllvd"), P("vpsllvq")};
constexpr Entry kPmaskmov[2] = {I("vpmaskmovd", Vx, Hx, Mx), I("vpmaskmovq", Vx, Hx, Mx)};
// The store swaps the first and last operands of the load, while the mask stays in the middle as
// Hx.
constexpr Entry kPmaskmovStore[2] = {I("vpmaskmovd", Mx, Hx, Vx), I("vpmaskmovq", Mx, Hx, Vx)};
// The gathers: destination, vector-indexed memory, mask.
constexpr Entry kGatherD[2] = {I("vpgatherdd", Vx, VMxd, Hx), I("vpgatherdq", Vx, VMhq, Hx)};
// Qword indices limit the element count, so the dword form fills only half a vector and its mask
// is halved too. With VEX.L = 1, four indices in a ymm register load four dwords into an xmm
// register.
constexpr Entry kGatherQ[2] = {I("vpgatherqd", Vh, VMxd, Hh), I("vpgatherqq", Vx, VMxq, Hx)};
// In the W = 1 form the index is the half-size operand: four dword indices in an xmm register are
// enough for four doubles in a ymm register.
constexpr Entry kGatherDp[2] = {I("vgatherdps", Vx, VMxd, Hx), I("vgatherdpd", Vx, VMhq, Hx)};
constexpr Entry kGatherQp[2] = {I("vgatherqps", Vh, VMxd, Hh), I("vgatherqpd", Vx, VMxq, Hx)};

// FMA by VEX.W: single precision, double precision; packed, or scalar of any VEX.L.
constexpr Entry kFmaddsub132[2] = {P("vfmaddsub132ps"), P("vfmaddsub132pd")};
// Alternates the opposite way to vfmaddsub: even elements add and odd ones subtract. Since both
// work across elements, neither has a scalar table.
constexpr Entry kFmsubadd132[2] = {P("vfmsubadd132ps"), P("vfmsubadd132pd")};
// The digits give the operand order: 132 computes op1 * op3 + op2, 213 computes op2 * op1 + op3,
// and 231 computes op2 * op3 + op1. The destination is op1 in each case.
constexpr Entry kFmadd132[2] = {P("vfmadd132ps"), P("vfmadd132pd")};
// In the rows, a scalar table takes the odd opcode after its packed partner: 0x98 is packed and
// 0x99 scalar. The 213 and 231 forms repeat this at +0x10 and +0x20, so 0xA9 and 0xB9.
constexpr Entry kFmadd132s[2] = {Sd("vfmadd132ss"), Sq("vfmadd132sd")};
constexpr Entry kFmsub132[2] = {P("vfmsub132ps"), P("vfmsub132pd")};
constexpr Entry kFmsub132s[2] = {Sd("vfmsub132ss"), Sq("vfmsub132sd")};
// The n negates the product, not the sum: -(a * b) + c here, and -(a * b) - c for vfnmsub.
constexpr Entry kFnmadd132[2] = {P("vfnmadd132ps"), P("vfnmadd132pd")};
constexpr Entry kFnmadd132s[2] = {Sd("vfnmadd132ss"), Sq("vfnmadd132sd")};
constexpr Entry kFnmsub132[2] = {P("vfnmsub132ps"), P("vfnmsub132pd")};
constexpr Entry kFnmsub132s[2] = {Sd("vfnmsub132ss"), Sq("vfnmsub132sd")};
constexpr Entry kFmaddsub213[2] = {P("vfmaddsub213ps"), P("vfmaddsub213pd")};
constexpr Entry kFmsubadd213[2] = {P("vfmsubadd213ps"), P("vfmsubadd213pd")};
constexpr Entry kFmadd213[2] = {P("vfmadd213ps"), P("vfmadd213pd")};
constexpr Entry kFmadd213s[2] = {Sd("vfmadd213ss"), Sq("vfmadd213sd")};
constexpr Entry kFmsub213[2] = {P("vfmsub213ps"), P("vfmsub213pd")};
constexpr Entry kFmsub213s[2] = {Sd("vfmsub213ss"), Sq("vfmsub213sd")};
constexpr Entry kFnmadd213[2] = {P("vfnmadd213ps"), P("vfnmadd213pd")};
constexpr Entry kFnmadd213s[2] = {Sd("vfnmadd213ss"), Sq("vfnmadd213sd")};
constexpr Entry kFnmsub213[2] = {P("vfnmsub213ps"), P("vfnmsub213pd")};
constexpr Entry kFnmsub213s[2] = {Sd("vfnmsub213ss"), Sq("vfnmsub213sd")};
constexpr Entry kFmaddsub231[2] = {P("vfmaddsub231ps"), P("vfmaddsub231pd")};
constexpr Entry kFmsubadd231[2] = {P("vfmsubadd231ps"), P("vfmsubadd231pd")};
constexpr Entry kFmadd231[2] = {P("vfmadd231ps"), P("vfmadd231pd")};
constexpr Entry kFmadd231s[2] = {Sd("vfmadd231ss"), Sq("vfmadd231sd")};
constexpr Entry kFmsub231[2] = {P("vfmsub231ps"), P("vfmsub231pd")};
constexpr Entry kFmsub231s[2] = {Sd("vfmsub231ss"), Sq("vfmsub231sd")};
constexpr Entry kFnmadd231[2] = {P("vfnmadd231ps"), P("vfnmadd231pd")};
constexpr Entry kFnmadd231s[2] = {Sd("vfnmadd231ss"), Sq("vfnmadd231sd")};
constexpr Entry kFnmsub231[2] = {P("vfnmsub231ps"), P("vfnmsub231pd")};
// For example, 66 with opcode 0xBF and W = 1 reaches entry 1, vfnmsub231sd.
constexpr Entry kFnmsub231s[2] = {Sd("vfnmsub231ss"), Sq("vfnmsub231sd")};

// BMI1 group 17: blsr, blsmsk, blsi
constexpr Entry kGroup17[8] = {
    X, I("blsr", By, Ey), I("blsmsk", By, Ey), I("blsi", By, Ey), X, X, X, X};

// AMX (64-bit code only): 0F 38 49 without prefix: ldtilecfg (memory, reg 0) or tilerelease (C0);
// with 66 sttilecfg; with F2 tilezero (register form, rm 0).
constexpr Entry kTileRelease[8] = {I("tilerelease"), X, X, X, X, X, X, X};
// GroupByMod needs all 16 entries: memory forms use index reg, register forms 8 + reg. ModRM C0
// has mod 3, reg 0, rm 0, so it goes to entry 8 and then kTileRelease[0]; C1 reaches
// kTileRelease[1] and fails.
constexpr Entry kTileConfig[16] = {I("ldtilecfg", M512),          X, X, X, X, X, X, X,
                                   Sel(Kind::ByRm, kTileRelease), X, X, X, X, X, X, X};
constexpr Entry kTileStoreConfig[16] = {
    I("sttilecfg", M512), X, X, X, X, X, X, X, X, X, X, X, X, X, X, X};
constexpr Entry kTileZeroRm[8] = {I("tilezero", TV), X, X, X, X, X, X, X};
// Selected by mod instead of by group because the reg field names the tile and is no opcode
// extension. Only rm is fixed: ModRM D0 (mod 3, reg 2, rm 0) zeroes tmm2, while D1 fails.
constexpr Entry kTileZero[2] = {X, Sel(Kind::ByRm, kTileZeroRm)};
// A tile product: destination, first and second source.
constexpr Entry Tile(const char* name) {
    // The second source comes from VEX.vvvv and the first from ModRM.rm. The rules make W = 1, L =
    // 1 and 32-bit code fail for each product built here.
    return I(name, TV, TU, TH).w0().l128().o64();
}

// clang-format off
constexpr VectorRow kRows[] = {
    Int(0x00, "vpshufb"), Int(0x01, "vphaddw"), Int(0x02, "vphaddd"), Int(0x03, "vphaddsw"),
    Int(0x04, "vpmaddubsw"), Int(0x05, "vphsubw"), Int(0x06, "vphsubd"), Int(0x07, "vphsubsw"),
    Int(0x08, "vpsignb"), Int(0x09, "vpsignw"), Int(0x0A, "vpsignd"), Int(0x0B, "vpmulhrsw"),
    Int(0x0C, P("vpermilps").w0()), Int(0x0D, P("vpermilpd").w0()),
    Int(0x0E, I("vtestps", Vx, Wx).w0()), Int(0x0F, I("vtestpd", Vx, Wx).w0()),
    Int(0x13, I("vcvtph2ps", Vx, Wh).w0()),
    Int(0x16, P("vpermps").w0().l256()),
    Int(0x17, I("vptest", Vx, Wx)),
    Int(0x18, I("vbroadcastss", Vx, Wd).w0()),
    Int(0x19, I("vbroadcastsd", Vqq, Wq).w0().l256()),
    Int(0x1A, I("vbroadcastf128", Vqq, Mdq).w0().l256()),
    Int(0x1C, I("vpabsb", Vx, Wx)), Int(0x1D, I("vpabsw", Vx, Wx)), Int(0x1E, I("vpabsd", Vx, Wx)),
    Int(0x20, I("vpmovsxbw", Vx, Wh)), Int(0x21, I("vpmovsxbd", Vx, Wqr)), Int(0x22, I("vpmovsxbq", Vx, Wo)),
    Int(0x23, I("vpmovsxwd", Vx, Wh)), Int(0x24, I("vpmovsxwq", Vx, Wqr)), Int(0x25, I("vpmovsxdq", Vx, Wh)),
    Int(0x28, "vpmuldq"), Int(0x29, "vpcmpeqq"), Int(0x2A, I("vmovntdqa", Vx, Mx)), Int(0x2B, "vpackusdw"),
    Int(0x2C, I("vmaskmovps", Vx, Hx, Mx).w0()), Int(0x2D, I("vmaskmovpd", Vx, Hx, Mx).w0()),
    Int(0x2E, I("vmaskmovps", Mx, Hx, Vx).w0()), Int(0x2F, I("vmaskmovpd", Mx, Hx, Vx).w0()),
    Int(0x30, I("vpmovzxbw", Vx, Wh)), Int(0x31, I("vpmovzxbd", Vx, Wqr)), Int(0x32, I("vpmovzxbq", Vx, Wo)),
    Int(0x33, I("vpmovzxwd", Vx, Wh)), Int(0x34, I("vpmovzxwq", Vx, Wqr)), Int(0x35, I("vpmovzxdq", Vx, Wh)),
    Int(0x36, P("vpermd").w0().l256()), Int(0x37, "vpcmpgtq"),
    Int(0x38, "vpminsb"), Int(0x39, "vpminsd"), Int(0x3A, "vpminuw"), Int(0x3B, "vpminud"),
    Int(0x3C, "vpmaxsb"), Int(0x3D, "vpmaxsd"), Int(0x3E, "vpmaxuw"), Int(0x3F, "vpmaxud"),
    Int(0x40, "vpmulld"), Int(0x41, I("vphminposuw", Vdq, Wdq).l128()),
    ByW(0x45, kPsrlv), Int(0x46, P("vpsravd").w0()), ByW(0x47, kPsllv),
    {0x49, {GrpMod(kTileConfig).w0().l128().o64(), GrpMod(kTileStoreConfig).w0().l128().o64(), X,
            Sel(Kind::ByMod, kTileZero).w0().l128().o64()}},
    {0x4B, {X, I("tileloaddt1", TV, Msib).w0().l128().o64(), I("tilestored", Msib, TV).w0().l128().o64(),
            I("tileloadd", TV, Msib).w0().l128().o64()}},
    {0x50, {P("vpdpbuud").w0(), P("vpdpbusd").w0(), P("vpdpbsud").w0(), P("vpdpbssd").w0()}},
    {0x51, {P("vpdpbuuds").w0(), P("vpdpbusds").w0(), P("vpdpbsuds").w0(), P("vpdpbssds").w0()}},
    Int(0x52, P("vpdpwssd").w0()), Int(0x53, P("vpdpwssds").w0()),
    Int(0x58, I("vpbroadcastd", Vx, Wd).w0()), Int(0x59, I("vpbroadcastq", Vx, Wq).w0()),
    Int(0x5A, I("vbroadcasti128", Vqq, Mdq).w0().l256()),
    {0x5C, {X, X, Tile("tdpbf16ps"), Tile("tdpfp16ps")}},
    {0x5E, {Tile("tdpbuud"), Tile("tdpbusd"), Tile("tdpbsud"), Tile("tdpbssd")}},
    {0x72, {X, X, I("vcvtneps2bf16", Vh, Wx).w0(), X}},
    Int(0x78, I("vpbroadcastb", Vx, Wb).w0()), Int(0x79, I("vpbroadcastw", Vx, Ww).w0()),
    ByW(0x8C, kPmaskmov), ByW(0x8E, kPmaskmovStore),
    ByW(0x90, kGatherD), ByW(0x91, kGatherQ), ByW(0x92, kGatherDp), ByW(0x93, kGatherQp),
    ByW(0x96, kFmaddsub132), ByW(0x97, kFmsubadd132), ByW(0x98, kFmadd132), ByW(0x99, kFmadd132s),
    ByW(0x9A, kFmsub132), ByW(0x9B, kFmsub132s), ByW(0x9C, kFnmadd132), ByW(0x9D, kFnmadd132s),
    ByW(0x9E, kFnmsub132), ByW(0x9F, kFnmsub132s),
    ByW(0xA6, kFmaddsub213), ByW(0xA7, kFmsubadd213), ByW(0xA8, kFmadd213), ByW(0xA9, kFmadd213s),
    ByW(0xAA, kFmsub213), ByW(0xAB, kFmsub213s), ByW(0xAC, kFnmadd213), ByW(0xAD, kFnmadd213s),
    ByW(0xAE, kFnmsub213), ByW(0xAF, kFnmsub213s),
    {0xB0, {I("vcvtneoph2ps", Vx, Mx).w0(), I("vcvtneeph2ps", Vx, Mx).w0(), I("vcvtneebf162ps", Vx, Mx).w0(),
            I("vcvtneobf162ps", Vx, Mx).w0()}},
    {0xB1, {X, I("vbcstnesh2ps", Vx, Mw).w0(), I("vbcstnebf162ps", Vx, Mw).w0(), X}},
    Int(0xB4, P("vpmadd52luq").w1()), Int(0xB5, P("vpmadd52huq").w1()),
    ByW(0xB6, kFmaddsub231), ByW(0xB7, kFmsubadd231), ByW(0xB8, kFmadd231), ByW(0xB9, kFmadd231s),
    ByW(0xBA, kFmsub231), ByW(0xBB, kFmsub231s), ByW(0xBC, kFnmadd231), ByW(0xBD, kFnmadd231s),
    ByW(0xBE, kFnmsub231), ByW(0xBF, kFnmsub231s),
    {0xCB, {X, X, X, I("vsha512rnds2", Vx, Hx, Udq).w0().l256()}},
    {0xCC, {X, X, X, I("vsha512msg1", Vx, Udq).w0().l256()}},
    {0xCD, {X, X, X, I("vsha512msg2", Vx, Ux).w0().l256()}},
    Int(0xCF, P("vgf2p8mulb").w0()),
    {0xD2, {P("vpdpwuud").w0(), P("vpdpwusd").w0(), P("vpdpwsud").w0(), X}},
    {0xD3, {P("vpdpwuuds").w0(), P("vpdpwusds").w0(), P("vpdpwsuds").w0(), X}},
    {0xDA, {I("vsm3msg1", Vdq, Hdq, Wdq).w0().l128(), I("vsm3msg2", Vdq, Hdq, Wdq).w0().l128(),
            P("vsm4key4").w0(), P("vsm4rnds4").w0()}},
    Int(0xDB, I("vaesimc", Vdq, Wdq).l128()),
    Int(0xDC, "vaesenc"), Int(0xDD, "vaesenclast"), Int(0xDE, "vaesdec"), Int(0xDF, "vaesdeclast"),
    {0xF2, {I("andn", Gy, By, Ey).l128(), X, X, X}},
    {0xF3, {Grp(kGroup17).l128(), X, X, X}},
    {0xF5, {I("bzhi", Gy, Ey, By).l128(), X, I("pext", Gy, By, Ey).l128(), I("pdep", Gy, By, Ey).l128()}},
    {0xF6, {X, X, X, I("mulx", Gy, By, Ey).l128()}},
    {0xF7, {I("bextr", Gy, Ey, By).l128(), I("shlx", Gy, Ey, By).l128(), I("sarx", Gy, Ey, By).l128(), I("shrx", Gy, Ey, By).l128()}},
};
// clang-format on

static_assert(InOpcodeOrder(kRows));
// Must keep static storage: the OpcodeMap below holds only column pointers, not the cells
// themselves.
constexpr VectorMapCells kCells = BuildVectorMap(kRows);

}  // namespace

// constinit guarantees initialization before any dynamic initializer runs, so start-up code
// elsewhere can already read the map. The extern declaration in opcode_table.h gives this const
// object external linkage.
constinit const OpcodeMap kVexMap0F38 = MapOf(kCells);

}  // namespace ferlo::decoder
