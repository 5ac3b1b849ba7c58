// The ranked function table against the known-change corpus: for each pair of truth.txt and
// truth_cpp.txt, 32 and 64 bit, stripped and with symbols, `ferlo-cli compare --aligned
// --json` lists every function the truth changes, adds or removes before every other one it
// reports; gives "registers and offsets only" to no function whose lines differ in more than
// registers of one width and displacements; and shows 100 % for no changed function and for
// every moved one.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/aligned/corpus/symbol_table.h"
#include "tests/aligned/corpus/truth_table.h"
#include "tests/support/json_value.h"
#include "tests/support/run_program.h"

namespace ferlo::test {
namespace {

namespace fs = std::filesystem;

struct Program {
    const char* name;
    const char* truth;
};
constexpr Program kPrograms[] = {{"corpus", FERLO_CORPUS_TRUTH},
                                 {"corpuscpp", FERLO_CORPUS_CPP_TRUTH}};

struct Case {
    const Program* program = nullptr;
    TruthRow row;
    int bits = 32;
    bool stripped = true;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.program->name << " " << c.row.variant << ", " << c.bits << " bit";
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    return std::string(c.program->name) + "_" + c.row.variant + "_" + std::to_string(c.bits) +
           (c.stripped ? "_stripped" : "_symbols");
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const Program& program : kPrograms) {
        std::string error;
        for (const TruthRow& row :
             ReadTruth(program.truth, error).value_or(std::vector<TruthRow>{}))
            for (int bits : {32, 64})
                for (bool stripped : {true, false})
                    cases.push_back({&program, row, bits, stripped});
    }
    return cases;
}

fs::path Build(const Case& c, const std::string& variant, bool stripped) {
    return fs::path(FERLO_CORPUS_DIR) / (std::string(c.program->name) + std::to_string(c.bits) +
                                         "_" + variant + (stripped ? ".exe" : ".sym.exe"));
}

// A function entry's start on one side; nullopt for null.
std::optional<std::uint64_t> Start(const JsonValue& function, const char* side) {
    const JsonValue* va = function.Find(side);
    if (va == nullptr || !va->integer) return std::nullopt;
    return static_cast<std::uint64_t>(*va->integer);
}

// The function a name lookup gives, without "+0x12" when the entry starts inside it.
std::string FunctionAt(const SymbolTable& names, std::uint64_t va) {
    const std::string name = names.NameAt(va);
    return name.substr(0, name.rfind("+0x"));
}

// An instruction's shape, as the test sees it: the text behind the address with each
// register but the stack pointer written as its width and each number as '#'.
std::string Shape(const std::string& line) {
    static const std::regex kWidths[] = {
        std::regex(R"(\br(ax|bx|cx|dx|si|di|bp|8|9|1[0-5])\b)"),
        std::regex(R"(\b(e(ax|bx|cx|dx|si|di|bp)|r(8|9|1[0-5])d)\b)"),
        std::regex(R"(\b((ax|bx|cx|dx|si|di|bp)|r(8|9|1[0-5])w)\b)"),
        std::regex(R"(\b([abcd][lh]|sil|dil|bpl|r(8|9|1[0-5])b)\b)"),
        std::regex(R"(\b([xyz]mm[0-9]+|mm[0-7])\b)"),
    };
    static const char* const kWidthNames[] = {"<q>", "<d>", "<w>", "<b>", "<v>"};
    static const std::regex kNumber(R"([+-]?\b[0-9A-F]+h\b)");
    std::string text = line.substr(std::min(line.size(), line.find(' ') + 1));
    for (std::size_t k = 0; k < std::size(kWidths); ++k)
        text = std::regex_replace(text, kWidths[k], kWidthNames[k]);
    return std::regex_replace(text, kNumber, "#");
}

class AlignedRanking : public ::testing::TestWithParam<Case> {};

TEST_P(AlignedRanking, TrulyChangedFunctionsComeFirstAndClassesHold) {
    const Case& c = GetParam();
    const auto names1 =
        SymbolTable::Read(c.bits == 32 ? FERLO_NM32 : FERLO_NM64, Build(c, "base", false), c.bits);
    const auto names2 = SymbolTable::Read(c.bits == 32 ? FERLO_NM32 : FERLO_NM64,
                                          Build(c, c.row.variant, false), c.bits);
    ASSERT_TRUE(names1 && names2) << "nm failed on the " << c.bits << "-bit builds";
    const Outcome run = RunCommand(Quoted(FERLO_CLI_PATH) + " compare --aligned --json " +
                                   Quoted(Build(c, "base", c.stripped)) + " " +
                                   Quoted(Build(c, c.row.variant, c.stripped)) + " 2>/dev/null");
    ASSERT_TRUE(run.status == 0 || run.status == 1) << "exit status " << run.status;
    const auto document = ParseJson(run.out);
    ASSERT_TRUE(document && document->Find("functions") && document->Find("hunks"));
    const std::vector<JsonValue>& functions = document->Find("functions")->items;

    // The table's order: each entry truly changed or not, by its name in either file.
    const std::set<std::string> truth = c.row.Reported();
    std::string order;
    std::optional<std::size_t> lastTrue, firstOther;
    for (std::size_t k = 0; k < functions.size(); ++k) {
        const auto va1 = Start(functions[k], "file1");
        const auto va2 = Start(functions[k], "file2");
        const std::string name = va1 ? FunctionAt(*names1, *va1) : FunctionAt(*names2, *va2);
        const bool truly = truth.count(name) != 0;
        (truly ? lastTrue : firstOther) = truly ? k : std::min(firstOther.value_or(k), k);
        order += "\n  " + std::string(truly ? "changed  " : "unchanged") + " " +
                 functions[k].Find("class")->text + " " + name;
    }
    EXPECT_TRUE(!lastTrue || !firstOther || *lastTrue < *firstOther)
        << "a function the truth leaves alone ranked before one it changes:" << order;

    // What each function's class and similarity say of its hunks.
    std::vector<std::vector<const JsonValue*>> hunksOf(functions.size());
    for (const JsonValue& hunk : document->Find("hunks")->items) {
        const JsonValue* index = hunk.Find("functionIndex");
        if (index != nullptr && index->integer)
            hunksOf.at(static_cast<std::size_t>(*index->integer)).push_back(&hunk);
    }
    for (std::size_t k = 0; k < functions.size(); ++k) {
        const JsonValue& f = functions[k];
        const std::string status = f.Find("status")->text;
        EXPECT_EQ(f.Find("similarity")->number == 1, status == "moved")
            << f.Find("name")->text << " " << status;
        if (f.Find("class")->text != "registers and offsets only") continue;
        for (const JsonValue* hunk : hunksOf[k]) {
            const std::vector<JsonValue>& lines1 = hunk->Find("lines1")->items;
            const std::vector<JsonValue>& lines2 = hunk->Find("lines2")->items;
            ASSERT_EQ(lines1.size(), lines2.size()) << f.Find("name")->text;
            for (std::size_t n = 0; n < lines1.size(); ++n)
                EXPECT_EQ(Shape(lines1[n].text), Shape(lines2[n].text))
                    << f.Find("name")->text << ": " << lines1[n].text << " / " << lines2[n].text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, AlignedRanking, ::testing::ValuesIn(AllCases()), CaseName);

// The shape the test compares by: registers of one width alike, the stack pointer apart.
TEST(AlignedRanking, ShapesTellInstructionKindsApart) {
    EXPECT_EQ(Shape("00401000 mov eax, dword ptr [ebp-08h]"),
              Shape("00401000 mov esi, dword ptr [ebx+10h]"));
    EXPECT_NE(Shape("00401000 mov eax, ebx"), Shape("00401000 mov ax, bx"));
    EXPECT_NE(Shape("00401000 mov eax, dword ptr [esp+08h]"),
              Shape("00401000 mov eax, dword ptr [ebx+08h]"));
    EXPECT_NE(Shape("00401000 add eax, ebx"), Shape("00401000 sub eax, ebx"));
}

}  // namespace
}  // namespace ferlo::test
