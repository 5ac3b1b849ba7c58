// The aligned comparison against the known-change corpus: each pair of truth.txt, for 32 and
// 64 bit, stripped and with symbols, through `ferlo-cli compare --aligned --json`. The functions
// it reports are named through the with-symbols builds' symbol tables and checked against the
// truth: every changed, added or removed function reported as such, no other function reported
// as changed, added or removed ("moved" is fine: only its address differs), and the exit status.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "tests/aligned/corpus/symbol_table.h"
#include "tests/aligned/corpus/truth_table.h"
#include "tests/support/json_value.h"
#include "tests/support/pe_builder.h"
#include "tests/support/run_program.h"

namespace ferlo::test {
namespace {

namespace fs = std::filesystem;

struct Case {
    TruthRow row;
    int bits = 32;
    bool stripped = true;
};

// Test names say which case it is; this keeps gtest from printing the bytes as well.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.row.variant << ", " << c.bits << " bit, " << (c.stripped ? "stripped" : "symbols");
}

std::vector<TruthRow> Rows() {
    std::string error;
    return ReadTruth(FERLO_CORPUS_TRUTH, error).value_or(std::vector<TruthRow>{});
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const TruthRow& row : Rows())
        for (int bits : {32, 64})
            for (bool stripped : {true, false}) cases.push_back({row, bits, stripped});
    return cases;
}

fs::path Build(const std::string& variant, int bits, bool stripped) {
    return fs::path(FERLO_CORPUS_DIR) /
           ("corpus" + std::to_string(bits) + "_" + variant + (stripped ? ".exe" : ".sym.exe"));
}

const char* Nm(int bits) {
    return bits == 32 ? FERLO_NM32 : FERLO_NM64;
}

std::string Joined(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "-" : text;
}

TEST(CorpusTruth, TableIsWellFormed) {
    std::string error;
    const auto rows = ReadTruth(FERLO_CORPUS_TRUTH, error);
    ASSERT_TRUE(rows) << error;
    EXPECT_FALSE(rows->empty());
    std::set<std::string> variants;
    for (const TruthRow& row : *rows) {
        EXPECT_TRUE(variants.insert(row.variant).second) << "variant twice: " << row.variant;
        EXPECT_EQ(row.Reported().size(), row.changed.size() + row.added.size() + row.removed.size())
            << row.variant << ": a function in two columns";
        EXPECT_TRUE(row.exitStatus == 1 || row.Reported().empty())
            << row.variant << ": exit status 0 but functions differ";
    }
}

// The truth, checked against the with-symbols builds: names where they must be, and every
// function the row does not name keeping its length.
class CorpusTruthSymbols : public ::testing::TestWithParam<Case> {};

TEST_P(CorpusTruthSymbols, NamesAndLengthsAgreeWithTheBuilds) {
    const Case& c = GetParam();
    const auto base = SymbolTable::Read(Nm(c.bits), Build("base", c.bits, false), c.bits);
    const auto other = SymbolTable::Read(Nm(c.bits), Build(c.row.variant, c.bits, false), c.bits);
    ASSERT_TRUE(base && other) << "nm failed on the " << c.bits << "-bit builds";
    for (const std::string& name : c.row.changed)
        EXPECT_TRUE(base->Has(name) && other->Has(name)) << "changed, not in both: " << name;
    for (const std::string& name : c.row.added)
        EXPECT_TRUE(!base->Has(name) && other->Has(name)) << "added, not only in File 2: " << name;
    for (const std::string& name : c.row.removed)
        EXPECT_TRUE(base->Has(name) && !other->Has(name))
            << "removed, not only in File 1: " << name;
    const std::set<std::string> named = c.row.Reported();
    for (const auto& [name, va] : base->ByName()) {
        if (named.count(name) != 0) continue;
        EXPECT_TRUE(other->Has(name)) << "gone but not in the removed column: " << name;
        EXPECT_EQ(base->Length(name), other->Length(name)) << "length of " << name;
    }
    for (const auto& [name, va] : other->ByName())
        EXPECT_TRUE(base->Has(name) || named.count(name) != 0)
            << "new but not in the added column: " << name;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.row.variant + "_" + std::to_string(info.param.bits) +
           (info.param.stripped ? "_stripped" : "_symbols");
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusTruthSymbols, ::testing::ValuesIn([] {
                             std::vector<Case> once;  // the symbols are the same either form
                             for (const Case& c : AllCases())
                                 if (!c.stripped) once.push_back(c);
                             return once;
                         }()),
                         CaseName);

