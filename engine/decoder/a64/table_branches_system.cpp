// Branches, exception generating and system instructions.

#include "engine/decoder/a64/encoding.h"

namespace ferlo::a64::detail {
namespace {

using enum Op;
constexpr Flow kJump = Flow::Jump;
constexpr Flow kCond = Flow::ConditionalJump;
constexpr Flow kCall = Flow::Call;
constexpr Flow kIndirect = Flow::IndirectJump;
constexpr Flow kIndirectCall = Flow::IndirectCall;
constexpr Flow kReturn = Flow::Return;
constexpr Flow kTrap = Flow::Exception;
constexpr Guard kNone = Guard::None;

constexpr Encoding kRows[] = {
    // Conditional branch (immediate)
    {"0101010 0 imm19:19 0 0000", "b.eq", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 0 0001", "b.ne", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 0 0010", "b.hs", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 0 0011", "b.lo", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 0 0100", "b.mi", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 0 0101", "b.pl", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 0 0110", "b.vs", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 0 0111", "b.vc", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 0 1000", "b.hi", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 0 1001", "b.ls", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 0 1010", "b.ge", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 0 1011", "b.lt", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 0 1100", "b.gt", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 0 1101", "b.le", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 0 1110", "b.al", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 0 1111", "b.nv", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 1 0000", "bc.eq", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 1 0001", "bc.ne", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 1 0010", "bc.hs", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 1 0011", "bc.lo", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 1 0100", "bc.mi", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 1 0101", "bc.pl", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 1 0110", "bc.vs", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 1 0111", "bc.vc", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 1 1000", "bc.hi", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 1 1001", "bc.ls", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 1 1010", "bc.ge", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 1 1011", "bc.lt", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 1 1100", "bc.gt", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 1 1101", "bc.le", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 1 1110", "bc.al", {Branch19}, kNone, kCond},
    {"0101010 0 imm19:19 1 1111", "bc.nv", {Branch19}, kNone, kCond},
    // Exception generation
    {"11010100 000 imm16:16 000 01", "svc", {Imm16}},
    {"11010100 000 imm16:16 000 10", "hvc", {Imm16}},
    {"11010100 000 imm16:16 000 11", "smc", {Imm16}},
    {"11010100 001 imm16:16 000 00", "brk", {Imm16}, kNone, kTrap},
    {"11010100 010 imm16:16 000 00", "hlt", {Imm16}, kNone, kTrap},
    {"11010100 011 imm16:16 000 00", "tcancel", {Imm16}},
    {"11010100 101 imm16:16 000 01", "dcps1", {}, Guard::Imm16IsZero},
    {"11010100 101 imm16:16 000 01", "dcps1", {Imm16}},
    {"11010100 101 imm16:16 000 10", "dcps2", {}, Guard::Imm16IsZero},
    {"11010100 101 imm16:16 000 10", "dcps2", {Imm16}},
    {"11010100 101 imm16:16 000 11", "dcps3", {}, Guard::Imm16IsZero},
    {"11010100 101 imm16:16 000 11", "dcps3", {Imm16}},
    {"0000000000000000 imm16:16", "udf", {Udf16}, kNone, kTrap},
    // Hints: the named ones, then any other as hint #imm
    {"1101010100 0 00 011 0010 0000 000 11111", "nop", {}},
    {"1101010100 0 00 011 0010 0000 001 11111", "yield", {}},
    {"1101010100 0 00 011 0010 0000 010 11111", "wfe", {}},
    {"1101010100 0 00 011 0010 0000 011 11111", "wfi", {}},
    {"1101010100 0 00 011 0010 0000 100 11111", "sev", {}},
    {"1101010100 0 00 011 0010 0000 101 11111", "sevl", {}},
    {"1101010100 0 00 011 0010 0000 110 11111", "dgh", {}},
    {"1101010100 0 00 011 0010 0000 111 11111", "xpaclri", {}},
    {"1101010100 0 00 011 0010 0001 000 11111", "pacia1716", {}},
    {"1101010100 0 00 011 0010 0001 010 11111", "pacib1716", {}},
    {"1101010100 0 00 011 0010 0001 100 11111", "autia1716", {}},
    {"1101010100 0 00 011 0010 0001 110 11111", "autib1716", {}},
    {"1101010100 0 00 011 0010 0010 000 11111", "esb", {}},
    {"1101010100 0 00 011 0010 0010 001 11111", "psb csync", {}},
    {"1101010100 0 00 011 0010 0010 010 11111", "tsb csync", {}},
    {"1101010100 0 00 011 0010 0010 100 11111", "csdb", {}},
    {"1101010100 0 00 011 0010 0011 000 11111", "paciaz", {}},
    {"1101010100 0 00 011 0010 0011 001 11111", "paciasp", {}},
    {"1101010100 0 00 011 0010 0011 010 11111", "pacibz", {}},
    {"1101010100 0 00 011 0010 0011 011 11111", "pacibsp", {}},
    {"1101010100 0 00 011 0010 0011 100 11111", "autiaz", {}},
    {"1101010100 0 00 011 0010 0011 101 11111", "autiasp", {}},
    {"1101010100 0 00 011 0010 0011 110 11111", "autibz", {}},
    {"1101010100 0 00 011 0010 0011 111 11111", "autibsp", {}},
    {"1101010100 0 00 011 0010 0100 000 11111", "bti", {}},
    {"1101010100 0 00 011 0010 0100 010 11111", "bti c", {}},
    {"1101010100 0 00 011 0010 0100 100 11111", "bti j", {}},
    {"1101010100 0 00 011 0010 0100 110 11111", "bti jc", {}},
    {"1101010100 0 00 011 0010 CRm:4 op2:3 11111", "hint", {HintImm}},
    // Wait for event / interrupt with timeout
    {"1101010100 0 00 011 0001 0000 000 Rd:5", "wfet", {Xd}},
    {"1101010100 0 00 011 0001 0000 001 Rd:5", "wfit", {Xd}},
    // Barriers
    {"1101010100 0 00 011 0011 1111 010 11111", "clrex", {}},
    {"1101010100 0 00 011 0011 CRm:4 010 11111", "clrex", {CrmImm}},
    {"1101010100 0 00 011 0011 CRm:2 10 001 11111", "dsb", {BarrierNxs}},
    {"1101010100 0 00 011 0011 0000 011 11111", "tcommit", {}},
    {"1101010100 1 00 011 0011 0000 011 Rt:5", "tstart", {Xt}},
    {"1101010100 1 00 011 0011 0001 011 Rt:5", "ttest", {Xt}},
    {"1101010100 0 00 011 0011 0000 100 11111", "ssbb", {}},
    {"1101010100 0 00 011 0011 0100 100 11111", "pssbb", {}},
    {"1101010100 0 00 011 0011 CRm:4 100 11111", "dsb", {BarrierOption}},
    {"1101010100 0 00 011 0011 CRm:4 101 11111", "dmb", {BarrierOption}},
    {"1101010100 0 00 011 0011 1111 110 11111", "isb", {}},
    {"1101010100 0 00 011 0011 CRm:4 110 11111", "isb", {CrmImm}},
    {"1101010100 0 00 011 0011 CRm:4 111 11111", "sb", {}},
    // PSTATE
    {"1101010100 0 00 000 0100 0000 000 11111", "cfinv", {}},
    {"1101010100 0 00 011 0100 0010 011 11111", "smstop sm", {}},
    {"1101010100 0 00 011 0100 0011 011 11111", "smstart sm", {}},
    {"1101010100 0 00 011 0100 0100 011 11111", "smstop za", {}},
    {"1101010100 0 00 011 0100 0101 011 11111", "smstart za", {}},
    {"1101010100 0 00 011 0100 0110 011 11111", "smstop", {}},
    {"1101010100 0 00 011 0100 0111 011 11111", "smstart", {}},
    {"1101010100 0 00 000 0100 CRm:4 001 11111", "xaflag", {}},
    {"1101010100 0 00 000 0100 CRm:4 010 11111", "axflag", {}},
    {"1101010100 0 00 op1:3 0100 CRm:4 op2:3 11111", "msr", {PstateField, CrmImm}},
    // System instructions and system register moves
    {"1101010100 0 01 op1:3 CRn:4 CRm:4 op2:3 Rt:5",
     "",
     {SysAliasName, SysAliasXt},
     Guard::SysAlias},
    {"1101010100 0 01 op1:3 CRn:4 CRm:4 op2:3 Rt:5",
     "sys",
     {SysOp1, SysCn, SysCm, SysOp2, SysXtOptional}},
    {"1101010100 1 01 op1:3 CRn:4 CRm:4 op2:3 Rt:5", "sysl", {Xt, SysOp1, SysCn, SysCm, SysOp2}},
    {"1101010100 0 1 o0:1 op1:3 CRn:4 CRm:4 op2:3 Rt:5", "msr", {SysReg, Xt}},
    {"1101010100 1 1 o0:1 op1:3 CRn:4 CRm:4 op2:3 Rt:5", "mrs", {Xt, SysReg}},
    // The rest of op0 = 00, which the manual leaves unallocated, moves as registers S0_...
    // the way LLVM reads it (the one reading of these words to be had)
    {"1101010100 0 00 op1:3 CRn:4 CRm:4 op2:3 Rt:5", "msr", {SysReg, Xt}},
    {"1101010100 1 00 op1:3 CRn:4 CRm:4 op2:3 Rt:5", "mrs", {Xt, SysReg}},
    // Unconditional branch (register)
    {"1101011 0000 11111 000000 Rn:5 00000", "br", {Xn}, kNone, kIndirect},
    {"1101011 0000 11111 000010 Rn:5 11111", "braaz", {Xn}, kNone, kIndirect},
    {"1101011 0000 11111 000011 Rn:5 11111", "brabz", {Xn}, kNone, kIndirect},
    {"1101011 0001 11111 000000 Rn:5 00000", "blr", {Xn}, kNone, kIndirectCall},
    {"1101011 0001 11111 000010 Rn:5 11111", "blraaz", {Xn}, kNone, kIndirectCall},
    {"1101011 0001 11111 000011 Rn:5 11111", "blrabz", {Xn}, kNone, kIndirectCall},
    {"1101011 0010 11111 000000 11110 00000", "ret", {}, kNone, kReturn},
    {"1101011 0010 11111 000000 Rn:5 00000", "ret", {Xn}, kNone, kReturn},
    {"1101011 0010 11111 000010 11111 11111", "retaa", {}, kNone, kReturn},
    {"1101011 0010 11111 000011 11111 11111", "retab", {}, kNone, kReturn},
    {"1101011 0100 11111 000000 11111 00000", "eret", {}, kNone, kReturn},
    {"1101011 0100 11111 000010 11111 11111", "eretaa", {}, kNone, kReturn},
    {"1101011 0100 11111 000011 11111 11111", "eretab", {}, kNone, kReturn},
    {"1101011 0101 11111 000000 11111 00000", "drps", {}, kNone, kReturn},
    {"1101011 1000 11111 000010 Rn:5 Rm:5", "braa", {Xn, XdSp}, kNone, kIndirect},
    {"1101011 1000 11111 000011 Rn:5 Rm:5", "brab", {Xn, XdSp}, kNone, kIndirect},
    {"1101011 1001 11111 000010 Rn:5 Rm:5", "blraa", {Xn, XdSp}, kNone, kIndirectCall},
    {"1101011 1001 11111 000011 Rn:5 Rm:5", "blrab", {Xn, XdSp}, kNone, kIndirectCall},
    // Unconditional branch (immediate)
    {"0 00101 imm26:26", "b", {Branch26}, kNone, kJump},
    {"1 00101 imm26:26", "bl", {Branch26}, kNone, kCall},
    // Compare and branch, test and branch (immediate)
    {"sf:1 011010 0 imm19:19 Rt:5", "cbz", {Rd, Branch19}, kNone, kCond},
    {"sf:1 011010 1 imm19:19 Rt:5", "cbnz", {Rd, Branch19}, kNone, kCond},
    {"b5:1 011011 0 b40:5 imm14:14 Rt:5", "tbz", {RtB5, TestBit, Branch14}, kNone, kCond},
    {"b5:1 011011 1 b40:5 imm14:14 Rt:5", "tbnz", {RtB5, TestBit, Branch14}, kNone, kCond},
};

}  // namespace

Table BranchesSystemTable() {
    return {kRows, std::size(kRows)};
}

}  // namespace ferlo::a64::detail
