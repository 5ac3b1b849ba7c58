// Explanations of changed code hunks: the kind of operand that differs, for every hunk whose
// lines side by side differ only in operands of one kind, and none for anything else.

#include "engine/aligned/result/explanation.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/aligned/case_name.h"

namespace ferlo::aligned {
namespace {

const ImportSlot kImports[] = {{0x8100, 111}, {0x8104, 222}};

struct ExplainCase {
    const char* name;
    std::vector<const char*> lines1, lines2;  // side by side
    const char* explanation;                  // nullptr: none
    int unrelocated = 0;  // the side (1, 2) whose absolute words are not relocated
};

void PrintTo(const ExplainCase& c, std::ostream* out) {
    *out << c.name;
}

// The address operands of a line of a relocated image; `relocated`: its absolute words (every
// number of eight digits) are relocated.
std::vector<Slot> SlotsOf(std::string_view text, const AddressSpace& space, bool relocated) {
    std::vector<std::uint64_t> words;
    for (const TextWord& w : FindWords(text))
        if (relocated && w.kind == TextWord::Number && w.number.end - w.number.begin == 9)
            words.push_back(w.number.value);
    const LineValue value = NormaliseText(text, space, words);
    return {value.slots.begin(), value.slots.begin() + value.slotCount};
}

const AddressSpace kSpace{0x400000, 0x10000, kImports, true};
const PlaceNames kNames(0x400000, {{0x1000, 0x1100, "helper_a"}, {0x1100, 0x1200, "helper_b"}},
                        nullptr);

// One side's lines with their slots (`relocated` as SlotsOf takes it), named by `names`.
class Side {
  public:
    Side(const std::vector<const char*>& lines, bool relocated, const PlaceNames& names = kNames) {
        for (const char* text : lines) slots_.push_back(SlotsOf(text, kSpace, relocated));
        for (std::size_t k = 0; k < lines.size(); ++k)
            lines_.push_back({lines[k], &kSpace, &names, slots_[k]});
    }
    std::span<const ExplainSide> Lines() const { return lines_; }

