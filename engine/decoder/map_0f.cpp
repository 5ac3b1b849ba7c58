// The two-byte opcode map (0F xx), row by row as in the manual's appendix. The first table is
// the map without mandatory prefix; a cell marked mp() is looked up instead in the column that
// the prefixes 66, F3 or F2 select, as the manual's rows split by prefix.

#include "engine/decoder/groups.h"

namespace ferlo::decoder {
namespace {

using enum Op;

constexpr Entry kCmov(const char* name) {
    return I(name, Gv, Ev);
}
constexpr Entry kSet(const char* name) {
    return I(name, Eb);
}
constexpr Entry kJcc(const char* name) {
    return I(name, Jz).f64();
}

// clang-format off
constexpr Entry kNone[256] = {
    // 00
    Grp(kGroup6), GrpMod(kGroup7), I("lar", Gv, MwRv), I("lsl", Gv, MwRv),
    X, I("syscall").o64(), I("clts"), I("sysret").o64(),
    I("invd"), I("wbinvd"), X, I("ud2"),
    X, I("nop", Ev), X, X /* 3DNow! */,
    // 10
    X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(),
    GrpMod(kGroup16), I("hint_nop", Ev), I("hint_nop", Ev), I("hint_nop", Ev),
    I("hint_nop", Ev), I("hint_nop", Ev), I("hint_nop", Ev), I("nop", Ev),
    // 20
    I("mov", Rdq, Cd), I("mov", Rdq, Dd), I("mov", Cd, Rdq), I("mov", Dd, Rdq),
    X, X, X, X,
    X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(),
    // 30
    I("wrmsr"), I("rdtsc"), I("rdmsr"), I("rdpmc"),
    I("sysenter"), I("sysexit"), X, X,
    Esc38, X, Esc3A, X,
    X, X, X, X,
    // 40
    kCmov("cmovo"), kCmov("cmovno"), kCmov("cmovb"), kCmov("cmovnb"),
    kCmov("cmove"), kCmov("cmovne"), kCmov("cmovbe"), kCmov("cmovnbe"),
    kCmov("cmovs"), kCmov("cmovns"), kCmov("cmovp"), kCmov("cmovnp"),
    kCmov("cmovl"), kCmov("cmovnl"), kCmov("cmovle"), kCmov("cmovnle"),
    // 50
    X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(),
    X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(),
    // 60
    X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(),
    X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(),
    // 70
    X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(),
    X.mp(), X.mp(), X, X, X.mp(), X.mp(), X.mp(), X.mp(),
    // 80
    kJcc("jo"), kJcc("jno"), kJcc("jc"), kJcc("jnc"),
    kJcc("je"), kJcc("jne"), kJcc("jbe"), kJcc("ja"),
    kJcc("js"), kJcc("jns"), kJcc("jp"), kJcc("jnp"),
    kJcc("jl"), kJcc("jnl"), kJcc("jng"), kJcc("jg"),
    // 90
    kSet("seto"), kSet("setno"), kSet("setb"), kSet("setnb"),
    kSet("sete"), kSet("setne"), kSet("setbe"), kSet("setnbe"),
    kSet("sets"), kSet("setns"), kSet("setp"), kSet("setnp"),
    kSet("setl"), kSet("setnl"), kSet("setle"), kSet("setnle"),
    // A0
    I("push", FS).d64(), I("pop", FS).d64(), I("cpuid"), I("bt", Ev, Gv),
    I("shld", Ev, Gv, Ib_z32), I("shld", Ev, Gv, CL), X, X,
    I("push", GS).d64(), I("pop", GS).d64(), I("rsm"), I("bts", Ev, Gv).lock(),
    I("shrd", Ev, Gv, Ib_z32), I("shrd", Ev, Gv, CL), GrpMod(kGroup15), I("imul", Gv, Ev),
    // B0
    I("cmpxchg", Eb, Gb).lock(), I("cmpxchg", Ev, Gv).lock(), I("lss", Gv, Mp), I("btr", Ev, Gv).lock(),
    I("lfs", Gv, Mp), I("lgs", Gv, Mp), I("movzx", Gv, Eb), I("movzx", Gv, Ew),
    X.mp(), I("ud1", Gv, Ev), Grp(kGroup8, Ev, Ib_sv), I("btc", Ev, Gv).lock(),
    I("bsf", Gv, Ev), I("bsr", Gv, Ev), I("movsx", Gv, Eb), I("movsx", Gv, Ew),
    // C0
    I("xadd", Eb, Gb).lock(), I("xadd", Ev, Gv).lock(), X.mp(), X.mp(),
    X.mp(), X.mp(), X.mp(), GrpMod(kGroup9),
    I("bswap", Zy), I("bswap", Zy), I("bswap", Zy), I("bswap", Zy),
    I("bswap", Zy), I("bswap", Zy), I("bswap", Zy), I("bswap", Zy),
    // D0
    X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(),
    X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(),
    // E0
    X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(),
    X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(),
    // F0
    X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(),
    X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X.mp(), X /* ud0 */,
};
// clang-format on

constexpr Entry kEmpty[256] = {};

}  // namespace

const OpcodeMap kMap0F = {{kNone, kEmpty, kEmpty, kEmpty}};
const OpcodeMap kMap0F38 = {{kEmpty, kEmpty, kEmpty, kEmpty}};
const OpcodeMap kMap0F3A = {{kEmpty, kEmpty, kEmpty, kEmpty}};

}  // namespace ferlo::decoder
