// Group tables by ModRM.reg. Groups of 16 hold the memory forms (mod 0-2) in their first row
// and the register forms (mod 3) in their second; a register cell may split further by rm.
// Cells without operands take those of the map cell that leads to the group.

#include "engine/decoder/groups.h"

namespace ferlo::decoder {
namespace {

// clang-format off
using enum Op;

// 0F 01 register forms by rm
constexpr Entry k0F01C0[8] = {X, I("vmcall"), I("vmlaunch"), I("vmresume"), I("vmxoff"), X, X, X};
constexpr Entry k0F01C8[8] = {I("monitor"), I("mwait"), X, X, X, X, X, X};
constexpr Entry k0F01D0[8] = {I("xgetbv"), I("xsetbv"), X, X, X, X, X, X};
constexpr Entry k0F01D8[8] = {I("vmrun"), I("vmmcall"), I("vmload"), I("vmsave"),
                              I("stgi"),  I("clgi"),    I("skinit"), I("invlpga")};
constexpr Entry k0F01F8[8] = {I("swapgs").o64(), I("rdtscp"), X, X, X, X, X, X};

// 0F C7 /1 and 0F AE: the REX.W forms have names of their own
constexpr Entry kCmpxchg8b[2] = {I("cmpxchg8b", Mq), I("cmpxchg16b", Mdq)};
constexpr Entry kFxsave[2] = {I("fxsave", M), I("fxsave64", M)};
constexpr Entry kFxrstor[2] = {I("fxrstor", M), I("fxrstor64", M)};
constexpr Entry kXsave[2] = {I("xsave", M), I("xsave64", M)};
constexpr Entry kXrstor[2] = {I("xrstor", M), I("xrstor64", M)};
constexpr Entry kXsaveopt[2] = {I("xsaveopt", M), I("xsaveopt64", M)};
// 0F C7 /6 memory form by mandatory prefix: none, 66, F3, F2
constexpr Entry kVmptrld[4] = {I("vmptrld", Mq), I("vmclear", Mq), I("vmxon", Mq), X};
// 0F C7 /7 memory form by mandatory prefix
constexpr Entry kVmptrst[4] = {I("vmptrst", Mq), X, X, X};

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
constinit const Entry kGroup5[8] = {I("inc", Ev).lock(),     I("dec", Ev).lock(), I("call", Ev).f64(),
                          I("call far", Mp),       I("jmp", Ev).f64(),  I("jmp far", Mp),
                          I("push", Ev).d64(),     X};
constinit const Entry kGroup11b[8] = {I("mov", Eb, Ib_s32), X, X, X, X, X, X, X};
constinit const Entry kGroup11v[8] = {I("mov", Ev, Iz_s64), X, X, X, X, X, X, X};

constinit const Entry kGroup6[8] = {I("sldt", MwRv), I("str", MwRv), I("lldt", Ew), I("ltr", Ew),
                          I("verr", Ew),   I("verw", Ew),  X,             X};
constinit const Entry kGroup7[16] = {
    // memory forms /0-/7
    I("sgdt", Ms), I("sidt", Ms), I("lgdt", Ms), I("lidt", Ms), I("smsw", MwRv), X,
    I("lmsw", Ew), I("invlpg", Mb),
    // register forms /0-/7
    Sel(Kind::ByRm, k0F01C0), Sel(Kind::ByRm, k0F01C8), Sel(Kind::ByRm, k0F01D0),
    Sel(Kind::ByRm, k0F01D8), I("smsw", MwRv), X, I("lmsw", Ew), Sel(Kind::ByRm, k0F01F8)};
constinit const Entry kGroup8[8] = {X, X, X, X, I("bt"), I("bts").lock(), I("btr").lock(), I("btc").lock()};
constinit const Entry kGroup9[16] = {
    // memory forms /0-/7
    X, Sel(Kind::ByRexW, kCmpxchg8b).lock(), X, X, X, X, Sel(Kind::ByPrefix, kVmptrld),
    Sel(Kind::ByPrefix, kVmptrst),
    // register forms /0-/7: only the lenient cmpxchg8b
    X, Sel(Kind::ByRexW, kCmpxchg8b).lock(), X, X, X, X, X, X};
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
    Sel(Kind::ByRexW, kXsave), Sel(Kind::ByRexW, kXrstor),
    Sel(Kind::ByRexW, kXsaveopt), I("clflush", Mb),
    // register forms /0-/7
    X, X, X, X, X, I("lfence"), I("mfence"), I("sfence")};
constinit const Entry kGroup16[16] = {
    // memory forms /0-/7
    I("prefetchNTA", Mb), I("prefetchT0", Mb), I("prefetchT1", Mb), I("prefetchT2", Mb),
    I("hint_nop", Ev), I("hint_nop", Ev), I("hint_nop", Ev), I("hint_nop", Ev),
    // register forms fail
    X, X, X, X, X, X, X, X};

// clang-format on

}  // namespace ferlo::decoder
