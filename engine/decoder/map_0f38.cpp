// The three-byte opcode map 0F 38 xx, row by row as in the manual's appendix, one table per
// mandatory-prefix column. Every cell of the first table selects by prefix.

#include "engine/decoder/groups.h"

namespace ferlo::decoder {
namespace {

using enum Op;

// Each cell built with this has an xmm twin in k66: 0F 38 00 C1 is pshufb mm0, mm1 and 66 0F 38 00
// C1 is pshufb xmm0, xmm1. The mark makes that switch, and it also turns F3 or F2 before these
// bytes into no instruction, since kF3 and kF2 hold X there. The helper is local to this map, so a
// change here does not reach the one of the same name for the 0F map.
constexpr Entry Mmx(const char* name) {
    return I(name, Pq, Qq).mp();
}
// Used only in k66, where the prefix is already spent, hence no mp(). It suits operations that
// read a full xmm operand; the pmovsx and pmovzx cells spell out a smaller source instead, as
// pmovsxbq widens just 2 bytes (Ww) into two quadwords. For pblendvb, blendvps and blendvpd the
// mask in xmm0 is implied by the opcode and has no operand code.
constexpr Entry Sse(const char* name) {
    return I(name, Vx, Wx);
}
// no instruction without prefix: look in the column the prefixes select
constexpr Entry Pfx = X.mp();

// Unlike the other unprefixed cells with register operands, these take xmm registers without a 66
// prefix, so Mmx does not fit them. The columns hold X at C8 to CD, and mp() is what makes 66 0F
// 38 C8 no instruction instead of a sha1nexte with a stray prefix. ext() keeps them to the
// extended instruction set.
constexpr Entry Sha(const char* name) {
    return I(name, Vx, Wx).mp().ext();
}

// 66 selects movbe only by its column; it still sets the operand size 16 unless REX.W
constexpr Entry k660F38F0[2] = {I("movbe", Gw, Mw), I("movbe", Gv, Mv)};
// The store direction, memory first. Because 66 is consumed as the column's prefix, it no longer
// shrinks a v operand, so entry 0 names the word size outright and entry 1, for REX.W, leaves the
// size to v. With ModRM 08, 66 0F 38 F1 stores cx and 66 48 0F 38 F1 stores rcx. The F2 column
// reads the same byte as crc32.
constexpr Entry k660F38F1[2] = {I("movbe", Mw, Gw), I("movbe", Mv, Gv)};
// 0F 38 F5 and F6: the shadow stack writes, named by REX.W
constexpr Entry kWrss[2] = {I("wrssd", My, Gy).mem(), I("wrssq", My, Gy).mem()};
// My and Gy already follow REX.W in width; the pair exists because the mnemonic changes as well.
// mem() rules out the register form. ext() is set on the selecting cell in k66 and still counts,
// since an instruction gathers the marks of its cell and of the selectors above it. This pair sits
// at F5 and kWrss at F6, where 66 means adcx instead.
constexpr Entry kWruss[2] = {I("wrussd", My, Gy).mem(), I("wrussq", My, Gy).mem()};

// clang-format off
constexpr Entry kNone[] = {
    // 00
    Mmx("pshufb"), Mmx("phaddw"), Mmx("phaddd"), Mmx("phaddsw"), Mmx("pmaddubsw"), Mmx("phsubw"), Mmx("phsubd"), Mmx("phsubsw"),
    Mmx("psignb"), Mmx("psignw"), Mmx("psignd"), Mmx("pmulhrsw"), Pfx, Pfx, Pfx, Pfx,
    // 10
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Mmx("pabsb"), Mmx("pabsw"), Mmx("pabsd"), Pfx,
    // 20
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    // 30
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    // 40
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    // 50
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    // 60
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    // 70
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    // 80
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    // 90
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    // A0
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    // B0
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    // C0
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    Sha("sha1nexte"), Sha("sha1msg1"), Sha("sha1msg2"), Sha("sha256rnds2"), Sha("sha256msg1"), Sha("sha256msg2"), Pfx, Pfx,
    // D0
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    // E0
    Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
    // F0
    I("movbe", Gv, Mv).mp(), I("movbe", Mv, Gv).mp(), Pfx, Pfx, Pfx, Pfx, Sel(Kind::ByRexW, kWrss).mp().ext(), Pfx,
    Pfx, I("movdiri", My, Gy).mem().mp().ext(), Pfx, Pfx, Pfx, Pfx, Pfx, Pfx,
};

// 66 0F 38 xx
constexpr Entry k66[] = {
    // 00
    Sse("pshufb"), Sse("phaddw"), Sse("phaddd"), Sse("phaddsw"), Sse("pmaddubsw"), Sse("phsubw"), Sse("phsubd"), Sse("phsubsw"),
    Sse("psignb"), Sse("psignw"), Sse("psignd"), Sse("pmulhrsw"), X, X, X, X,
    // 10
    Sse("pblendvb"), X, X, X, Sse("blendvps"), Sse("blendvpd"), X, Sse("ptest"),
    X, X, X, X, Sse("pabsb"), Sse("pabsw"), Sse("pabsd"), X,
    // 20
    I("pmovsxbw", Vx, Wq), I("pmovsxbd", Vx, Wd), I("pmovsxbq", Vx, Ww), I("pmovsxwd", Vx, Wq),
    I("pmovsxwq", Vx, Wd), I("pmovsxdq", Vx, Wq), X, X,
    Sse("pmuldq"), Sse("pcmpeqq"), I("movntdqa", Vx, Mdq_x), Sse("packusdw"), X, X, X, X,
    // 30
    I("pmovzxbw", Vx, Wq), I("pmovzxbd", Vx, Wd), I("pmovzxbq", Vx, Ww), I("pmovzxwd", Vx, Wq),
    I("pmovzxwq", Vx, Wd), I("pmovzxdq", Vx, Wq), X, Sse("pcmpgtq"),
    Sse("pminsb"), Sse("pminsd"), Sse("pminuw"), Sse("pminud"), Sse("pmaxsb"), Sse("pmaxsd"), Sse("pmaxuw"), Sse("pmaxud"),
    // 40
    Sse("pmulld"), Sse("phminposuw"), X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // 50
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // 60
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // 70
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // 80
    I("invept", Gv, Mdq).f64(), I("invvpid", Gv, Mdq).f64(), I("invpcid", Gv, Mdq).f64().ext(), X, X, X, X, X,
    X, X, X, X, X, X, X, X,
    // 90
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // A0
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // B0
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // C0
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // D0
    X, X, X, X, X, X, X, X, X, X, X, Sse("aesimc"), Sse("aesenc"), Sse("aesenclast"), Sse("aesdec"), Sse("aesdeclast"),
    // E0
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // F0
    Sel(Kind::ByRexW, k660F38F0), Sel(Kind::ByRexW, k660F38F1), X, X, X, Sel(Kind::ByRexW, kWruss).ext(), I("adcx", Gy, Ey).ext(), X,
    I("movdir64b", Ga, M512).mem().ext(), X, X, X, X, X, X, X,
};

// F2 0F 38 xx
constexpr Entry kF2[] = {
    // 00-E0
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // F0
    I("crc32", Gy, Eb), I("crc32", Gy, Ev), X, X, X, X, X, X, X, X, X, X, X, X, X, X,
};

// F3 0F 38 xx
constexpr Entry kF3[] = {
    // 00-E0
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // F0
    X, X, X, X, X, X, I("adox", Gy, Ey).ext(), X, X, X, X, X, X, X, X, X,
};
// clang-format on

static_assert(std::size(kNone) == 256 && std::size(k66) == 256 && std::size(kF3) == 256 &&
              std::size(kF2) == 256);

}  // namespace

// The order is none, 66, F3, F2, although kF2 is defined before kF3 above. Swapping the two would
// compile, as the assertion checks sizes only, and would turn crc32 into an F3 instruction and
// adox into an F2 one. Byte F6 shows the columns at work: wrssd or wrssq without prefix, adcx with
// 66, adox with F3, nothing with F2. Every cell of kNone must keep mp(), directly or through its
// helper, or the three other readings of that byte can no longer be reached.
constinit const OpcodeMap kMap0F38 = {{kNone, k66, kF3, kF2}};

}  // namespace ferlo::decoder
