// Group tables by ModRM.reg. Groups of 16 hold the memory forms (mod 0-2) in their first row
// and the register forms (mod 3) in their second; a register cell may split further by rm.
// Cells without operands take those of the map cell that leads to the group.

#include "engine/decoder/groups.h"

namespace ferlo::decoder {
namespace {

// clang-format off
using enum Op;

// 0F 01 register forms by rm
constexpr Entry k0F01C0[8] = {I("enclv").np().ext(), I("vmcall"), I("vmlaunch"), I("vmresume"),
                              I("vmxoff"), I("pconfig").np().ext(), X, X};
constexpr Entry k0F01C8[8] = {I("monitor"), I("mwait"), I("clac").np().ext(), I("stac").np().ext(),
                              X, X, X, I("encls").np().ext()};
constexpr Entry k0F01D0[8] = {I("xgetbv"), I("xsetbv"), X, X, I("vmfunc").np().ext(),
                              I("xend").np().ext(), I("xtest").np().ext(), I("enclu").np().ext()};
constexpr Entry k0F01D8[8] = {I("vmrun"), I("vmmcall"), I("vmload"), I("vmsave"),
                              I("stgi"),  I("clgi"),    I("skinit"), I("invlpga")};
// 0F 01 E8 and EA by mandatory prefix (none, 66, F3, F2)
constexpr Entry k0F01E8[4] = {I("serialize"), X, I("setssbsy"), X};
constexpr Entry k0F01EA[4] = {X, X, I("saveprevssp"), X};
constexpr Entry k0F01E8Rm[8] = {Sel(Kind::ByPrefix, k0F01E8), X, Sel(Kind::ByPrefix, k0F01EA), X,
                                X, X, I("rdpkru").np(), I("wrpkru").np()};
constexpr Entry k0F01F8[8] = {I("swapgs").o64(), I("rdtscp"), I("monitorx").np().ext(),
                              I("mwaitx").np().ext(), I("clzero").ext(), I("rdpru").ext(), X, X};
// F3 0F 01 /5 memory form
constexpr Entry kRstorssp[4] = {X, X, I("rstorssp", Mq), X};

// 0F C7 /1 and 0F AE: the REX.W forms have names of their own
constexpr Entry kCmpxchg8b[2] = {I("cmpxchg8b", Mq), I("cmpxchg16b", Mdq)};
constexpr Entry kFxsave[2] = {I("fxsave", M), I("fxsave64", M)};
constexpr Entry kFxrstor[2] = {I("fxrstor", M), I("fxrstor64", M)};
constexpr Entry kXsave[2] = {I("xsave", M), I("xsave64", M)};
constexpr Entry kXrstor[2] = {I("xrstor", M), I("xrstor64", M)};
constexpr Entry kXsaveopt[2] = {I("xsaveopt", M), I("xsaveopt64", M)};
constexpr Entry kXrstors[2] = {I("xrstors", M), I("xrstors64", M)};
constexpr Entry kXsavec[2] = {I("xsavec", M), I("xsavec64", M)};
constexpr Entry kXsaves[2] = {I("xsaves", M), I("xsaves64", M)};
// 0F C7 /6 memory form by mandatory prefix: none, 66, F3, F2
constexpr Entry kVmptrld[4] = {I("vmptrld", Mq), I("vmclear", Mq), I("vmxon", Mq), X};
// 0F C7 /7 memory form by mandatory prefix
constexpr Entry kVmptrst[4] = {I("vmptrst", Mq), X, X, X};
// 0F C7 /6 and /7 register forms by mandatory prefix; 66 is the operand size
constexpr Entry kRdrand[4] = {I("rdrand", Ev), I("rdrand", Ev), X, X};
constexpr Entry kRdseed[4] = {I("rdseed", Ev), I("rdseed", Ev), I("rdpid", Rdq), X};

// C6 F8 and C7 F8: the transaction instructions
constexpr Entry kXabort[8] = {I("xabort", Ib).ext(), X, X, X, X, X, X, X};
constexpr Entry kXbegin[8] = {I("xbegin", Jz).ext(), X, X, X, X, X, X, X};

// 0F AE by mandatory prefix. The extended set reads some of the base set's forms with F3, 66
// or F2 (counted there and not shown) as later instructions: BySet pairs, base reading first.
constexpr Entry kPtwriteMemory[2] = {Sel(Kind::ByRexW, kXsave), I("ptwrite", Ey)};
constexpr Entry kAE4Memory[4] = {Sel(Kind::ByRexW, kXsave), Sel(Kind::ByRexW, kXsave),
                                 Sel(Kind::BySet, kPtwriteMemory), Sel(Kind::ByRexW, kXsave)};
constexpr Entry kClwb[2] = {Sel(Kind::ByRexW, kXsaveopt), I("clwb", Mb)};
constexpr Entry kClrssbsy[2] = {Sel(Kind::ByRexW, kXsaveopt), I("clrssbsy", Mq)};
constexpr Entry kAE6Memory[4] = {Sel(Kind::ByRexW, kXsaveopt), Sel(Kind::BySet, kClwb),
                                 Sel(Kind::BySet, kClrssbsy), Sel(Kind::ByRexW, kXsaveopt)};
constexpr Entry kClflushopt[2] = {I("clflush", Mb), I("clflushopt", Mb)};
constexpr Entry kAE7Memory[4] = {I("clflush", Mb), Sel(Kind::BySet, kClflushopt), I("clflush", Mb),
                                 I("clflush", Mb)};
constexpr Entry kRdfsbase[4] = {X, X, I("rdfsbase", Ey), X};
constexpr Entry kRdgsbase[4] = {X, X, I("rdgsbase", Ey), X};
constexpr Entry kWrfsbase[4] = {X, X, I("wrfsbase", Ey), X};
constexpr Entry kWrgsbase[4] = {X, X, I("wrgsbase", Ey), X};
constexpr Entry kPtwriteRegister[4] = {X, X, I("ptwrite", Ey), X};
constexpr Entry kIncsspW[2] = {I("incsspd", Ed), I("incsspq", Eq)};
constexpr Entry kIncssp[2] = {I("lfence"), Sel(Kind::ByRexW, kIncsspW)};
constexpr Entry kAE5Register[4] = {I("lfence"), I("lfence"), Sel(Kind::BySet, kIncssp),
                                   I("lfence")};
constexpr Entry kTpause[2] = {I("mfence"), I("tpause", Ed)};
constexpr Entry kUmonitor[2] = {I("mfence"), I("umonitor", Ra)};
constexpr Entry kUmwait[2] = {I("mfence"), I("umwait", Ed)};
constexpr Entry kAE6Register[4] = {I("mfence"), Sel(Kind::BySet, kTpause),
                                   Sel(Kind::BySet, kUmonitor), Sel(Kind::BySet, kUmwait)};

// F3 0F 1E /1 and /7 register forms
constexpr Entry kRdssp[2] = {I("rdsspd", Ed), I("rdsspq", Eq)};
constexpr Entry kEndbr[8] = {I("hint_nop", Ev), I("hint_nop", Ev), I("endbr64"), I("endbr32"),
                             I("hint_nop", Ev), I("hint_nop", Ev), I("hint_nop", Ev), I("hint_nop", Ev)};

}  // namespace

constinit const Entry kGroup1[8] = {I("add").lock(), I("or").lock(),  I("adc").lock(), I("sbb").lock(),
                          I("and").lock(), I("sub").lock(), I("xor").lock(), I("cmp")};
constinit const Entry kGroup1A[8] = {I("pop", Ev).d64(), X, X, X, X, X, X, X};
constinit const Entry kGroup2[8] = {I("rol"), I("ror"), I("rcl"), I("rcr"),
                          I("shl"), I("shr"), I("shl"), I("sar")};
constinit const Entry kGroup3b[8] = {I("test", Eb, Ib_s32), I("test", Eb, Ib_s32), I("not", Eb).lock(),
                           I("neg", Eb).lock(),   I("mul", Eb),          I("imul", Eb),
                           I("div", Eb),          I("idiv", Eb)};
constinit const Entry kGroup3v[8] = {I("test", Ev, Iz_s64), I("test", Ev, Iz_s64), I("not", Ev).lock(),
                           I("neg", Ev).lock(),   I("mul", Ev),          I("imul", Ev),
                           I("div", Ev),          I("idiv", Ev)};
constinit const Entry kGroup4[8] = {I("inc", Eb).lock(), I("dec", Eb).lock(), X, X, X, X, X, X};
constinit const Entry kGroup5[8] = {I("inc", Ev).lock(),     I("dec", Ev).lock(), I("call", Ev).f64().notrack(),
                          I("call far", Mp),       I("jmp", Ev).f64().notrack(),  I("jmp far", Mp),
                          I("push", Ev).d64(),     X};
constinit const Entry kGroup11b[16] = {
    // memory forms /0-/7
    I("mov", Eb, Ib_s32), X, X, X, X, X, X, X,
    // register forms /0-/7
    I("mov", Eb, Ib_s32), X, X, X, X, X, X, Sel(Kind::ByRm, kXabort)};
constinit const Entry kGroup11v[16] = {
    // memory forms /0-/7
    I("mov", Ev, Iz_s64), X, X, X, X, X, X, X,
    // register forms /0-/7
    I("mov", Ev, Iz_s64), X, X, X, X, X, X, Sel(Kind::ByRm, kXbegin)};

constinit const Entry kGroup6[8] = {I("sldt", MwRv), I("str", MwRv), I("lldt", Ew), I("ltr", Ew),
                          I("verr", Ew),   I("verw", Ew),  X,             X};
constinit const Entry kGroup7[16] = {
    // memory forms /0-/7
    I("sgdt", Ms), I("sidt", Ms), I("lgdt", Ms), I("lidt", Ms), I("smsw", MwRv),
    Sel(Kind::ByPrefix, kRstorssp).ext(), I("lmsw", Ew), I("invlpg", Mb),
    // register forms /0-/7
    Sel(Kind::ByRm, k0F01C0), Sel(Kind::ByRm, k0F01C8), Sel(Kind::ByRm, k0F01D0),
    Sel(Kind::ByRm, k0F01D8), I("smsw", MwRv), Sel(Kind::ByRm, k0F01E8Rm).ext(), I("lmsw", Ew),
    Sel(Kind::ByRm, k0F01F8)};
constinit const Entry kGroup8[8] = {X, X, X, X, I("bt"), I("bts").lock(), I("btr").lock(), I("btc").lock()};
constinit const Entry kGroup9[16] = {
    // memory forms /0-/7
    X, Sel(Kind::ByRexW, kCmpxchg8b).lock(), X, Sel(Kind::ByRexW, kXrstors).np().ext(),
    Sel(Kind::ByRexW, kXsavec).np().ext(), Sel(Kind::ByRexW, kXsaves).np().ext(),
    Sel(Kind::ByPrefix, kVmptrld), Sel(Kind::ByPrefix, kVmptrst),
    // register forms /0-/7: the lenient cmpxchg8b, the random numbers
    X, Sel(Kind::ByRexW, kCmpxchg8b).lock(), X, X, X, X, Sel(Kind::ByPrefix, kRdrand).ext(),
    Sel(Kind::ByPrefix, kRdseed).ext()};
constinit const Entry kGroup12[8] = {X, X, I("psrlw", Nq, Ib), X, I("psraw", Nq, Ib), X, I("psllw", Nq, Ib), X};
constinit const Entry kGroup12x[8] = {X, X, I("psrlw", Ux, Ib), X, I("psraw", Ux, Ib), X, I("psllw", Ux, Ib), X};
constinit const Entry kGroup13[8] = {X, X, I("psrld", Nq, Ib), X, I("psrad", Nq, Ib), X, I("pslld", Nq, Ib), X};
constinit const Entry kGroup13x[8] = {X, X, I("psrld", Ux, Ib), X, I("psrad", Ux, Ib), X, I("pslld", Ux, Ib), X};
constinit const Entry kGroup14[8] = {X, X, I("psrlq", Nq, Ib), X, X, X, I("psllq", Nq, Ib), X};
constinit const Entry kGroup14x[8] = {X, X, I("psrlq", Ux, Ib), I("psrldq", Ux, Ib),
                            X, X, I("psllq", Ux, Ib), I("pslldq", Ux, Ib)};
constinit const Entry kGroup15[16] = {
    // memory forms /0-/7
    Sel(Kind::ByRexW, kFxsave), Sel(Kind::ByRexW, kFxrstor), I("ldmxcsr", Md), I("stmxcsr", Md),
    Sel(Kind::ByPrefix, kAE4Memory), Sel(Kind::ByRexW, kXrstor),
    Sel(Kind::ByPrefix, kAE6Memory), Sel(Kind::ByPrefix, kAE7Memory),
    // register forms /0-/7
    Sel(Kind::ByPrefix, kRdfsbase).o64().ext(), Sel(Kind::ByPrefix, kRdgsbase).o64().ext(),
    Sel(Kind::ByPrefix, kWrfsbase).o64().ext(), Sel(Kind::ByPrefix, kWrgsbase).o64().ext(),
    Sel(Kind::ByPrefix, kPtwriteRegister).ext(), Sel(Kind::ByPrefix, kAE5Register),
    Sel(Kind::ByPrefix, kAE6Register), I("sfence")};
constinit const Entry kGroup16[16] = {
    // memory forms /0-/7
    I("prefetchNTA", Mb), I("prefetchT0", Mb), I("prefetchT1", Mb), I("prefetchT2", Mb),
    I("hint_nop", Ev), I("hint_nop", Ev), I("hint_nop", Ev), I("hint_nop", Ev),
    // register forms fail
    X, X, X, X, X, X, X, X};

// Reached only in the extended set (through BySet cells of the 0F map).
constinit const Entry kGroupP[16] = {
    // memory forms /0-/7
    I("nop", Ev), I("prefetchw", Mb), I("prefetchwt1", Mb), I("nop", Ev),
    I("nop", Ev), I("nop", Ev), I("nop", Ev), I("nop", Ev),
    // register forms /0-/7
    I("nop", Ev), I("nop", Ev), I("nop", Ev), I("nop", Ev),
    I("nop", Ev), I("nop", Ev), I("nop", Ev), I("nop", Ev)};
constinit const Entry kGroupCldemote[16] = {
    // memory forms /0-/7
    I("cldemote", Mb), I("hint_nop", Ev), I("hint_nop", Ev), I("hint_nop", Ev),
    I("hint_nop", Ev), I("hint_nop", Ev), I("hint_nop", Ev), I("hint_nop", Ev),
    // register forms /0-/7
    I("hint_nop", Ev), I("hint_nop", Ev), I("hint_nop", Ev), I("hint_nop", Ev),
    I("hint_nop", Ev), I("hint_nop", Ev), I("hint_nop", Ev), I("hint_nop", Ev)};
constinit const Entry kGroupF30F1E[16] = {
    // memory forms /0-/7
    I("hint_nop", Ev), I("hint_nop", Ev), I("hint_nop", Ev), I("hint_nop", Ev),
    I("hint_nop", Ev), I("hint_nop", Ev), I("hint_nop", Ev), I("hint_nop", Ev),
    // register forms /0-/7
    I("hint_nop", Ev), Sel(Kind::ByRexW, kRdssp), I("hint_nop", Ev), I("hint_nop", Ev),
    I("hint_nop", Ev), I("hint_nop", Ev), I("hint_nop", Ev), Sel(Kind::ByRm, kEndbr)};

// clang-format on

}  // namespace ferlo::decoder
