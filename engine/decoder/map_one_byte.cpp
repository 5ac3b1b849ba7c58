// The one-byte opcode map, row by row as in the manual's appendix (rows of 16, first opcode in
// the comment). Prefix bytes are cells of their own kind in the prefix table of decoder.cpp and
// never reach this map.

#include "engine/decoder/groups.h"

namespace ferlo::decoder {
namespace {

using enum Op;

// Names that follow the operand size 16 / 32 / 64, or the address size for E3.
constexpr Entry kPusha[3] = {I("pusha"), I("pushad"), I("pushad")};
// The 60 and 61 cells are marked i64, so the third entry can never be named in valid code. It
// repeats the 32-bit name because a ByOperandSize table is indexed 0 to 2 and must have three
// cells.
constexpr Entry kPopa[3] = {I("popa"), I("popad"), I("popad")};
// Port I/O has no 64-bit form: REX.W leaves the transfer at a dword, so the last two cells agree.
// The repeat marks sit on these cells because the selector at 6D carries none.
constexpr Entry kIns[3] = {I("insw").string(), I("insd").string(), I("insd").string()};
// Selected at 6F. The byte form at 6E has a fixed size, so it stands in the map as a plain
// instruction with its own string() mark.
constexpr Entry kOuts[3] = {I("outsw").string(), I("outsd").string(), I("outsd").string()};
// Opcode 98 widens the accumulator in place, and each name stands for a different step: AL to AX,
// AX to EAX, EAX to RAX. The registers are implied, so the cells have no operands.
constexpr Entry kCbw[3] = {I("cbw"), I("cwde"), I("cdqe")};
// Opcode 99 copies the accumulator's sign into DX, EDX or RDX. With no size mark on the cell,
// 64-bit code starts at cdq, 66 gives cwd and REX.W gives cqo.
constexpr Entry kCwd[3] = {I("cwd"), I("cdq"), I("cqo")};
// The f64 mark is on the selector at 9C, so it has to settle the operand size before the index is
// taken. 64-bit code then lands on pushfq without needing REX.W; index 1 serves 32-bit code.
constexpr Entry kPushf[3] = {I("pushf"), I("pushfd"), I("pushfq")};
// Keep this in step with kPushf: 9D carries the same f64 mark, so a push and the matching pop show
// the same width.
constexpr Entry kPopf[3] = {I("popf"), I("popfd"), I("popfq")};
// string() sets both repeat marks, so F3 A5 reads "rep movsd" at operand size 32. The SSE2 scalar
// move shares the mnemonic movsd, so the name alone does not identify this opcode.
constexpr Entry kMovs[3] = {I("movsw").string(), I("movsd").string(), I("movsq").string()};
// For the comparing strings F3 means repeat while equal, yet kRep writes it as plain "rep ", the
// same text as for movs. F2 gives "repne ".
constexpr Entry kCmps[3] = {I("cmpsw").string(), I("cmpsd").string(), I("cmpsq").string()};
// The source is the implied accumulator of the chosen size (AX, EAX or RAX), which only the suffix
// of the name reveals.
constexpr Entry kStos[3] = {I("stosw").string(), I("stosd").string(), I("stosq").string()};
constexpr Entry kLods[3] = {I("lodsw").string(), I("lodsd").string(), I("lodsq").string()};
// Selected at AF. As with cmps, the repeat prefix also tests the zero flag, so F2 and F3 differ in
// effect and both marks are needed to tell them apart in the text.
constexpr Entry kScas[3] = {I("scasw").string(), I("scasd").string(), I("scasq").string()};
// Unlike pushf and popf, the CF cell has no f64 or d64 mark. In 64-bit code a bare CF is therefore
// iretd, and iretq needs REX.W (48 CF). A 64-bit default here would misname the bare form.
constexpr Entry kIret[3] = {I("iretw"), I("iretd"), I("iretq")};
// The name tells which count register is tested, and that follows the address size, not the
// operand size: 67 E3 is jcxz in 32-bit code and jecxz in 64-bit code. The first cell is out of
// reach in 64-bit code, which has no 16-bit addressing. The displacement stays one byte in all
// three.
constexpr Entry kJcxz[3] = {I("jcxz", Jb_loop), I("jecxz", Jb_loop), I("jrcxz", Jb_loop)};
// 63: arpl in 32-bit code, movsxd in 64-bit code
constexpr Entry k63[2] = {I("arpl", Ew, Gw), I("movsxd", Gv, Ez)};
// 90: pause with F3; with REX.B the exchange of the accumulator and r8
constexpr Entry k90Nop[4] = {I("nop"), I("nop"), I("pause"), I("nop")};
// REX.B is tested before the prefix column, so only the unextended opcode can become nop or pause.
// 41 90 takes cell 1, where Zv is low bits 0 plus 8, giving r8; F3 41 90 takes it too and is no
// pause. F3 90 takes cell 0, then column 2 of k90Nop. A plain xchg cell would show 90 as an
// exchange of eax with itself, which in 64-bit code would wrongly suggest that the upper half of
// rax is cleared. Opcodes 91-97 have no such special case and need no selector.
constexpr Entry k90[2] = {Sel(Kind::ByPrefix, k90Nop), I("xchg", rAX, Zv)};

}  // namespace

// clang-format off
constinit const Entry kOneByteMap[256] = {
    // 00
    I("add", Eb, Gb).lock(), I("add", Ev, Gv).lock(), I("add", Gb, Eb), I("add", Gv, Ev),
    I("add", AL, Ib), I("add", rAX, Iz_acc), I("push", ES).i64(), I("pop", ES).i64(),
    I("or", Eb, Gb).lock(), I("or", Ev, Gv).lock(), I("or", Gb, Eb), I("or", Gv, Ev),
    I("or", AL, Ib), I("or", rAX, Iz_acc), I("push", CS).i64(), Esc0F,
    // 10
    I("adc", Eb, Gb).lock(), I("adc", Ev, Gv).lock(), I("adc", Gb, Eb), I("adc", Gv, Ev),
    I("adc", AL, Ib), I("adc", rAX, Iz_acc), I("push", SS).i64(), I("pop", SS).i64(),
    I("sbb", Eb, Gb).lock(), I("sbb", Ev, Gv).lock(), I("sbb", Gb, Eb), I("sbb", Gv, Ev),
    I("sbb", AL, Ib), I("sbb", rAX, Iz_acc), I("push", DS).i64(), I("pop", DS).i64(),
    // 20
    I("and", Eb, Gb).lock(), I("and", Ev, Gv).lock(), I("and", Gb, Eb), I("and", Gv, Ev),
    I("and", AL, Ib), I("and", rAX, Iz_acc), X /* ES: */, I("daa").i64(),
    I("sub", Eb, Gb).lock(), I("sub", Ev, Gv).lock(), I("sub", Gb, Eb), I("sub", Gv, Ev),
    I("sub", AL, Ib), I("sub", rAX, Iz_acc), X /* CS: */, I("das").i64(),
    // 30
    I("xor", Eb, Gb).lock(), I("xor", Ev, Gv).lock(), I("xor", Gb, Eb), I("xor", Gv, Ev),
    I("xor", AL, Ib), I("xor", rAX, Iz_acc), X /* SS: */, I("aaa").i64(),
    I("cmp", Eb, Gb), I("cmp", Ev, Gv), I("cmp", Gb, Eb), I("cmp", Gv, Ev),
    I("cmp", AL, Ib), I("cmp", rAX, Iz_acc), X /* DS: */, I("aas").i64(),
    // 40 (REX prefixes in 64-bit code)
    I("inc", Zv), I("inc", Zv), I("inc", Zv), I("inc", Zv),
    I("inc", Zv), I("inc", Zv), I("inc", Zv), I("inc", Zv),
    I("dec", Zv), I("dec", Zv), I("dec", Zv), I("dec", Zv),
    I("dec", Zv), I("dec", Zv), I("dec", Zv), I("dec", Zv),
    // 50
    I("push", Zv).d64(), I("push", Zv).d64(), I("push", Zv).d64(), I("push", Zv).d64(),
    I("push", Zv).d64(), I("push", Zv).d64(), I("push", Zv).d64(), I("push", Zv).d64(),
    I("pop", Zv).d64(), I("pop", Zv).d64(), I("pop", Zv).d64(), I("pop", Zv).d64(),
    I("pop", Zv).d64(), I("pop", Zv).d64(), I("pop", Zv).d64(), I("pop", Zv).d64(),
    // 60
    Sel(Kind::ByOperandSize, kPusha).i64(), Sel(Kind::ByOperandSize, kPopa).i64(),
    I("bound", Gv, Ma).i64(), Sel(Kind::ByMode, k63),
    X /* FS: */, X /* GS: */, X /* operand size */, X /* address size */,
    I("push", Iz).d64(), I("imul", Gv, Ev, Iz), I("push", Ib_s32).d64(), I("imul", Gv, Ev, Ib),
    I("insb").string(), Sel(Kind::ByOperandSize, kIns), I("outsb").string(), Sel(Kind::ByOperandSize, kOuts),
    // 70
    I("jo", Jb).f64(), I("jno", Jb).f64(), I("jc", Jb).f64(), I("jnc", Jb).f64(),
    I("je", Jb).f64(), I("jne", Jb).f64(), I("jbe", Jb).f64(), I("jnbe", Jb).f64(),
    I("js", Jb).f64(), I("jns", Jb).f64(), I("jp", Jb).f64(), I("jnp", Jb).f64(),
    I("jl", Jb).f64(), I("jnl", Jb).f64(), I("jle", Jb).f64(), I("jnle", Jb).f64(),
    // 80
    Grp(kGroup1, Eb, Ib_s32), Grp(kGroup1, Ev, Iz_s64), Grp(kGroup1, Eb, Ib_s32).i64(), Grp(kGroup1, Ev, Ib_sv),
    I("test", Eb, Gb), I("test", Ev, Gv), I("xchg", Eb, Gb).lock(), I("xchg", Ev, Gv).lock(),
    I("mov", Eb, Gb), I("mov", Ev, Gv), I("mov", Gb, Eb), I("mov", Gv, Ev),
    I("mov", MwRv, Sw), I("lea", Gv, Mv), I("mov", Sw, Ew), Grp(kGroup1A),
    // 90
    Sel(Kind::ByRexB, k90), I("xchg", rAX, Zv), I("xchg", rAX, Zv), I("xchg", rAX, Zv),
    I("xchg", rAX, Zv), I("xchg", rAX, Zv), I("xchg", rAX, Zv), I("xchg", rAX, Zv),
    Sel(Kind::ByOperandSize, kCbw), Sel(Kind::ByOperandSize, kCwd), I("call far", Ap).i64(), I("wait"),
    Sel(Kind::ByOperandSize, kPushf).f64(), Sel(Kind::ByOperandSize, kPopf).f64(), I("sahf"), I("lahf"),
    // A0
    I("mov", AL, Ob), I("mov", rAX, Ov), I("mov", Ob, AL), I("mov", Ov, rAX),
    I("movsb").string(), Sel(Kind::ByOperandSize, kMovs), I("cmpsb").string(), Sel(Kind::ByOperandSize, kCmps),
    I("test", AL, Ib), I("test", rAX, Iz_acc), I("stosb").string(), Sel(Kind::ByOperandSize, kStos),
    I("lodsb").string(), Sel(Kind::ByOperandSize, kLods), I("scasb").string(), Sel(Kind::ByOperandSize, kScas),
    // B0
    I("mov", Zb, Ib), I("mov", Zb, Ib), I("mov", Zb, Ib), I("mov", Zb, Ib),
    I("mov", Zb, Ib), I("mov", Zb, Ib), I("mov", Zb, Ib), I("mov", Zb, Ib),
    I("mov", Zv, Iv), I("mov", Zv, Iv), I("mov", Zv, Iv), I("mov", Zv, Iv),
    I("mov", Zv, Iv), I("mov", Zv, Iv), I("mov", Zv, Iv), I("mov", Zv, Iv),
    // C0
    Grp(kGroup2, Eb, Ib_s32), Grp(kGroup2, Ev, Ib_sv), I("retn", Iw).f64(), I("ret").f64().rep(),
    I("les", Gv, Mp).i64(), I("lds", Gv, Mp).i64(), GrpMod(kGroup11b), GrpMod(kGroup11v),
    I("enter", Iw, Ib).d64(), I("leave").d64(), I("retf", Iw), I("retf"),
    I("int3"), I("int", Ib), I("into").i64(), Sel(Kind::ByOperandSize, kIret),
    // D0 (salc is decoded in both modes, like int1; only the cells marked i64 fail in 64-bit code)
    Grp(kGroup2, Eb, One), Grp(kGroup2, Ev, One), Grp(kGroup2, Eb, CL), Grp(kGroup2, Ev, CL),
    I("aam", Ib_aam).i64(), I("aad", Ib_aam).i64(), I("salc"), I("xlatb"),
    GrpMod(kX87D8), GrpMod(kX87D9), GrpMod(kX87DA), GrpMod(kX87DB),
    GrpMod(kX87DC), GrpMod(kX87DD), GrpMod(kX87DE), GrpMod(kX87DF),
    // E0
    I("loopne", Jb_loop).f64(), I("loope", Jb_loop).f64(), I("loop", Jb_loop).f64(), Sel(Kind::ByAddressSize, kJcxz).f64(),
    I("in", AL, Ib), I("in", eAX, Ib), I("out", Ib, AL), I("out", Ib, eAX),
    I("call", Jz_call).f64(), I("jmp", Jz).f64(), I("jmp far", Ap).i64(), I("jmp", Jb).f64(),
    I("in", AL, DX), I("in", eAX, DX), I("out", DX, AL), I("out", DX, eAX),
    // F0
    X /* LOCK */, I("int1"), X /* REPNE */, X /* REP */,
    I("hlt"), I("cmc"), Grp(kGroup3b), Grp(kGroup3v),
    I("clc"), I("stc"), I("cli"), I("sti"),
    I("cld"), I("std"), Grp(kGroup4), Grp(kGroup5),
};
// clang-format on

}  // namespace ferlo::decoder