  private:
    std::vector<std::vector<Slot>> slots_;
    std::vector<ExplainSide> lines_;
};

class Explain : public ::testing::TestWithParam<ExplainCase> {};

TEST_P(Explain, NamesTheKindOfOperandThatChanged) {
    const ExplainCase& c = GetParam();
    const Side side1(c.lines1, c.unrelocated != 1), side2(c.lines2, c.unrelocated != 2);
    const std::optional<std::string> explanation =
        ExplainChange(side1.Lines(), side2.Lines(), AddressMap{});
    if (c.explanation == nullptr) {
        EXPECT_EQ(explanation, std::nullopt);
    } else {
        EXPECT_EQ(explanation, std::optional<std::string>(c.explanation));
    }
}

#define ARROW " \xE2\x86\x92 "

INSTANTIATE_TEST_SUITE_P(
    Kinds, Explain,
    ::testing::Values(
        ExplainCase{"call target",
                    {"call 00401000h"},
                    {"call 00401100h"},
                    "call target helper_a" ARROW "helper_b"},
        ExplainCase{"jump target",
                    {"jne 00401010h"},
                    {"jne 00401020h"},
                    "jump target helper_a+10h" ARROW "helper_a+20h"},
        ExplainCase{"tail call",
                    {"jmp 00401000h"},
                    {"jmp 00401100h"},
                    "tail call helper_a" ARROW "helper_b"},
        ExplainCase{"read",
                    {"mov eax, dword ptr [00403000h]"},
                    {"mov eax, dword ptr [00403010h]"},
                    "reads 00403000h" ARROW "00403010h"},
        ExplainCase{"write",
                    {"mov dword ptr [00403000h], eax"},
                    {"mov dword ptr [00403010h], eax"},
                    "writes 00403000h" ARROW "00403010h"},
        ExplainCase{"address",
                    {"push 00403000h"},
                    {"push 00403010h"},
                    "address 00403000h" ARROW "00403010h"},
        ExplainCase{"import",
                    {"call dword ptr [00408100h]"},
                    {"call dword ptr [00408104h]"},
                    "import 00408100h" ARROW "00408104h"},
        ExplainCase{"constant",
                    {"cmp ebx, 000003E8h"},
                    {"cmp ebx, 000004D2h"},
                    "constant 000003E8h" ARROW "000004D2h"},
        ExplainCase{"stack offset",
                    {"mov eax, dword ptr [ebp-08h]"},
                    {"mov eax, dword ptr [ebp-0Ch]"},
                    "stack offset [ebp-08h]" ARROW "[ebp-0Ch]"},
        ExplainCase{"stack offset of another sign",
                    {"lea eax, dword ptr [esp+eax*4-08h]"},
                    {"lea eax, dword ptr [esp+eax*4+08h]"},
                    "stack offset [esp+eax*4-08h]" ARROW "[esp+eax*4+08h]"},
        ExplainCase{"field offset",
                    {"mov eax, dword ptr [esi+10h]"},
                    {"mov eax, dword ptr [esi+14h]"},
                    "field offset [esi+10h]" ARROW "[esi+14h]"},
        ExplainCase{"register", {"mov eax, ebx"}, {"mov eax, ecx"}, "register ebx" ARROW "ecx"},
        ExplainCase{"base register",
                    {"mov eax, dword ptr [ebx+10h]"},
                    {"mov eax, dword ptr [esi+10h]"},
                    "register ebx" ARROW "esi"},
        ExplainCase{"vector length",
                    {"vaddps xmm0, xmm1, xmmword ptr [esi+10h]", "vmovups xmm2, xmm0"},
                    {"vaddps ymm0, ymm1, ymmword ptr [esi+10h]", "vmovups ymm2, ymm0"},
                    "vector length xmm" ARROW "ymm"},
        ExplainCase{"relocation removed",
                    {"push 00403000h"},
                    {"push 00403000h"},
                    "relocation removed 00403000h",
                    2},
        ExplainCase{"relocation added",
                    {"mov eax, 00403000h"},
                    {"mov eax, 00403000h"},
                    "relocation added 00403000h",
                    1}),
    CaseName<ExplainCase>);

INSTANTIATE_TEST_SUITE_P(
    Several, Explain,
    ::testing::Values(ExplainCase{"two operands of one kind",
                                  {"mov eax, ebx"},
                                  {"mov ecx, edx"},
                                  "register eax" ARROW "ecx, ebx" ARROW "edx"},
                      ExplainCase{"lines of one kind",
                                  {"mov eax, dword ptr [esp+04h]", "mov ecx, dword ptr [esp+08h]"},
                                  {"mov eax, dword ptr [esp+08h]", "mov ecx, dword ptr [esp+0Ch]"},
                                  "stack offset [esp+04h]" ARROW "[esp+08h], [esp+08h]" ARROW
                                  "[esp+0Ch]"},
                      ExplainCase{"one change twice is named once",
                                  {"push ebx", "pop ebx"},
                                  {"push esi", "pop esi"},
                                  "register ebx" ARROW "esi"},
                      ExplainCase{"three changes and an equal line",
                                  {"mov eax, ebx", "mov ecx, edx", "mov esi, edi", "mov ebp, esp"},
                                  {"mov ebx, ebx", "mov edx, edx", "mov edi, edi", "mov ebp, esp"},
                                  "register eax" ARROW "ebx, ecx" ARROW "edx, esi" ARROW "edi"},
                      ExplainCase{"four changes",
                                  {"push eax", "push ebx", "push ecx", "push edx"},
                                  {"push esi", "push edi", "push ebp", "push esp"},
                                  "register eax" ARROW "esi, ebx" ARROW "edi, ecx" ARROW
                                  "ebp and 1 more"}),
    CaseName<ExplainCase>);

INSTANTIATE_TEST_SUITE_P(
    None, Explain,
    ::testing::Values(
        ExplainCase{"two kinds",
                    {"mov eax, dword ptr [esp+04h]"},
                    {"mov ecx, dword ptr [esp+08h]"},
                    nullptr},
        ExplainCase{"two kinds on two lines",
                    {"call 00401000h", "mov eax, dword ptr [ebp-08h]"},
                    {"call 00401100h", "mov eax, dword ptr [ebp-0Ch]"},
                    nullptr},
        ExplainCase{"another mnemonic", {"jnl 00401010h"}, {"jnc 00401010h"}, nullptr},
        ExplainCase{"a vector length and a register",
                    {"vmovups xmm2, xmm0"},
                    {"vmovups ymm3, ymm0"},
                    nullptr},
        ExplainCase{"another operand size",
                    {"mov byte ptr [esi+10h], 01h"},
                    {"mov dword ptr [esi+10h], 01h"},
                    nullptr},
        ExplainCase{"a register against a number", {"test bl, 01h"}, {"test 01h, 01h"}, nullptr},
        ExplainCase{"more lines on one side", {"push eax"}, {"push eax", "push ebx"}, nullptr},
        ExplainCase{"nothing differs", {"call 00401000h"}, {"call 00401000h"}, nullptr}),
    CaseName<ExplainCase>);

// The class of change lines side by side give a function: what the kinds of their operand
// changes add up to, logic for anything but operands.
struct ClassCase {
    const char* name;
    std::vector<const char*> lines1, lines2;
    ChangeClass change;
};

void PrintTo(const ClassCase& c, std::ostream* out) {
    *out << c.name;
}

class Classes : public ::testing::TestWithParam<ClassCase> {};

TEST_P(Classes, AddUpTheKindsOfOperandChange) {
    const ClassCase& c = GetParam();
    const Side side1(c.lines1, true), side2(c.lines2, true);
    EXPECT_EQ(ChangeClassName(CompareLines(side1.Lines(), side2.Lines(), AddressMap{}).change),
              std::string(ChangeClassName(c.change)));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Classes,
    ::testing::Values(
        ClassCase{"call target", {"call 00401000h"}, {"call 00401100h"}, ChangeClass::Calls},
        ClassCase{"import",
                  {"call dword ptr [00408100h]"},
                  {"call dword ptr [00408104h]"},
                  ChangeClass::Calls},
        ClassCase{"jump target", {"jne 00401010h"}, {"jne 00401020h"}, ChangeClass::Logic},
        ClassCase{"tail call", {"jmp 00401000h"}, {"jmp 00401100h"}, ChangeClass::Calls},
        ClassCase{"read",
                  {"mov eax, dword ptr [00403000h]"},
                  {"mov eax, dword ptr [00403010h]"},
                  ChangeClass::Data},
        ClassCase{"address", {"push 00403000h"}, {"push 00403010h"}, ChangeClass::Data},
        ClassCase{
            "constant", {"cmp ebx, 000003E8h"}, {"cmp ebx, 000004D2h"}, ChangeClass::Constants},
        ClassCase{"stack offset",
                  {"mov eax, dword ptr [ebp-08h]"},
                  {"mov eax, dword ptr [ebp-0Ch]"},
                  ChangeClass::RegistersAndOffsets},
        ClassCase{"stack offset of another sign",
                  {"lea ecx, dword ptr [ebp+0Ch]"},
                  {"lea ecx, dword ptr [ebp-10h]"},
                  ChangeClass::RegistersAndOffsets},
        ClassCase{"field offset",
                  {"mov eax, dword ptr [esi+10h]"},
                  {"mov eax, dword ptr [esi+14h]"},
                  ChangeClass::RegistersAndOffsets},
        ClassCase{"register", {"mov eax, ebx"}, {"mov eax, ecx"}, ChangeClass::RegistersAndOffsets},
        ClassCase{"vector length",
                  {"vpxor xmm0, xmm0, xmm0"},
                  {"vpxor zmm0, zmm0, zmm0"},
                  ChangeClass::Logic}),
    CaseName<ClassCase>);

INSTANTIATE_TEST_SUITE_P(
    Mixed, Classes,
    ::testing::Values(
        // No explanation names two kinds, but the class of both is still the shape's.
        ClassCase{"a register and a stack offset",
                  {"mov eax, dword ptr [esp+04h]", "push ebx"},
                  {"mov ecx, dword ptr [esp+08h]", "push esi"},
                  ChangeClass::RegistersAndOffsets},
        ClassCase{"a register and a constant",
                  {"mov eax, ebx", "cmp ebx, 000003E8h"},
                  {"mov eax, ecx", "cmp ebx, 000004D2h"},
                  ChangeClass::Constants},
        ClassCase{"a call and a register",
                  {"call 00401000h", "mov eax, ebx"},
                  {"call 00401100h", "mov eax, ecx"},
                  ChangeClass::Calls},
        ClassCase{"a call and a jump",
                  {"call 00401000h", "jne 00401010h"},
                  {"call 00401100h", "jne 00401020h"},
                  ChangeClass::Logic}),
    CaseName<ClassCase>);

// Registers and offsets only is never an instruction of another kind.
INSTANTIATE_TEST_SUITE_P(
    OtherShapes, Classes,
    ::testing::Values(
        ClassCase{"another register width", {"mov eax, ebx"}, {"mov ax, bx"}, ChangeClass::Logic},
        ClassCase{"the stack pointer for another register",
                  {"mov eax, dword ptr [esp+08h]"},
                  {"mov eax, dword ptr [ebx+08h]"},
                  ChangeClass::Logic},
        ClassCase{"another mnemonic", {"add eax, ebx"}, {"sub eax, ebx"}, ChangeClass::Logic},
        ClassCase{"another operand size",
                  {"mov byte ptr [esi+10h], 01h"},
                  {"mov dword ptr [esi+14h], 01h"},
                  ChangeClass::Logic},
        ClassCase{"a register against memory",
                  {"mov eax, ebx"},
                  {"mov eax, dword ptr [ebx]"},
                  ChangeClass::Logic},
        ClassCase{
            "more lines on one side", {"push eax"}, {"push ebx", "push ebx"}, ChangeClass::Logic}),
    CaseName<ClassCase>);

// Addresses whose names are equal (one global at another place) are no explanation, but an
// operand change all the same: given by their numbers, of the address's kind.
TEST(OperandChanges, AddressesNamesCannotTellApartAreGivenByTheirNumbers) {
    const PlaceNames names1(0x400000, {{0x3000, 0x3010, "g_table"}}, nullptr);
    const PlaceNames names2(0x400000, {{0x3010, 0x3020, "g_table"}}, nullptr);
    const Side side1({"push 00403000h"}, true, names1), side2({"push 00403010h"}, true, names2);
    const LinesDifference d = CompareLines(side1.Lines(), side2.Lines(), AddressMap{});
    ASSERT_TRUE(d.operands);
    EXPECT_EQ(*d.operands,
              (std::vector<OperandChange>{{OperandKind::Address, "00403000h", "00403010h", true}}));
    EXPECT_EQ(d.change, ChangeClass::Data);
    EXPECT_EQ(ExplanationText(*d.operands), std::nullopt);
}

#undef ARROW

}  // namespace
}  // namespace ferlo::aligned
