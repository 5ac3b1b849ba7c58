// A64 as the aligned listings read it: where the code goes, the numbers of its text with
// their roles, the address adrp forms with an add, load or store of its register however
// many words stand between (the adrp standing for it too), and the padding words.

#include <gtest/gtest.h>

#include <vector>

#include "engine/aligned/listing/instruction_set.h"
#include "tests/support/a64_code.h"

namespace ferlo::aligned {
namespace {

constexpr std::uint64_t kBase = 0x140001000;

struct Word {
    std::uint32_t word;
    Flow flow;
    bool call;
    std::optional<std::uint64_t> formed;  // the address number formed with an adrp's page
};

TEST(A64InstructionSet, FlowNumbersAndAddressesAdrpForms) {
    const Word words[] = {
        {0x90000000, Flow::Goes, false, kBase + 0x1A8},    // adrp x0: the address its use forms
        {0xB94033E1, Flow::Goes, false, std::nullopt},     // ldr w1, [sp, #30h]
        {0x9106A000, Flow::Goes, false, kBase + 0x1A8},    // add x0, x0, #1A8h
        {0x90000008, Flow::Goes, false, kBase},            // adrp x8: x8 written before a use
        {0x2A0003E8, Flow::Goes, false, std::nullopt},     // mov w8, w0: x8's page forgotten
        {0xB9444109, Flow::Goes, false, std::nullopt},     // ldr w9, [x8, #440h]
        {0x94000004, Flow::Goes, true, std::nullopt},      // bl
        {0xD65F03C0, Flow::Returns, false, std::nullopt},  // ret
        {0x14000002, Flow::Ends, false, std::nullopt},     // b
    };
    std::vector<std::uint8_t> code(4 * std::size(words));
    for (std::size_t k = 0; k < std::size(words); ++k) test::PutA64Word(code, 4 * k, words[k].word);
    const std::unique_ptr<InstructionSet> isa = InstructionSetFor(true, true);
    for (std::size_t k = 0; k < std::size(words); ++k) {
        CodeInstruction ins;
        isa->Decode(ByteSpan(code).subspan(4 * k), kBase + 4 * k, ins);
        ASSERT_EQ(ins.length, 4) << k;
        EXPECT_EQ(ins.flow, words[k].flow) << ins.text;
        EXPECT_EQ(ins.call, words[k].call) << ins.text;
        std::optional<std::uint64_t> formed;
        for (const CodeNumber& n : ins.Numbers())
            if (n.role == SlotRole::Memory && n.relative && n.wide) formed = n.value;
        EXPECT_EQ(formed, words[k].formed) << ins.text;
        if (ins.call) {
            ASSERT_EQ(ins.numberCount, 1) << ins.text;
            EXPECT_EQ(ins.numbers[0].role, SlotRole::Branch);
            EXPECT_EQ(ins.numbers[0].value, kBase + 4 * k + 16);
        }
    }
    // Decoded apart from the word before, the add forms nothing.
    CodeInstruction alone;
    isa->Decode(ByteSpan(code).subspan(8), kBase + 8, alone);
    for (const CodeNumber& n : alone.Numbers()) EXPECT_FALSE(n.relative) << alone.text;
}

TEST(A64InstructionSet, PaddingIsWholeWords) {
    const std::unique_ptr<InstructionSet> isa = InstructionSetFor(true, true);
    std::vector<std::uint8_t> nops = test::A64Nops(12);
    nops.push_back(0x1F);
    EXPECT_EQ(isa->PaddingRun(nops), 12u);
    EXPECT_EQ(isa->PaddingRun(std::vector<std::uint8_t>(4, 0)), 0u);  // one zero word: udf
    EXPECT_EQ(isa->PaddingRun(std::vector<std::uint8_t>(8, 0)), 8u);
    EXPECT_EQ(isa->PaddingRun(std::vector<std::uint8_t>(6, 0xCC)), 4u);
    EXPECT_FALSE(isa->Plausible("hvc #00h"));
    EXPECT_TRUE(isa->Plausible("add x0, x0, #01h"));
}

}  // namespace
}  // namespace ferlo::aligned
