// The two-byte opcode map (0F xx), row by row as in the manual's appendix. The first table is
// the map without mandatory prefix; a cell marked mp() is looked up instead in the column that
// the prefixes 66, F3 or F2 select, as the manual's rows split by prefix.

#include "engine/decoder/groups.h"

namespace ferlo::decoder {
namespace {

using enum Op;

// Fills row 40 to 4F, where only the condition in the name changes. The cells have no mp() because
// that row is all X in k66, kF3 and kF2: with the mark, 66 0F 44 would land on an X instead of
// reading as cmove with 16-bit operands.
constexpr Entry Cmov(const char* name) {
    return I(name, Gv, Ev);
}
constexpr Entry Set(const char* name) {
    return I(name, Eb);
}
// The displacement counts from the end of the instruction: 0F 84 10 00 00 00 at 1000h is 6 bytes
// long and goes to 1016h. f64() fixes the operand size at 64 bits in 64-bit code. The names cannot
// be built from those of Cmov or Set, as the spellings differ: 82 is jc, where 42 is cmovb and 92
// is setb.
constexpr Entry Jcc(const char* name) {
    return I(name, Jz).f64();
}
// MMX form (mm, mm/m64) and SSE form (xmm, xmm/m128) of one operation
constexpr Entry Mmx(const char* name) {
    // The mark belongs in the helper because each cell built with it has an xmm twin at the same
    // byte of k66: 0F FC is paddb on mm registers and 66 0F FC is paddb on xmm registers. Without
    // mp() the second would be read with mm operands. kF3 and kF2 hold X at these bytes, so F3 0F
    // FC is no instruction.
    return I(name, Pq, Qq).mp();
}
// Has no mp() of its own because the prefix columns use it too, where the prefix has already done
// its work. A cell of kNone must add the mark itself, or 66 0F 58 would read as addps instead of
// addpd. Scalar operations do not use this helper: they spell out Wd or Wq, since they read only 4
// or 8 bytes from memory.
constexpr Entry Sse(const char* name) {
    return I(name, Vx, Wx);
}

// 0F 12 and 0F 16 without prefix: the register forms are instructions of their own
constexpr Entry k0F12[2] = {I("movlps", Vx, Mq_x), I("movhlps", Vx, Ux)};
// Kind::ByMod takes entry 0 for a memory operand and entry 1 for mod 3. So 0F 16 08 (mod 0, reg 1,
// rm 0) is movhps into xmm1 from memory, and 0F 16 C1 (mod 3) is movlhps xmm0, xmm1. The store at
// 0F 17 needs no such pair, as it is listed with a memory operand only.
constexpr Entry k0F16[2] = {I("movhps", Vx, Mq_x), I("movlhps", Vx, Ux)};
// 0F 6E and 0F 7E: REX.W makes movd a movq
constexpr Entry k0F6E[2] = {I("movd", Pq, Ed), I("movq", Pq, Eq)};
// The opposite direction of k0F6E, so the general register or memory operand comes first: 0F 7E C0
// is movd eax, mm0 and 48 0F 7E C0 is movq rax, mm0. The direction does not carry over to every
// column: F3 0F 7E in kF3 is a movq that loads an xmm register.
constexpr Entry k0F7E[2] = {I("movd", Ed, Pq), I("movq", Eq, Pq)};
constexpr Entry k660F6E[2] = {I("movd", Vx, Ed), I("movq", Vx, Eq)};
// k66 has a second movq store at D6. The two differ in their register form: Eq here names a
// general register, while Wq at D6 names an xmm register, so the operand codes must not be
// swapped.
constexpr Entry k660F7E[2] = {I("movd", Ed, Vx), I("movq", Eq, Vx)};

// Later instructions in bytes that the base set reads otherwise: the base reading first.
// F3 0F 09: wbnoinvd, else wbinvd.
constexpr Entry kF30F09[2] = {I("wbinvd"), I("wbnoinvd")};
// Kind::ByPrefix is indexed in the order none, 66, F3, F2, like the columns of the map. Slot 2
// then selects by instruction set, entry 0 being the base reading and entry 1 the extended one.
// The 66 and F2 slots repeat wbinvd because those prefixes change nothing here; an mp() cell would
// send them to an X.
constexpr Entry k0F09[4] = {I("wbinvd"), I("wbinvd"), Sel(Kind::BySet, kF30F09), I("wbinvd")};
// 0F 0D: group P, else the wide nop.
constexpr Entry k0F0D[2] = {I("nop", Ev), GrpMod(kGroupP)};
// 0F 1C /0 without prefix: cldemote, else a hint nop.
constexpr Entry kCldemote[4] = {GrpMod(kGroupCldemote), I("hint_nop", Ev), I("hint_nop", Ev),
                                I("hint_nop", Ev)};
// The set is chosen first here, so the base set reads a hint nop without looking at prefix or
// ModRM.reg. In the extended set the prefix comes next, and only slot 0 of kCldemote goes on to
// the group; with 66, F3 or F2 the byte stays a hint nop.
constexpr Entry k0F1C[2] = {I("hint_nop", Ev), Sel(Kind::ByPrefix, kCldemote)};
// F3 0F 1E: the CET register forms, else hint nops.
constexpr Entry kF30F1E[2] = {I("hint_nop", Ev), GrpMod(kGroupF30F1E)};
// Here the prefix is chosen first and the set second. F3 0F 1E FA, the encoding of endbr64, takes
// slot 2 and then, in the extended set, kGroupF30F1E; in the base set it is a hint nop. The nops
// keep their Ev operand so that ModRM and what follows it are consumed, otherwise the next
// instruction would start too early.
constexpr Entry k0F1E[4] = {I("hint_nop", Ev), I("hint_nop", Ev), Sel(Kind::BySet, kF30F1E),
                            I("hint_nop", Ev)};
// F3 0F BC and BD: tzcnt and lzcnt, else bsf and bsr with F3 counted and not shown.
constexpr Entry kTzcnt[2] = {I("bsf", Gv, Ev), I("tzcnt", Gv, Ev)};
// The two readings give different results, so the choice of set changes the meaning and not just
// the name: for the 32-bit value 1, bsr yields bit index 0 and lzcnt yields 31 leading zeros.
constexpr Entry kLzcnt[2] = {I("bsr", Gv, Ev), I("lzcnt", Gv, Ev)};
// In slot 1 the 66 is an ordinary operand size prefix: 66 0F BC C1 is bsf ax, cx. That is why the
// cell uses this selector and not mp(), which would look up BC in k66 and find X there.
constexpr Entry k0FBC[4] = {I("bsf", Gv, Ev), I("bsf", Gv, Ev), Sel(Kind::BySet, kTzcnt),
                            I("bsf", Gv, Ev)};
// F3 0F BD C1 takes slot 2 and then kLzcnt: lzcnt eax, ecx in the extended set, bsr eax, ecx in
// the base set. F2 takes slot 3 and stays bsr in both. popcnt at F3 0F B8 needs no such table,
// because B8 has no reading without a prefix to fall back on; it sits in kF3 behind an X.mp()
// cell.
constexpr Entry k0FBD[4] = {I("bsr", Gv, Ev), I("bsr", Gv, Ev), Sel(Kind::BySet, kLzcnt),
                            I("bsr", Gv, Ev)};

// clang-format off
constexpr Entry kNone[] = {
    // 00
    Grp(kGroup6), GrpMod(kGroup7), I("lar", Gv, MwRz), I("lsl", Gv, MwRz),
    X, I("syscall").o64(), I("clts"), I("sysret").o64(),
    I("invd"), Sel(Kind::ByPrefix, k0F09), X, I("ud2"),
    X, Sel(Kind::BySet, k0F0D), X, X /* 3DNow! */,
    // 10
    I("movups", Vx, Wx).mp(), I("movups", Wx, Vx).mp(), Sel(Kind::ByMod, k0F12).mp(), I("movlps", Mq_x, Vx).mp(),
    I("unpcklps", Vx, Wx).mp(), I("unpckhps", Vx, Wx).mp(), Sel(Kind::ByMod, k0F16).mp(), I("movhps", Mq_x, Vx).mp(),
    GrpMod(kGroup16), I("hint_nop", Ev), I("hint_nop", Ev), I("hint_nop", Ev),
    Sel(Kind::BySet, k0F1C), I("hint_nop", Ev), Sel(Kind::ByPrefix, k0F1E), I("nop", Ev),
    // 20
    I("mov", Rdq, Cd), I("mov", Rdq, Dd), I("mov", Cd, Rdq), I("mov", Dd, Rdq),
    X, X, X, X,
    I("movaps", Vx, Wx).mp(), I("movaps", Wx, Vx).mp(), I("cvtpi2ps", Vx, Qq).mp(), I("movntps", Mdq_x, Vx).mem().mp(),
    I("cvttps2pi", Pq, Wq).mp(), I("cvtps2pi", Pq, Wq).mp(), I("ucomiss", Vx, Wd).mp(), I("comiss", Vx, Wd).mp(),
    // 30
    I("wrmsr"), I("rdtsc"), I("rdmsr"), I("rdpmc"),
    I("sysenter"), I("sysexit"), X, I("getsec").np().ext(),
    Esc38, X, Esc3A, X,
    X, X, X, X,
    // 40
    Cmov("cmovo"), Cmov("cmovno"), Cmov("cmovb"), Cmov("cmovnb"),
    Cmov("cmove"), Cmov("cmovne"), Cmov("cmovbe"), Cmov("cmovnbe"),
    Cmov("cmovs"), Cmov("cmovns"), Cmov("cmovp"), Cmov("cmovnp"),
    Cmov("cmovl"), Cmov("cmovnl"), Cmov("cmovle"), Cmov("cmovnle"),
    // 50
    I("movmskps", Gy, Ux).mp(), Sse("sqrtps").mp(), Sse("rsqrtps").mp(), Sse("rcpps").mp(),
    Sse("andps").mp(), Sse("andnps").mp(), Sse("orps").mp(), Sse("xorps").mp(),
    Sse("addps").mp(), Sse("mulps").mp(), I("cvtps2pd", Vx, Wq).mp(), Sse("cvtdq2ps").mp(),
    Sse("subps").mp(), Sse("minps").mp(), Sse("divps").mp(), Sse("maxps").mp(),
    // 60
    I("punpcklbw", Pq, Qd).mp(), I("punpcklwd", Pq, Qd).mp(), I("punpckldq", Pq, Qd).mp(), Mmx("packsswb"),
    Mmx("pcmpgtb"), Mmx("pcmpgtw"), Mmx("pcmpgtd"), Mmx("packuswb"),
    Mmx("punpckhbw"), Mmx("punpckhwd"), Mmx("punpckhdq"), Mmx("packssdw"),
    X.mp(), X.mp(), Sel(Kind::ByRexW, k0F6E).mp(), I("movq", Pq, Qq).mp(),
    // 70
    I("pshufw", Pq, Qq, Ib).mp(), Grp(kGroup12).mp(), Grp(kGroup13).mp(), Grp(kGroup14).mp(),
    Mmx("pcmpeqb"), Mmx("pcmpeqw"), Mmx("pcmpeqd"), I("emms").mp(),
    I("vmread", Ev, Gv).f64().mp(), I("vmwrite", Gv, Ev).f64().mp(), X, X,
    X.mp(), X.mp(), Sel(Kind::ByRexW, k0F7E).mp(), I("movq", Qq, Pq).mp(),
    // 80
    Jcc("jo"), Jcc("jno"), Jcc("jc"), Jcc("jnc"),
    Jcc("je"), Jcc("jne"), Jcc("jbe"), Jcc("ja"),
    Jcc("js"), Jcc("jns"), Jcc("jp"), Jcc("jnp"),
    Jcc("jl"), Jcc("jnl"), Jcc("jng"), Jcc("jg"),
    // 90
    Set("seto"), Set("setno"), Set("setb"), Set("setnb"),
    Set("sete"), Set("setne"), Set("setbe"), Set("setnbe"),
    Set("sets"), Set("setns"), Set("setp"), Set("setnp"),
    Set("setl"), Set("setnl"), Set("setle"), Set("setnle"),
    // A0
    I("push", FS).d64(), I("pop", FS).d64(), I("cpuid"), I("bt", Ev, Gv),
    I("shld", Ev, Gv, Ib_z32), I("shld", Ev, Gv, CL), X, X,
    I("push", GS).d64(), I("pop", GS).d64(), I("rsm"), I("bts", Ev, Gv).lock(),
    I("shrd", Ev, Gv, Ib_z32), I("shrd", Ev, Gv, CL), GrpMod(kGroup15), I("imul", Gv, Ev),
    // B0
    I("cmpxchg", Eb, Gb).lock(), I("cmpxchg", Ev, Gv).lock(), I("lss", Gv, Mp), I("btr", Ev, Gv).lock(),
    I("lfs", Gv, Mp), I("lgs", Gv, Mp), I("movzx", Gv, Eb), I("movzx", Gv, Ew),
    X.mp(), I("ud1", Gd, Ed), Grp(kGroup8, Ev, Ib_sv), I("btc", Ev, Gv).lock(),
    Sel(Kind::ByPrefix, k0FBC), Sel(Kind::ByPrefix, k0FBD), I("movsx", Gv, Eb), I("movsx", Gv, Ew),
    // C0
    I("xadd", Eb, Gb).lock(), I("xadd", Ev, Gv).lock(), I("cmpps", Vx, Wx, Ib).mp(), I("movnti", My, Gy).mp(),
    I("pinsrw", Pq, RdMw, Ib).mp(), I("pextrw", Gd, Qq, Ib).mp(), I("shufps", Vx, Wx, Ib).mp(), GrpMod(kGroup9),
    I("bswap", Zv), I("bswap", Zv), I("bswap", Zv), I("bswap", Zv),
    I("bswap", Zv), I("bswap", Zv), I("bswap", Zv), I("bswap", Zv),
    // D0
    X.mp(), Mmx("psrlw"), Mmx("psrld"), Mmx("psrlq"), Mmx("paddq"), Mmx("pmullw"), X.mp(), I("pmovmskb", Gd, Qq).mp(),
    Mmx("psubusb"), Mmx("psubusw"), Mmx("pminub"), Mmx("pand"), Mmx("paddusb"), Mmx("paddusw"), Mmx("pmaxub"), Mmx("pandn"),
    // E0
    Mmx("pavgb"), Mmx("psraw"), Mmx("psrad"), Mmx("pavgw"), Mmx("pmulhuw"), Mmx("pmulhw"), X.mp(), I("movntq", Mq_mm, Pq).mem().mp(),
    Mmx("psubsb"), Mmx("psubsw"), Mmx("pminsw"), Mmx("por"), Mmx("paddsb"), Mmx("paddsw"), Mmx("pmaxsw"), Mmx("pxor"),
    // F0
    X.mp(), Mmx("psllw"), Mmx("pslld"), Mmx("psllq"), Mmx("pmuludq"), Mmx("pmaddwd"), Mmx("psadbw"), I("maskmovq", Pq, Qq).mp(),
    Mmx("psubb"), Mmx("psubw"), Mmx("psubd"), Mmx("psubq"), Mmx("paddb"), Mmx("paddw"), Mmx("paddd"), X /* ud0 */,
};

// 66 0F xx
constexpr Entry k66[] = {
    // 00
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // 10
    I("movupd", Vx, Wx), I("movupd", Wx, Vx), I("movlpd", Vx, Mq_x), I("movlpd", Mq_x, Vx),
    I("unpcklpd", Vx, Wx), I("unpckhpd", Vx, Wx), I("movhpd", Vx, Mq_x), I("movhpd", Mq_x, Vx),
    X, X, X, X, X, X, X, X,
    // 20
    X, X, X, X, X, X, X, X,
    I("movapd", Vx, Wx), I("movapd", Wx, Vx), I("cvtpi2pd", Vx, Qq), I("movntpd", Mdq_x, Vx).mem(),
    I("cvttpd2pi", Pq, Wx), I("cvtpd2pi", Pq, Wx), I("ucomisd", Vx, Wq), I("comisd", Vx, Wq),
    // 30
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // 40
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // 50
    I("movmskpd", Gy, Ux), Sse("sqrtpd"), X, X, Sse("andpd"), Sse("andnpd"), Sse("orpd"), Sse("xorpd"),
    Sse("addpd"), Sse("mulpd"), Sse("cvtpd2ps"), Sse("cvtps2dq"), Sse("subpd"), Sse("minpd"), Sse("divpd"), Sse("maxpd"),
    // 60
    Sse("punpcklbw"), Sse("punpcklwd"), Sse("punpckldq"), Sse("packsswb"),
    Sse("pcmpgtb"), Sse("pcmpgtw"), Sse("pcmpgtd"), Sse("packuswb"),
    Sse("punpckhbw"), Sse("punpckhwd"), Sse("punpckhdq"), Sse("packssdw"),
    Sse("punpcklqdq"), Sse("punpckhqdq"), Sel(Kind::ByRexW, k660F6E), Sse("movdqa"),
    // 70
    I("pshufd", Vx, Wx, Ib), Grp(kGroup12x), Grp(kGroup13x), Grp(kGroup14x),
    Sse("pcmpeqb"), Sse("pcmpeqw"), Sse("pcmpeqd"), X,
    X, X, X, X, Sse("haddpd"), Sse("hsubpd"), Sel(Kind::ByRexW, k660F7E), I("movdqa", Wx, Vx),
    // 80
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // 90
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // A0
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // B0
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // C0
    X, X, I("cmppd", Vx, Wx, Ib), X, I("pinsrw", Vx, RdMw, Ib), I("pextrw", Gd, Wx, Ib), I("shufpd", Vx, Wx, Ib), X,
    X, X, X, X, X, X, X, X,
    // D0
    Sse("addsubpd"), Sse("psrlw"), Sse("psrld"), Sse("psrlq"), Sse("paddq"), Sse("pmullw"), I("movq", Wq, Vx), I("pmovmskb", Gd, Wx),
    Sse("psubusb"), Sse("psubusw"), Sse("pminub"), Sse("pand"), Sse("paddusb"), Sse("paddusw"), Sse("pmaxub"), Sse("pandn"),
    // E0
    Sse("pavgb"), Sse("psraw"), Sse("psrad"), Sse("pavgw"), Sse("pmulhuw"), Sse("pmulhw"), Sse("cvttpd2dq"), I("movntdq", Mdq_x, Vx).mem(),
    Sse("psubsb"), Sse("psubsw"), Sse("pminsw"), Sse("por"), Sse("paddsb"), Sse("paddsw"), Sse("pmaxsw"), Sse("pxor"),
    // F0
    X, Sse("psllw"), Sse("pslld"), Sse("psllq"), Sse("pmuludq"), Sse("pmaddwd"), Sse("psadbw"), I("maskmovdqu", Vx, Ux),
    Sse("psubb"), Sse("psubw"), Sse("psubd"), Sse("psubq"), Sse("paddb"), Sse("paddw"), Sse("paddd"), X,
};

// F3 0F xx
constexpr Entry kF3[] = {
    // 00
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // 10
    I("movss", Vx, Wd), I("movss", Wd, Vx), I("movsldup", Vx, Wx), X,
    X, X, I("movshdup", Vx, Wx), X, X, X, X, X, X, X, X, X,
    // 20
    X, X, X, X, X, X, X, X,
    X, X, I("cvtsi2ss", Vx, Ey), X, I("cvttss2si", Gy, Wd), I("cvtss2si", Gy, Wd), X, X,
    // 30
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // 40
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // 50
    X, I("sqrtss", Vx, Wd), I("rsqrtss", Vx, Wd), I("rcpss", Vx, Wd), X, X, X, X,
    I("addss", Vx, Wd), I("mulss", Vx, Wd), I("cvtss2sd", Vx, Wd), Sse("cvttps2dq"),
    I("subss", Vx, Wd), I("minss", Vx, Wd), I("divss", Vx, Wd), I("maxss", Vx, Wd),
    // 60
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, Sse("movdqu"),
    // 70
    I("pshufhw", Vx, Wx, Ib), X, X, X, X, X, X, X,
    X, X, X, X, X, X, I("movq", Vx, Wq), I("movdqu", Wx, Vx),
    // 80
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // 90
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // A0
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // B0
    X, X, X, X, X, X, X, X, I("popcnt", Gv, Ev), X, X, X, X, X, X, X,
    // C0
    X, X, I("cmpss", Vx, Wd, Ib), X, X, X, X, X, X, X, X, X, X, X, X, X,
    // D0
    X, X, X, X, X, X, I("movq2dq", Vx, Nq), X, X, X, X, X, X, X, X, X,
    // E0
    X, X, X, X, X, X, I("cvtdq2pd", Vx, Wq), X, X, X, X, X, X, X, X, X,
    // F0
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
};

// F2 0F xx
constexpr Entry kF2[] = {
    // 00
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // 10
    I("movsd", Vx, Wq), I("movsd", Wq, Vx), I("movddup", Vx, Wq), X,
    X, X, X, X, X, X, X, X, X, X, X, X,
    // 20
    X, X, X, X, X, X, X, X,
    X, X, I("cvtsi2sd", Vx, Ey), X, I("cvttsd2si", Gy, Wq), I("cvtsd2si", Gy, Wq), X, X,
    // 30
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // 40
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // 50
    X, I("sqrtsd", Vx, Wq), X, X, X, X, X, X,
    I("addsd", Vx, Wq), I("mulsd", Vx, Wq), I("cvtsd2ss", Vx, Wq), X,
    I("subsd", Vx, Wq), I("minsd", Vx, Wq), I("divsd", Vx, Wq), I("maxsd", Vx, Wq),
    // 60
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // 70
    I("pshuflw", Vx, Wx, Ib), X, X, X, X, X, X, X,
    X, X, X, X, Sse("haddps"), Sse("hsubps"), X, X,
    // 80
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // 90
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // A0
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // B0
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // C0
    X, X, I("cmpsd", Vx, Wq, Ib), X, X, X, X, X, X, X, X, X, X, X, X, X,
    // D0
    Sse("addsubps"), X, X, X, X, X, I("movdq2q", Pq, Ux), X, X, X, X, X, X, X, X, X,
    // E0
    X, X, X, X, X, X, Sse("cvtpd2dq"), X, X, X, X, X, X, X, X, X,
    // F0
    I("lddqu", Vx, Mdq_x), X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
};
// clang-format on

static_assert(std::size(kNone) == 256 && std::size(k66) == 256 && std::size(kF3) == 256 &&
              std::size(kF2) == 256);

}  // namespace

// The order none, 66, F3, F2 is what gives each table its prefix: byte 58 reads addps, addpd,
// addss, addsd across the four. The assertion above checks only the sizes, so two swapped tables
// would still compile. A prefix column is consulted only where the cell of kNone has mp(), so an
// instruction added to k66, kF3 or kF2 needs the mark at the same byte of kNone. Bytes with no
// plain instruction, such as D0, D6 and E6, therefore hold X.mp() and not X.
constinit const OpcodeMap kMap0F = {{kNone, k66, kF3, kF2}};

}  // namespace ferlo::decoder
