// The spelling map between objdump's Intel syntax and ours, on the forms it takes apart.

#include "tests/decoder/diff/objdump_oracle.h"

#include <gtest/gtest.h>

namespace ferlo::diff {
namespace {

struct Spelling {
    const char* objdump;
    const char* ours;
};

class ObjdumpSpelling : public ::testing::TestWithParam<Spelling> {};

TEST_P(ObjdumpSpelling, BothTextsMeetInOneForm) {
    const Spelling& s = GetParam();
    EXPECT_EQ(CommonFormOfObjdump(s.objdump, s.ours), CommonFormOfOurs(s.ours)) << s.objdump;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ObjdumpSpelling,
    ::testing::Values(
        // numbers, case, blanks, a displacement's digits
        Spelling{"vmovups zmm0,ZMMWORD PTR [rax+0x1fc0]",
                 "vmovups zmm0, zmmword ptr [rax+00001FC0h]"},
        // RIP-relative: the address objdump's comment names, with or without 0x
        Spelling{"vmovdqu ymm3,YMMWORD PTR [rip+0x1fc2]        # 14000a020 <.rdata+0x20>",
                 "vmovdqu ymm3, ymmword ptr [000000014000A020h]"},
        Spelling{"vmovups zmm0,ZMMWORD PTR [rip+0x100]        # 0x120",
                 "vmovups zmm0, zmmword ptr [0000000000000120h]"},
        // broadcast: "bcst" against "ptr ...{1toN}"
        Spelling{"vaddps zmm0,zmm1,DWORD BCST [rax+0x4]",
                 "vaddps zmm0, zmm1, dword ptr [rax+04h]{1to16}"},
        Spelling{"vfpclasspd k0,QWORD BCST [rax+0x8]{1to8},0x4",
                 "vfpclasspd k0, qword ptr [rax+08h]{1to8}, 04h"},
        // rounding behind the last register, an operand of its own in ours
        Spelling{"vaddps zmm0,zmm1,zmm2{rn-sae}", "vaddps zmm0, zmm1, zmm2, {rn-sae}"},
        Spelling{"vcmpltps k0,zmm0,zmm2{sae}", "vcmpps k0, zmm0, zmm2, {sae}, 01h"},
        // compare predicates in the mnemonic
        Spelling{"vcmptrue_usps ymm0,ymm0,ymm1", "vcmpps ymm0, ymm0, ymm1, 1Fh"},
        Spelling{"vpcmpneqd k0{k2},zmm0,zmm1", "vpcmpd k0{k2}, zmm0, zmm1, 04h"},
        // scale 1, prefix words, the VEX mark, memory objdump leaves unsized
        Spelling{"tileloadd tmm1,[rcx+rax*1]", "tileloadd tmm1,  [rcx+rax]"},
        Spelling{"addr32 ds mulx r12,rax,QWORD PTR [rsi+0x20]",
                 "mulx r12, rax, qword ptr [rsi+00000020h]"},
        Spelling{"{vex} vpdpbusd ymm0,ymm1,ymm0", "vpdpbusd ymm0, ymm1, ymm0"},
        Spelling{"vlddqu ymm0,[rax]", "vlddqu ymm0, ymmword ptr [rax]"},
        Spelling{"vzeroupper", "vzeroupper "}));

TEST(ObjdumpSpelling, KeepsWhatDiffers) {
    EXPECT_NE(CommonFormOfObjdump("vcmpleps k0,zmm0,zmm1", "vcmpps k0, zmm0, zmm1, 01h"),
              CommonFormOfOurs("vcmpps k0, zmm0, zmm1, 01h"));
    EXPECT_NE(CommonFormOfObjdump("vaddps zmm0,zmm1,DWORD BCST [rax+0x4]",
                                  "vaddps zmm0, zmm1, zmmword ptr [rax+40h]"),
              CommonFormOfOurs("vaddps zmm0, zmm1, zmmword ptr [rax+40h]"));
    EXPECT_NE(CommonFormOfObjdump("vaddps zmm0{k1},zmm1,zmm2", "vaddps zmm0{k1}{z}, zmm1, zmm2"),
              CommonFormOfOurs("vaddps zmm0{k1}{z}, zmm1, zmm2"));
}

}  // namespace
}  // namespace ferlo::diff
