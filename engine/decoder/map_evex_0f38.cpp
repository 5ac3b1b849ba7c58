// The EVEX map 0F 38 (62, mmm 010): AVX-512 F, CD, BW, DQ and their later extensions (VNNI,
// BF16, VBMI, VBMI2, BITALG, VPOPCNTDQ, IFMA, GFNI, VAES, VP2INTERSECT): the three-byte map's
// integer and FMA instructions, broadcasts, permutes, down-converts, gathers and scatters.
// One row per opcode, its cells by EVEX.pp, each for W0 and W1.

#include "engine/decoder/evex_cells.h"

namespace ferlo::decoder {
namespace {

using namespace evex;

// 66 only.
constexpr EvexRow Int(std::uint8_t opcode, WCell cell) {
    // For opcodes whose only form has the 66 prefix, which fills the second of the four pp cells.
    // The W rule comes inside the cell: vpackusdw at 2B exists with W0 only, while vpshufb at 00
    // exists with either value.
    return {opcode, {XX, cell, XX, XX}};
}
// 66, and an F3 form of its own.
constexpr EvexRow IntF3(std::uint8_t opcode, WCell cell, WCell f3) {
    // The two cells are unrelated instructions that share an opcode, each with its own W rule. At
    // 10, 66 with W1 is vpsrlvw and F3 with W0 is vpmovuswb. Rows 68 and 72 need the F2 cell, so
    // they are written out instead.
    return {opcode, {XX, cell, f3, XX}};
}
// A down-convert (F3): memory or a register of the fraction of the vector length.
constexpr WCell Down(const char* name, Op destination) {
    // The destination is the r/m operand and comes first, the full vector source second. The
    // caller's operand must match the narrowing: from 512 bits, vpmovwb leaves 256 (a half),
    // vpmovdb 128 (a quarter) and vpmovqb 64 (an eighth). All these forms are W0. The widening
    // moves under 66 at the same opcodes, such as vpmovsxbw at 20, use the same fraction as their
    // source.
    return W0(P(name, destination, Vx));
}
// A compare or test into an opmask register.
constexpr Entry ToMask(Entry e) {
    // Replaces the first operand of a copy and keeps the rest, so the entry must have its
    // destination there. vptestmb and vptestnmb thus keep their two vector sources. Moves between
    // mask and vector, such as vpmovb2m, name the mask operand directly, as they have one source.
    e.op[0] = KV;
    return e;
}
// An FMA operation: packed single / double, or scalar.
constexpr WCell Fma(const char* single, const char* dual) {
    // W0 takes the first name, W1 the second, and both widths allow a rounding mode in the
    // instruction. The digits in the names tell the operand roles: 132 is first times third plus
    // second, 213 is second times first plus third, 231 is second times third plus first. The
    // first operand is therefore read as well as written.
    return Er(PsPd(single, dual));
}
// Scalar forms sit one opcode above their packed form: vfmadd132ps is 98 and vfmadd132ss is 99.
// Each digit order is 10 hex further on, so vfmadd213ss is A9 and vfmadd231ss is B9. The
// alternating vfmaddsub and vfmsubadd have no scalar form, which is why 96 and 97 are both packed.
constexpr WCell FmaS(const char* single, const char* dual) {
    // The scalar entries are joined by W one by one, as the memory source is a single dword for W0
    // and a single qword for W1. Rounding applies to both, as in the packed forms.
    return Er(ByW(Ss(single), Sd(dual)));
}
// The 256- and 512-bit forms only.
constexpr WCell Wide(WCell cell) {
    // Puts the length limit on both the W0 and the W1 entry, so the cell must be complete before
    // it comes here. It serves instructions that work on more than one 128-bit lane, such as
    // vpermd, and vbroadcastsd, which has no 128-bit form. The broadcasts of 256 bits at 1B and 5B
    // exist at 512 bits only and set that limit themselves.
    return {cell.w0.l256().l512(), cell.w1.l256().l512()};
}
// Expand and compress: the displacement scales by one element (W names its size, byte and
// word forms by the broadcast field's empty and 16-bit values).
constexpr WCell Expand(const char* w0, const char* w1, bool bytes) {
    // The flag selects byte and word elements, or dword and qword when false, and W picks the
    // larger of the two. An 8-bit displacement of 3 thus means 3 bytes for vpexpandb, 6 for
    // vpexpandw, 12 for vpexpandd and 24 for vpexpandq. Scaling by the vector length, as for a
    // plain full-vector load, would give a wrong address.
    return bytes ? ByW(P(w0, Vx, Wx).edisp(), P(w1, Vx, Wx).b16().edisp())
                 : ByW(P(w0, Vx, Wx).b32().edisp(), P(w1, Vx, Wx).b64().edisp());
}
// The reverse direction: the r/m operand is the destination and the register the source. The
// elements chosen by the opmask are packed together at the low end, so memory receives only those,
// and the address need only be aligned to an element.
constexpr WCell Compress(const char* w0, const char* w1, bool bytes) {
    // The element sizes must match those in Expand, since both directions scale alike: a
    // displacement of 2 means 16 bytes for vcompresspd and 8 for vcompressps. Passing the wrong
    // flag would keep the name right and the address wrong.
    return bytes ? ByW(P(w0, Wx, Vx).edisp(), P(w1, Wx, Vx).b16().edisp())
                 : ByW(P(w0, Wx, Vx).b32().edisp(), P(w1, Wx, Vx).b64().edisp());
}
// Gathers (the opmask is the mask, never k0) and scatters.
constexpr Entry Gather(const char* name, Op destination, Op memory) {
    // The destination and index lengths may differ, so the caller passes both. With 512-bit qword
    // indexes, vpgatherqd loads eight dwords, a 256-bit result, hence Vh; vpgatherdq needs only
    // eight dword indexes for eight qwords, hence VMhq. The processor clears mask bits as elements
    // arrive, so a gather stopped by a fault can resume.
    return P(name, destination, memory).kmask();
}
// Operands in store order: memory first, then the register. The pairs match the gathers:
// vpscatterqd stores a half-length source, as vpgatherqd loads a half-length result.
constexpr Entry Scatter(const char* name, Op memory, Op source) {
    // The mask is required here too, and it is also changed: bits are cleared as elements are
    // stored. To store all elements, code must set a mask in k1 to k7, as k0 cannot be encoded for
    // this.
    return P(name, memory, source).kmask();
}
// A broadcast from a general register: dword, or qword with W1 in 64-bit code.
constexpr Entry kBroadcastGpr[3] = {X, P("vpbroadcastd", Vx, Rd), P("vpbroadcastq", Vx, Ry)};

// clang-format off
constexpr EvexRow kRows[] = {
    Int(0x00, Pb("vpshufb")), Int(0x04, Pb("vpmaddubsw")), Int(0x0B, Pb("vpmulhrsw")),
    Int(0x0C, W0(Ps("vpermilps"))), Int(0x0D, W1(Pd("vpermilpd"))),
    IntF3(0x10, W1(P("vpsrlvw")), Down("vpmovuswb", Wh)),
    IntF3(0x11, W1(P("vpsravw")), Down("vpmovusdb", Wqr)),
    IntF3(0x12, W1(P("vpsllvw")), Down("vpmovusqb", Wo)),
    IntF3(0x13, W0(P("vcvtph2ps", Vx, Wh).sae()), Down("vpmovusdw", Wh)),
    IntF3(0x14, PsPd("vprorvd", "vprorvq"), Down("vpmovusqw", Wqr)),
    IntF3(0x15, PsPd("vprolvd", "vprolvq"), Down("vpmovusqd", Wh)),
    Int(0x16, Wide(PsPd("vpermps", "vpermpd"))),
    Int(0x18, W0(P("vbroadcastss", Vx, Wd))),
    Int(0x19, Wide(ByW(P("vbroadcastf32x2", Vx, Wq), P("vbroadcastsd", Vx, Wq)))),
    Int(0x1A, Wide(ByW(P("vbroadcastf32x4", Vx, Mdq), P("vbroadcastf64x2", Vx, Mdq)))),
    Int(0x1B, ByW(P("vbroadcastf32x8", Vx, Mqq).l512(), P("vbroadcastf64x4", Vx, Mqq).l512())),
    Int(0x1C, Wig(P("vpabsb", Vx, Wx))), Int(0x1D, Wig(P("vpabsw", Vx, Wx))),
    Int(0x1E, W0(Ps("vpabsd", Vx, Wx))), Int(0x1F, W1(Pd("vpabsq", Vx, Wx))),
    IntF3(0x20, Wig(P("vpmovsxbw", Vx, Wh)), Down("vpmovswb", Wh)),
    IntF3(0x21, Wig(P("vpmovsxbd", Vx, Wqr)), Down("vpmovsdb", Wqr)),
    IntF3(0x22, Wig(P("vpmovsxbq", Vx, Wo)), Down("vpmovsqb", Wo)),
    IntF3(0x23, Wig(P("vpmovsxwd", Vx, Wh)), Down("vpmovsdw", Wh)),
    IntF3(0x24, Wig(P("vpmovsxwq", Vx, Wqr)), Down("vpmovsqw", Wqr)),
    IntF3(0x25, W0(P("vpmovsxdq", Vx, Wh)), Down("vpmovsqd", Wh)),
    IntF3(0x26, ByW(ToMask(P("vptestmb")), ToMask(P("vptestmw"))), ByW(ToMask(P("vptestnmb")), ToMask(P("vptestnmw")))),
    IntF3(0x27, ByW(ToMask(Ps("vptestmd")), ToMask(Pd("vptestmq"))), ByW(ToMask(Ps("vptestnmd")), ToMask(Pd("vptestnmq")))),
    IntF3(0x28, W1(Pd("vpmuldq")), ByW(P("vpmovm2b", Vx, KU).nomask(), P("vpmovm2w", Vx, KU).nomask())),
    IntF3(0x29, W1(ToMask(Pd("vpcmpeqq"))), ByW(P("vpmovb2m", KV, Ux).nomask(), P("vpmovw2m", KV, Ux).nomask())),
    IntF3(0x2A, W0(P("vmovntdqa", Vx, Mx).nomask()), W1(P("vpbroadcastmb2q", Vx, KU).nomask())),
    Int(0x2B, W0(Ps("vpackusdw"))),
    Int(0x2C, Er(PsPd("vscalefps", "vscalefpd"))),
    Int(0x2D, Er(ByW(Ss("vscalefss"), Sd("vscalefsd")))),
    IntF3(0x30, Wig(P("vpmovzxbw", Vx, Wh)), Down("vpmovwb", Wh)),
    IntF3(0x31, Wig(P("vpmovzxbd", Vx, Wqr)), Down("vpmovdb", Wqr)),
    IntF3(0x32, Wig(P("vpmovzxbq", Vx, Wo)), Down("vpmovqb", Wo)),
    IntF3(0x33, Wig(P("vpmovzxwd", Vx, Wh)), Down("vpmovdw", Wh)),
    IntF3(0x34, Wig(P("vpmovzxwq", Vx, Wqr)), Down("vpmovqw", Wqr)),
    IntF3(0x35, W0(P("vpmovzxdq", Vx, Wh)), Down("vpmovqd", Wh)),
    Int(0x36, Wide(PsPd("vpermd", "vpermq"))),
    Int(0x37, W1(ToMask(Pd("vpcmpgtq")))),
    IntF3(0x38, Pb("vpminsb"), ByW(P("vpmovm2d", Vx, KU).nomask(), P("vpmovm2q", Vx, KU).nomask())),
    IntF3(0x39, PsPd("vpminsd", "vpminsq"), ByW(P("vpmovd2m", KV, Ux).nomask(), P("vpmovq2m", KV, Ux).nomask())),
    IntF3(0x3A, Pb("vpminuw"), W0(P("vpbroadcastmw2d", Vx, KU).nomask())),
    Int(0x3B, PsPd("vpminud", "vpminuq")),
    Int(0x3C, Pb("vpmaxsb")), Int(0x3D, PsPd("vpmaxsd", "vpmaxsq")),
    Int(0x3E, Pb("vpmaxuw")), Int(0x3F, PsPd("vpmaxud", "vpmaxuq")),
    Int(0x40, PsPd("vpmulld", "vpmullq")),
    Int(0x42, Sae(ByW(Ps("vgetexpps", Vx, Wx), Pd("vgetexppd", Vx, Wx)))),
    Int(0x43, Sae(ByW(Ss("vgetexpss"), Sd("vgetexpsd")))),
    Int(0x44, ByW(Ps("vplzcntd", Vx, Wx), Pd("vplzcntq", Vx, Wx))),
    Int(0x45, PsPd("vpsrlvd", "vpsrlvq")), Int(0x46, PsPd("vpsravd", "vpsravq")),
    Int(0x47, PsPd("vpsllvd", "vpsllvq")),
    Int(0x4C, ByW(Ps("vrcp14ps", Vx, Wx), Pd("vrcp14pd", Vx, Wx))),
    Int(0x4D, ByW(Ss("vrcp14ss"), Sd("vrcp14sd"))),
    Int(0x4E, ByW(Ps("vrsqrt14ps", Vx, Wx), Pd("vrsqrt14pd", Vx, Wx))),
    Int(0x4F, ByW(Ss("vrsqrt14ss"), Sd("vrsqrt14sd"))),
    Int(0x50, W0(Ps("vpdpbusd"))), Int(0x51, W0(Ps("vpdpbusds"))),
    IntF3(0x52, W0(Ps("vpdpwssd")), W0(Ps("vdpbf16ps"))), Int(0x53, W0(Ps("vpdpwssds"))),
    Int(0x54, ByW(P("vpopcntb", Vx, Wx), P("vpopcntw", Vx, Wx))),
    Int(0x55, ByW(Ps("vpopcntd", Vx, Wx), Pd("vpopcntq", Vx, Wx))),
    Int(0x58, W0(P("vpbroadcastd", Vx, Wd))),
    Int(0x59, ByW(P("vbroadcasti32x2", Vx, Wq), P("vpbroadcastq", Vx, Wq))),
    Int(0x5A, Wide(ByW(P("vbroadcasti32x4", Vx, Mdq), P("vbroadcasti64x2", Vx, Mdq)))),
    Int(0x5B, ByW(P("vbroadcasti32x8", Vx, Mqq).l512(), P("vbroadcasti64x4", Vx, Mqq).l512())),
    Int(0x62, Expand("vpexpandb", "vpexpandw", true)), Int(0x63, Compress("vpcompressb", "vpcompressw", true)),
    Int(0x64, PsPd("vpblendmd", "vpblendmq")), Int(0x65, PsPd("vblendmps", "vblendmpd")),
    Int(0x66, ByW(P("vpblendmb"), P("vpblendmw"))),
    {0x68, {XX, XX, XX, ByW(ToMask(Ps("vp2intersectd")).nomask(), ToMask(Pd("vp2intersectq")).nomask())}},
    Int(0x70, W1(P("vpshldvw"))), Int(0x71, PsPd("vpshldvd", "vpshldvq")),
    {0x72, {XX, W1(P("vpshrdvw")), W0(Ps("vcvtneps2bf16", Vh, Wx)), W0(Ps("vcvtne2ps2bf16"))}},
    Int(0x73, PsPd("vpshrdvd", "vpshrdvq")),
    Int(0x75, ByW(P("vpermi2b"), P("vpermi2w"))), Int(0x76, PsPd("vpermi2d", "vpermi2q")),
    Int(0x77, PsPd("vpermi2ps", "vpermi2pd")),
    Int(0x78, W0(P("vpbroadcastb", Vx, Wb))), Int(0x79, W0(P("vpbroadcastw", Vx, Ww))),
    Int(0x7A, W0(P("vpbroadcastb", Vx, Rd))), Int(0x7B, W0(P("vpbroadcastw", Vx, Rd))),
    Int(0x7C, Wig(Sel(Kind::ByOperandSize, kBroadcastGpr))),
    Int(0x7D, ByW(P("vpermt2b"), P("vpermt2w"))), Int(0x7E, PsPd("vpermt2d", "vpermt2q")),
    Int(0x7F, PsPd("vpermt2ps", "vpermt2pd")),
    Int(0x83, W1(Pd("vpmultishiftqb"))),
    Int(0x88, Expand("vexpandps", "vexpandpd", false)), Int(0x89, Expand("vpexpandd", "vpexpandq", false)),
    Int(0x8A, Compress("vcompressps", "vcompresspd", false)), Int(0x8B, Compress("vpcompressd", "vpcompressq", false)),
    Int(0x8D, ByW(P("vpermb"), P("vpermw"))),
    Int(0x8F, W0(ToMask(P("vpshufbitqmb")))),
    Int(0x90, ByW(Gather("vpgatherdd", Vx, VMxd), Gather("vpgatherdq", Vx, VMhq))),
    Int(0x91, ByW(Gather("vpgatherqd", Vh, VMxd), Gather("vpgatherqq", Vx, VMxq))),
    Int(0x92, ByW(Gather("vgatherdps", Vx, VMxd), Gather("vgatherdpd", Vx, VMhq))),
    Int(0x93, ByW(Gather("vgatherqps", Vh, VMxd), Gather("vgatherqpd", Vx, VMxq))),
    Int(0x96, Fma("vfmaddsub132ps", "vfmaddsub132pd")), Int(0x97, Fma("vfmsubadd132ps", "vfmsubadd132pd")),
    Int(0x98, Fma("vfmadd132ps", "vfmadd132pd")), Int(0x99, FmaS("vfmadd132ss", "vfmadd132sd")),
    Int(0x9A, Fma("vfmsub132ps", "vfmsub132pd")), Int(0x9B, FmaS("vfmsub132ss", "vfmsub132sd")),
    Int(0x9C, Fma("vfnmadd132ps", "vfnmadd132pd")), Int(0x9D, FmaS("vfnmadd132ss", "vfnmadd132sd")),
    Int(0x9E, Fma("vfnmsub132ps", "vfnmsub132pd")), Int(0x9F, FmaS("vfnmsub132ss", "vfnmsub132sd")),
    Int(0xA0, ByW(Scatter("vpscatterdd", VMxd, Vx), Scatter("vpscatterdq", VMhq, Vx))),
    Int(0xA1, ByW(Scatter("vpscatterqd", VMxd, Vh), Scatter("vpscatterqq", VMxq, Vx))),
    Int(0xA2, ByW(Scatter("vscatterdps", VMxd, Vx), Scatter("vscatterdpd", VMhq, Vx))),
    Int(0xA3, ByW(Scatter("vscatterqps", VMxd, Vh), Scatter("vscatterqpd", VMxq, Vx))),
    Int(0xA6, Fma("vfmaddsub213ps", "vfmaddsub213pd")), Int(0xA7, Fma("vfmsubadd213ps", "vfmsubadd213pd")),
    Int(0xA8, Fma("vfmadd213ps", "vfmadd213pd")), Int(0xA9, FmaS("vfmadd213ss", "vfmadd213sd")),
    Int(0xAA, Fma("vfmsub213ps", "vfmsub213pd")), Int(0xAB, FmaS("vfmsub213ss", "vfmsub213sd")),
    Int(0xAC, Fma("vfnmadd213ps", "vfnmadd213pd")), Int(0xAD, FmaS("vfnmadd213ss", "vfnmadd213sd")),
    Int(0xAE, Fma("vfnmsub213ps", "vfnmsub213pd")), Int(0xAF, FmaS("vfnmsub213ss", "vfnmsub213sd")),
    Int(0xB4, W1(Pd("vpmadd52luq"))), Int(0xB5, W1(Pd("vpmadd52huq"))),
    Int(0xB6, Fma("vfmaddsub231ps", "vfmaddsub231pd")), Int(0xB7, Fma("vfmsubadd231ps", "vfmsubadd231pd")),
    Int(0xB8, Fma("vfmadd231ps", "vfmadd231pd")), Int(0xB9, FmaS("vfmadd231ss", "vfmadd231sd")),
    Int(0xBA, Fma("vfmsub231ps", "vfmsub231pd")), Int(0xBB, FmaS("vfmsub231ss", "vfmsub231sd")),
    Int(0xBC, Fma("vfnmadd231ps", "vfnmadd231pd")), Int(0xBD, FmaS("vfnmadd231ss", "vfnmadd231sd")),
    Int(0xBE, Fma("vfnmsub231ps", "vfnmsub231pd")), Int(0xBF, FmaS("vfnmsub231ss", "vfnmsub231sd")),
    Int(0xC4, ByW(Ps("vpconflictd", Vx, Wx), Pd("vpconflictq", Vx, Wx))),
    Int(0xCF, W0(P("vgf2p8mulb"))),
    Int(0xDC, Wig(P("vaesenc").nomask())), Int(0xDD, Wig(P("vaesenclast").nomask())),
    Int(0xDE, Wig(P("vaesdec").nomask())), Int(0xDF, Wig(P("vaesdeclast").nomask())),
};
// clang-format on

static_assert(InOpcodeOrder(kRows));

}  // namespace

// Evaluated during compilation, like the rows it reads, so the map is ready before any other
// initialization. The rows must stay in opcode order for the assertion above, and an opcode may
// have one row only: a new form under another prefix, as at 52 or 72, goes into the existing row.
constinit const EvexMap kEvexMap0F38 = BuildEvexMap(kRows);

}  // namespace ferlo::decoder
