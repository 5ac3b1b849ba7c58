#include "engine/aligned/align/function_match.h"

#include <gtest/gtest.h>

#include "tests/aligned/case_name.h"

namespace ferlo::aligned {
namespace {

constexpr std::uint32_t kRva = 0x1000;
using Code = std::vector<std::uint8_t>;

// 32-bit functions without names; the primed ones are the same source given other
// registers and another stack frame, so that only a few of their lines stay equal.
const Code kOne = {0xB8, 0x01, 0x00, 0x00, 0x00, 0xC3};    // mov eax, 1; ret
const Code kTwo = {0xB8, 0x02, 0x00, 0x00, 0x00, 0xC3};    // mov eax, 2; ret
const Code kThree = {0xB8, 0x03, 0x00, 0x00, 0x00, 0xC3};  // mov eax, 3; ret
// mov ecx, [esp+4]; mov edx, [esp+8]; add ecx, edx; imul ecx, edx; sub ecx, 5; xor edx, ecx;
// mov eax, edx; shl eax, 2; ret
const Code kMix = {0x8B, 0x4C, 0x24, 0x04, 0x8B, 0x54, 0x24, 0x08, 0x01, 0xD1, 0x0F, 0xAF,
                   0xCA, 0x83, 0xE9, 0x05, 0x31, 0xCA, 0x89, 0xD0, 0xC1, 0xE0, 0x02, 0xC3};
// the same with esi and edi
const Code kMixPrimed = {0x8B, 0x74, 0x24, 0x04, 0x8B, 0x7C, 0x24, 0x08, 0x01, 0xFE, 0x0F, 0xAF,
                         0xF7, 0x83, 0xEE, 0x05, 0x31, 0xF7, 0x89, 0xF8, 0xC1, 0xE0, 0x02, 0xC3};
// mov eax, [esp+4]; test eax, eax; je L; neg eax; dec eax; L: ret
const Code kNegate = {0x8B, 0x44, 0x24, 0x04, 0x85, 0xC0, 0x74, 0x03, 0xF7, 0xD8, 0x48, 0xC3};
// the same with edx and [esp+8]
const Code kNegatePrimed = {0x8B, 0x54, 0x24, 0x08, 0x85, 0xD2, 0x74, 0x03, 0xF7, 0xDA, 0x4A, 0xC3};
// mov eax, 5; add eax, ecx; ret — and with 6 and edx: too small to be told apart anywhere
const Code kSmall = {0xB8, 0x05, 0x00, 0x00, 0x00, 0x01, 0xC8, 0xC3};
const Code kSmallPrimed = {0xB8, 0x06, 0x00, 0x00, 0x00, 0x01, 0xD0, 0xC3};

// xor eax, eax; inc eax (3 times); dec ecx (4 times); ret: like none of the others
const Code kCount = {0x31, 0xC0, 0x40, 0x40, 0x40, 0x49, 0x49, 0x49, 0x49, 0xC3};

// call <offset `to` of the section>; ret — at offset 0.
Code CallAt0(std::uint32_t to) {
    const std::uint32_t rel = to - 5;
    return {0xE8,
            static_cast<std::uint8_t>(rel),
            static_cast<std::uint8_t>(rel >> 8),
            static_cast<std::uint8_t>(rel >> 16),
            static_cast<std::uint8_t>(rel >> 24),
            0xC3};
}

// kMix twice over, the second time as kMix or as kMixPrimed: large enough to be paired
// anywhere.
Code LongMix(const Code& second) {
    Code code(kMix.begin(), kMix.end() - 1);  // without its ret
    code.insert(code.end(), second.begin(), second.end());
    return code;
}

// kMix subtracting another number.
Code MixMinus(std::uint8_t value) {
    Code code = kMix;
    code[15] = value;
    return code;
}

// kMix with twenty lines more (inc edx) before its ret: it shares a third of its lines.
Code MixGrown() {
    Code code(kMix.begin(), kMix.end() - 1);
    code.insert(code.end(), 20, 0x42);
    code.push_back(0xC3);
    return code;
}

// inc eax 23 times; ret: as long as kMix, and nothing like it.
Code Incrementing() {
    Code code(23, 0x40);
    code.push_back(0xC3);
    return code;
}

// The functions laid out 16-byte aligned with CC between them.
Code Section(const std::vector<Code>& functions) {
    Code bytes;
    for (const Code& f : functions) {
        bytes.insert(bytes.end(), f.begin(), f.end());
        bytes.resize((bytes.size() + 15) / 16 * 16, 0xCC);
    }
    return bytes;
}

struct MatchCase {
    const char* name;
    std::vector<Code> file1, file2;
    std::vector<std::int32_t> counterpart1;  // per function of File 1
};

class MatchUnnamed : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchUnnamed, PairsTheSameSourceWhateverItsRegisters) {
    const MatchCase& c = GetParam();
    const AddressSpace space{0x400000, 0x10000, {}};
    const Code bytes1 = Section(c.file1), bytes2 = Section(c.file2);
    const SectionBytes section1{bytes1, kRva, false}, section2{bytes2, kRva, false};
    const Listing l1 = ListCodeSection(section1, space, {}, nullptr);
    const Listing l2 = ListCodeSection(section2, space, {}, nullptr);
    const std::vector<Function> f1 = SplitFunctions(l1, {});
    const std::vector<Function> f2 = SplitFunctions(l2, {});
    ASSERT_EQ(f1.size(), c.file1.size());
    ASSERT_EQ(f2.size(), c.file2.size());
    DiffBudget budget{1u << 20, false};
    const FunctionMatch m = MatchFunctions({l1, f1, section1, space, {}},
                                           {l2, f2, section2, space, {}}, budget, nullptr);
    EXPECT_EQ(m.counterpart1, c.counterpart1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchUnnamed,
    ::testing::Values(
        // Two changed between matched neighbours: too few equal lines to pair them exactly.
        MatchCase{"registers renamed between neighbours",
                  {kOne, kMix, kNegate, kTwo},
                  {kOne, kMixPrimed, kNegatePrimed, kTwo},
                  {0, 1, 2, 3}},
        // Alike functions all changed alike: each shares as much with every other, so only
        // their order tells which is which.
        MatchCase{"alike functions between neighbours keep their order",
                  {kOne, MixMinus(1), MixMinus(2), MixMinus(3), MixMinus(4), kTwo},
                  {kOne, MixMinus(11), MixMinus(12), MixMinus(13), MixMinus(14), kTwo},
                  {0, 1, 2, 3, 4, 5}},
        // The caller calls a new function now; the one it called before changed a little:
        // the call is no evidence against the better pair.
        MatchCase{"a call to another function pairs nothing wrong",
                  {CallAt0(0x10), kMix, kTwo},
                  {CallAt0(0x30), MixMinus(9), kCount, kTwo},
                  {0, 1, 3}},
        // The callee was rewritten: nothing but the call tells which it is.
        MatchCase{"a rewritten callee is paired by the call",
                  {CallAt0(0x10), kMix, kTwo},
                  {CallAt0(0x10), kCount, kTwo},
                  {0, 1, 2}},
        // Changed and moved to the end: no neighbours in common.
        MatchCase{"registers renamed and moved",
                  {kOne, LongMix(kMix), kTwo, kThree},
                  {kOne, kTwo, kThree, LongMix(kMixPrimed)},
                  {0, 3, 1, 2}},
        // The first function moved to the end: the gaps between the others are still gaps.
        MatchCase{"a moved function leaves the gaps after it",
                  {kCount, kOne, kMix, kTwo},
                  {kOne, kMixPrimed, kTwo, kCount},
                  {3, 0, 1, 2}},
        // Grown much, beside a new function: each is the other's best in the gap.
        MatchCase{"a grown function beside a new one",
                  {kOne, kMix, kTwo},
                  {kOne, kCount, MixGrown(), kTwo},
                  {0, 2, 3}},
        // Rewritten in place: no line in common, but the same start and end.
        MatchCase{"a function rewritten in place is paired by its place",
                  {kOne, kMix, kTwo},
                  {kOne, Incrementing(), kTwo},
                  {0, 1, 2}},
        MatchCase{"small function moved and changed stays unmatched",
                  {kOne, kSmall, kTwo, kThree},
                  {kOne, kTwo, kThree, kSmallPrimed},
                  {0, -1, 1, 2}}),
    CaseName<MatchCase>);

// An adjustor thunk at offset `at`: sub dword ptr [esp+4], 4; jmp <offset `to`>.
Code ThunkAt(std::uint32_t at, std::uint32_t to) {
    const std::uint32_t rel = to - (at + 10);
    return {0x83,
            0x6C,
            0x24,
            0x04,
            0x04,
            0xE9,
            static_cast<std::uint8_t>(rel),
            static_cast<std::uint8_t>(rel >> 8),
            static_cast<std::uint8_t>(rel >> 16),
            static_cast<std::uint8_t>(rel >> 24)};
}

// Functions only pointers reach, each a known start, as their vtables give them; the
// vtables' words as `pointers1` and `pointers2` give them.
FunctionMatch MatchWithStarts(const std::vector<Code>& file1, const std::vector<Code>& file2,
                              std::span<const CodePointer> pointers1 = {},
                              std::span<const CodePointer> pointers2 = {}) {
    const AddressSpace space{0x400000, 0x10000, {}};
    const Code bytes1 = Section(file1), bytes2 = Section(file2);
    const SectionBytes section1{bytes1, kRva, false}, section2{bytes2, kRva, false};
    const auto starts = [](const std::vector<Code>& functions) {
        std::vector<NamedStart> out;
        std::uint32_t at = kRva;
        for (const Code& f : functions) {
            out.push_back({at, {}, {}});
            at += static_cast<std::uint32_t>((f.size() + 15) / 16 * 16);
        }
        return out;
    };
    const std::vector<NamedStart> s1 = starts(file1), s2 = starts(file2);
    std::vector<std::uint32_t> r1, r2;
    for (const NamedStart& s : s1) r1.push_back(s.rva);
    for (const NamedStart& s : s2) r2.push_back(s.rva);
    const Listing l1 = ListCodeSection(section1, space, {r1, {}, {}, {}}, nullptr);
    const Listing l2 = ListCodeSection(section2, space, {r2, {}, {}, {}}, nullptr);
    const std::vector<Function> f1 = SplitFunctions(l1, s1), f2 = SplitFunctions(l2, s2);
    DiffBudget budget{1u << 20, false};
    return MatchFunctions({l1, f1, section1, space, pointers1},
                          {l2, f2, section2, space, pointers2}, budget, nullptr);
}

// Twins (equal code) are told apart by the functions they jump to, not by their order: the
// build swapped the thunks for kOne and kMix.
TEST(MatchTwins, ThunksArePairedByTheMethodTheyJumpTo) {
    const FunctionMatch m = MatchWithStarts({kOne, kMix, ThunkAt(0x30, 0x00), ThunkAt(0x40, 0x10)},
                                            {kOne, kMix, ThunkAt(0x30, 0x10), ThunkAt(0x40, 0x00)});
    EXPECT_EQ(m.counterpart1, (std::vector<std::int32_t>{0, 1, 3, 2}));
}

// Twin destructors told apart by who points at them: each vtable's other method. The build
// swapped the destructors, and each vtable points at its own.
TEST(MatchTwins, DestructorsArePairedByTheirVtables) {
    const std::vector<CodePointer> vtables1 = {
        {0x5000, 0x1030}, {0x5004, 0x1000}, {0x5010, 0x1040}, {0x5014, 0x1010}};
    const std::vector<CodePointer> vtables2 = {
        {0x5000, 0x1040}, {0x5004, 0x1000}, {0x5010, 0x1030}, {0x5014, 0x1010}};
    const FunctionMatch m =
        MatchWithStarts({kOne, kMix, kTwo, kTwo}, {kOne, kMix, kTwo, kTwo}, vtables1, vtables2);
    EXPECT_EQ(m.counterpart1, (std::vector<std::int32_t>{0, 1, 3, 2}));
}

// Twins that nothing tells apart keep their order.
TEST(MatchTwins, TwinsNothingTellsApartArePairedInOrder) {
    const FunctionMatch m = MatchWithStarts({kOne, kMix, kTwo, kTwo}, {kOne, kMix, kTwo, kTwo});
    EXPECT_EQ(m.counterpart1, (std::vector<std::int32_t>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace ferlo::aligned
