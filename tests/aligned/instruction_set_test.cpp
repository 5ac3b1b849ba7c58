#include "engine/aligned/listing/instruction_set.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace ferlo::aligned {
namespace {

// The numbers the decoder tells are the numbers its text shows, each with the role, the
// relative mark and the width the text's spelling gives it; the line values made from them
// are the values of the text. Over every offset of random bytes (all the encodings, address
// forms and immediates come up), in both modes.
TEST(X86InstructionSet, NumbersAreTheTextsNumbers) {
    std::mt19937 random(25);
    std::vector<std::uint8_t> bytes(1 << 16);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
    // Nearly every 8-digit number lies inside, so most of them become slots.
    const AddressSpace space{0x1000, 0xFFFFE000u, {}};
    for (const bool is64 : {false, true}) {
        const std::unique_ptr<InstructionSet> isa = InstructionSetFor(is64, false);
        std::size_t decoded = 0, withNumbers = 0;
        for (std::size_t pos = 0; pos + 16 <= bytes.size(); ++pos) {
            CodeInstruction ins;
            isa->Decode(ByteSpan(bytes).subspan(pos, 16), 0x401000 + pos, ins);
            if (ins.length <= 0) continue;
            ++decoded;
            std::array<CodeNumber, 8> fromText;
            const std::size_t count = NumbersOfText(ins.text, fromText);
            ASSERT_EQ(ins.numberCount, count) << ins.text;
            withNumbers += count != 0;
            for (std::size_t k = 0; k < count; ++k) {
                const CodeNumber &a = ins.numbers[k], &b = fromText[k];
                EXPECT_EQ(a.value, b.value) << ins.text;
                EXPECT_EQ(a.begin, b.begin) << ins.text;
                EXPECT_EQ(a.end, b.end) << ins.text;
                EXPECT_EQ(a.role, b.role) << ins.text;
                EXPECT_EQ(a.relative, b.relative) << ins.text;
                EXPECT_EQ(a.wide, b.wide) << ins.text;
            }
            const LineValue value = ValueOf(ins.text, ins.Numbers(), space);
            const LineValue text = NormaliseText(ins.text, space);
            EXPECT_EQ(value.key, text.key) << ins.text;
            EXPECT_EQ(value.slotCount, text.slotCount) << ins.text;
        }
        EXPECT_GT(decoded, bytes.size() / 2);
        EXPECT_GT(withNumbers, decoded / 4);
    }
}

// Where the code goes, the padding forms and the filler runs, as the listing reads them.
TEST(X86InstructionSet, FlowAndPadding) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        Flow flow;
        bool call;
        bool padding;
    };
    const Case cases[] = {
        {{0xC3}, Flow::Returns, false, false},                       // ret
        {{0xC2, 0x08, 0x00}, Flow::Returns, false, false},           // retn 0008h
        {{0xF3, 0xC3}, Flow::Goes, false, false},                    // rep ret: as it always read
        {{0xEB, 0x00}, Flow::Ends, false, false},                    // jmp
        {{0xFF, 0x25, 0, 0x10, 0x40, 0}, Flow::Ends, false, false},  // jmp dword ptr [...]
        {{0x0F, 0x0B}, Flow::Ends, false, false},                    // ud2
        {{0x74, 0x00}, Flow::Goes, false, false},                    // je
        {{0xE8, 0, 0, 0, 0}, Flow::Goes, true, false},               // call
        {{0xFF, 0x15, 0, 0x10, 0x40, 0}, Flow::Goes, true, false},   // call dword ptr [...]
        {{0x3E, 0xFF, 0xE0}, Flow::Ends, false, false},              // notrack jmp eax
        {{0x3E, 0xFF, 0xD0}, Flow::Goes, true, false},               // notrack call eax
        {{0x0F, 0x1F, 0x40, 0x00}, Flow::Goes, false, true},         // nop dword ptr [eax+00h]
        {{0x8D, 0x76, 0x00}, Flow::Goes, false, true},               // lea esi, [esi+00h]
        {{0x8D, 0x76, 0x01}, Flow::Goes, false, false},              // lea esi, [esi+01h]
    };
    const std::unique_ptr<InstructionSet> isa = InstructionSetFor(false, false);
    for (const Case& c : cases) {
        CodeInstruction ins;
        isa->Decode(c.bytes, 0x401000, ins);
        ASSERT_EQ(ins.length, static_cast<std::int32_t>(c.bytes.size())) << ins.text;
        EXPECT_EQ(ins.flow, c.flow) << ins.text;
        EXPECT_EQ(ins.call, c.call) << ins.text;
        EXPECT_EQ(ins.padding, c.padding) << ins.text;
    }
    const std::uint8_t runs[] = {0xCC, 0xCC, 0x90, 0x00, 0x00, 0x00, 0x51};
    EXPECT_EQ(isa->PaddingRun(ByteSpan(runs, 2)), 2u);
    EXPECT_EQ(isa->PaddingRun(ByteSpan(runs + 2, 1)), 1u);
    EXPECT_EQ(isa->PaddingRun(ByteSpan(runs + 3, 4)), 3u);
    EXPECT_EQ(isa->PaddingRun(ByteSpan(runs + 5, 2)), 0u);  // one zero starts an instruction
    EXPECT_EQ(isa->PaddingRun(ByteSpan(runs + 6, 1)), 0u);
}

}  // namespace
}  // namespace ferlo::aligned