bool CliKnowsAligned() {
    static const bool knows =
        RunCommand(Quoted(FERLO_CLI_PATH) + " compare --help 2>&1").out.find("--aligned") !=
        std::string::npos;
    return knows;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A function entry's address on one side: nullopt for null or a missing member.
std::optional<std::uint64_t> Address(const JsonValue& function, const char* side) {
    const JsonValue* va = function.Find(side);
    if (va == nullptr || !va->integer) return std::nullopt;
    return static_cast<std::uint64_t>(*va->integer);
}

class AlignedCorpus : public ::testing::TestWithParam<Case> {};

TEST_P(AlignedCorpus, ReportsEveryChangedFunctionAndNoOther) {
    if (!CliKnowsAligned()) GTEST_SKIP() << "ferlo-cli compare does not know --aligned yet";
    const Case& c = GetParam();
    const fs::path file1 = Build("base", c.bits, c.stripped);
    const fs::path file2 = Build(c.row.variant, c.bits, c.stripped);
    const auto names1 = SymbolTable::Read(Nm(c.bits), Build("base", c.bits, false), c.bits);
    const auto names2 = SymbolTable::Read(Nm(c.bits), Build(c.row.variant, c.bits, false), c.bits);
    ASSERT_TRUE(names1 && names2) << "nm failed on the " << c.bits << "-bit builds";

    TempDir dir;
    const fs::path errors = dir.Path() / "stderr.txt";
    const Outcome run = RunCommand(Quoted(FERLO_CLI_PATH) + " compare --aligned --json " +
                                   Quoted(file1) + " " + Quoted(file2) + " 2>" + Quoted(errors));
    ASSERT_TRUE(run.status == 0 || run.status == 1)
        << "exit status " << run.status << ": " << ReadAll(errors);
    EXPECT_EQ(run.status, c.row.exitStatus) << "exit status";
    const auto document = ParseJson(run.out);
    ASSERT_TRUE(document) << "not one JSON document:\n" << run.out.substr(0, 2000);
    const JsonValue* method = document->Find("method");
    EXPECT_TRUE(method != nullptr && method->text == "aligned") << "\"method\": \"aligned\"";
    const JsonValue* functions = document->Find("functions");
    ASSERT_TRUE(functions != nullptr && functions->kind == JsonValue::Kind::Array)
        << "no \"functions\" array";

    // Named in the changed, added and removed entries: a changed function reported as one
    // removed and one added is missed as changed.
    std::map<std::string, std::set<std::string>> reported;
    std::set<std::string> wrongPairs;
    for (const JsonValue& function : functions->items) {
        const JsonValue* statusValue = function.Find("status");
        const std::string status = statusValue != nullptr ? statusValue->text : "";
        const auto va1 = Address(function, "file1");
        const auto va2 = Address(function, "file2");
        const std::string name1 = va1 ? names1->NameAt(*va1) : "";
        const std::string name2 = va2 ? names2->NameAt(*va2) : "";
        if (status == "changed" || status == "removed") {
            reported[status].insert(name1);
        } else if (status == "added") {
            reported[status].insert(name2);
        } else if (status != "moved") {
            ADD_FAILURE() << "function status \"" << status << "\" at " << name1 << " / " << name2;
        }
        if ((status == "changed" || status == "moved") && name1 != name2)
            wrongPairs.insert(name1 + " -> " + name2 + " (" + status + ")");
    }
    std::string wrong;
    for (const auto& [status, truth] : std::map<std::string, std::set<std::string>>{
             {"changed", c.row.changed}, {"added", c.row.added}, {"removed", c.row.removed}}) {
        std::set<std::string> missed, extra;
        const std::set<std::string>& got = reported[status];
        std::set_difference(truth.begin(), truth.end(), got.begin(), got.end(),
                            std::inserter(missed, missed.end()));
        std::set_difference(got.begin(), got.end(), truth.begin(), truth.end(),
                            std::inserter(extra, extra.end()));
        if (!missed.empty() || !extra.empty())
            wrong += "\n  " + status + ": missed " + Joined(missed) + ", extra " + Joined(extra);
    }
    EXPECT_TRUE(wrong.empty() && wrongPairs.empty())
        << ::testing::PrintToString(c) << wrong
        << "\n  paired with another function: " << Joined(wrongPairs) << "\n  truth: changed "
        << Joined(c.row.changed) << "; added " << Joined(c.row.added) << "; removed "
        << Joined(c.row.removed);
}

INSTANTIATE_TEST_SUITE_P(Corpus, AlignedCorpus, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace ferlo::test
