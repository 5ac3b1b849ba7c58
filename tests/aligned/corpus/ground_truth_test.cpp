// The aligned comparison against the known-change corpus: each pair of truth.txt (the C
// program) and truth_cpp.txt (the C++ program), for 32 and 64 bit, stripped and with symbols,
// through `ferlo-cli compare --aligned --json`. The functions it reports are named through the
// with-symbols builds' symbol tables and checked against the truth: every changed, added or
// removed function reported as such, no other function reported as changed, added or removed
// ("moved" is fine: only its address differs), no table behind the code of .text shown as
// code, and the exit status. A case that goes wrong in one of the ways known_failures.txt
// lists for it passes; one that goes wrong otherwise, or no longer in a way listed, fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "tests/aligned/corpus/known_failures.h"
#include "tests/aligned/corpus/symbol_table.h"
#include "tests/aligned/corpus/truth_table.h"
#include "tests/support/json_value.h"
#include "tests/support/pe_builder.h"
#include "tests/support/run_program.h"

namespace ferlo::test {
namespace {

namespace fs = std::filesystem;

// A program of the corpus: its builds are <name><bits>_<variant>.exe stripped and
// <name><bits>_<variant><symbols> with symbols, whose names nm reads from
// <name><bits>_<variant>.sym.exe. The ARM64 one is built for 64 bits only; the symbols of
// its "symbols" build are a PDB, its .sym.exe has COFF symbols for nm.
struct Program {
    const char* name;
    const char* truth;
    bool arm64 = false;
};
const std::vector<Program>& Programs() {
    static const std::vector<Program> programs = [] {
        std::vector<Program> all{{"corpus", FERLO_CORPUS_TRUTH},
                                 {"corpuscpp", FERLO_CORPUS_CPP_TRUTH}};
        if (FERLO_HAVE_ARM64_CORPUS) all.push_back({"corpusarm", FERLO_CORPUS_ARM64_TRUTH, true});
        return all;
    }();
    return programs;
}

struct Case {
    const Program* program = nullptr;
    TruthRow row;
    int bits = 32;
    bool stripped = true;
};

// Test names say which case it is; this keeps gtest from printing the bytes as well.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.program->name << " " << c.row.variant << ", " << c.bits << " bit, "
         << (c.stripped ? "stripped" : "symbols");
}

// The name of the case in test names and in known_failures.txt.
std::string NameOf(const Case& c) {
    return std::string(c.program->name) + "_" + c.row.variant + "_" + std::to_string(c.bits) +
           (c.stripped ? "_stripped" : "_symbols");
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const Program& program : Programs()) {
        std::string error;
        for (const TruthRow& row :
             ReadTruth(program.truth, error).value_or(std::vector<TruthRow>{}))
            for (int bits : {32, 64})
                for (bool stripped : {true, false})
                    if (!program.arm64 || bits == 64)
                        cases.push_back({&program, row, bits, stripped});
    }
    return cases;
}

// Which build of a variant: the stripped one, the one with symbols, the one nm reads.
enum class Form { Stripped, Symbols, Names };

fs::path Build(const Case& c, const std::string& variant, Form form) {
    const char* suffix = form == Form::Stripped                      ? ".exe"
                         : form == Form::Symbols && c.program->arm64 ? ".dbg.exe"
                                                                     : ".sym.exe";
    return fs::path(FERLO_CORPUS_DIR) /
           (std::string(c.program->name) + std::to_string(c.bits) + "_" + variant + suffix);
}

fs::path Build(const Case& c, const std::string& variant, bool stripped) {
    return Build(c, variant, stripped ? Form::Stripped : Form::Symbols);
}

// The ways a comparison goes wrong, as known_failures.txt names them.
const std::map<std::string, std::string> kWays = {
    {"exit", "exit status"},
    {"missed", "a function the truth changes, adds or removes not reported as such"},
    {"extra", "a function the truth leaves alone reported changed, added or removed"},
    {"paired", "a changed or moved function paired with another"},
    {"table_as_code", "the constructor lists or exception tables behind .text's code as code"},
};

const KnownFailures& Known() {
    static const KnownFailures known = [] {
        std::string error;
        return ReadKnownFailures(FERLO_CORPUS_KNOWN_FAILURES, error).value_or(KnownFailures{});
    }();
    return known;
}

const char* Nm(const Case& c) {
    return c.program->arm64 ? FERLO_LLVM_NM : c.bits == 32 ? FERLO_NM32 : FERLO_NM64;
}

std::string Joined(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "-" : text;
}

TEST(CorpusTruth, TablesAreWellFormed) {
    for (const Program& program : Programs()) {
        std::string error;
        const auto rows = ReadTruth(program.truth, error);
        ASSERT_TRUE(rows) << error;
        EXPECT_FALSE(rows->empty());
        std::set<std::string> variants;
        for (const TruthRow& row : *rows) {
            EXPECT_TRUE(variants.insert(row.variant).second) << "variant twice: " << row.variant;
            EXPECT_EQ(row.Reported().size(),
                      row.changed.size() + row.added.size() + row.removed.size())
                << row.variant << ": a function in two columns";
            EXPECT_TRUE(row.exitStatus == 1 || row.Reported().empty())
                << row.variant << ": exit status 0 but functions differ";
        }
    }
}

TEST(CorpusTruth, KnownFailuresNameCasesAndWays) {
    std::string error;
    const auto known = ReadKnownFailures(FERLO_CORPUS_KNOWN_FAILURES, error);
    ASSERT_TRUE(known) << error;
    std::set<std::string> names;
    for (const Case& c : AllCases()) names.insert(NameOf(c));
    for (const auto& [name, ways] : *known) {
        EXPECT_EQ(names.count(name), 1u) << "no such case: " << name;
        for (const std::string& way : ways)
            EXPECT_EQ(kWays.count(way), 1u) << "no such way: " << way;
    }
}

// The truth, checked against the with-symbols builds: names where they must be, and every
// function the row does not name keeping its length.
class CorpusTruthSymbols : public ::testing::TestWithParam<Case> {};

TEST_P(CorpusTruthSymbols, NamesAndLengthsAgreeWithTheBuilds) {
    const Case& c = GetParam();
    const auto base = SymbolTable::Read(Nm(c), Build(c, "base", Form::Names), c.bits);
    const auto other = SymbolTable::Read(Nm(c), Build(c, c.row.variant, Form::Names), c.bits);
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
    return NameOf(info.param);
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

// Whether a listing line ("ADDRESS text") shows data: a data item ("db", "dd", "dq", padding,
// bytes compared apart) or a data section's row of hex bytes.
bool IsDataLine(const std::string& line) {
    const std::string text = line.substr(std::min(line.size(), line.find(' ') + 1));
    for (const char* item : {"db ", "dw ", "dd ", "dq ", "padding ", "compared apart "})
        if (text.starts_with(item)) return true;
    return text.size() >= 2 && std::isxdigit(static_cast<unsigned char>(text[0])) &&
           std::isxdigit(static_cast<unsigned char>(text[1])) &&
           (text.size() == 2 || text[2] == ' ');
}

// The hunks with an instruction line in the tables behind the code of a code section (the
// constructor lists and exception tables), each as "kind hunk at place: line".
std::vector<std::string> TablesShownAsCode(const JsonValue& document, const SymbolTable& names1,
                                           const SymbolTable& names2) {
    std::set<std::string> codeSections;
    if (const JsonValue* sections = document.Find("sections"))
        for (const JsonValue& section : sections->items)
            if (const JsonValue* code = section.Find("code"); code != nullptr && code->boolean)
                codeSections.insert(section.Find("name")->text);
    std::vector<std::string> places;
    for (const JsonValue& hunk : document.Find("hunks")->items) {
        for (const auto& [side, linesKey, names] :
             {std::tuple{"file1", "lines1", &names1}, std::tuple{"file2", "lines2", &names2}}) {
            const JsonValue* place = hunk.Find(side);
            const JsonValue* lines = hunk.Find(linesKey);
            if (place == nullptr || lines == nullptr || place->Find("section") == nullptr ||
                codeSections.count(place->Find("section")->text) == 0)
                continue;
            for (const JsonValue& line : lines->items) {
                const std::uint64_t va = std::stoull(line.text, nullptr, 16);
                if (!names->InCodeTables(va) || IsDataLine(line.text)) continue;
                places.push_back(hunk.Find("kind")->text + " hunk at " + names->NameAt(va) + " (" +
                                 side + "): " + line.text);
                break;
            }
        }
    }
    return places;
}

class AlignedCorpus : public ::testing::TestWithParam<Case> {};

TEST_P(AlignedCorpus, ReportsEveryChangedFunctionAndNoOther) {
    if (!CliKnowsAligned()) GTEST_SKIP() << "ferlo-cli compare does not know --aligned yet";
    const Case& c = GetParam();
    const fs::path file1 = Build(c, "base", c.stripped);
    const fs::path file2 = Build(c, c.row.variant, c.stripped);
    const auto names1 = SymbolTable::Read(Nm(c), Build(c, "base", Form::Names), c.bits);
    const auto names2 = SymbolTable::Read(Nm(c), Build(c, c.row.variant, Form::Names), c.bits);
    ASSERT_TRUE(names1 && names2) << "nm failed on the " << c.bits << "-bit builds";

    TempDir dir;
    const fs::path errors = dir.Path() / "stderr.txt";
    const Outcome run = RunCommand(Quoted(FERLO_CLI_PATH) + " compare --aligned --json " +
                                   Quoted(file1) + " " + Quoted(file2) + " 2>" + Quoted(errors));
    // Switched on by itself once the aligned mode decodes A64 code.
    if (c.program->arm64 && run.status == 2 &&
        ReadAll(errors).find("is an image for ARM64") != std::string::npos)
        GTEST_SKIP() << "the aligned mode does not decode A64 code yet: " << ReadAll(errors);
    ASSERT_TRUE(run.status == 0 || run.status == 1)
        << "exit status " << run.status << ": " << ReadAll(errors);
    const auto document = ParseJson(run.out);
    ASSERT_TRUE(document) << "not one JSON document:\n" << run.out.substr(0, 2000);
    const JsonValue* method = document->Find("method");
    EXPECT_TRUE(method != nullptr && method->text == "aligned") << "\"method\": \"aligned\"";
    const JsonValue* functions = document->Find("functions");
    ASSERT_TRUE(functions != nullptr && functions->kind == JsonValue::Kind::Array)
        << "no \"functions\" array";
    const JsonValue* hunks = document->Find("hunks");
    ASSERT_TRUE(hunks != nullptr && hunks->kind == JsonValue::Kind::Array) << "no \"hunks\" array";

    // What went wrong, by way (kWays), with what shows it.
    std::map<std::string, std::vector<std::string>> wrong;
    if (run.status != c.row.exitStatus)
        wrong["exit"].push_back(std::to_string(run.status) + " instead of " +
                                std::to_string(c.row.exitStatus));

    // Named in the changed, added and removed entries: a changed function reported as one
    // removed and one added is missed as changed.
    std::map<std::string, std::set<std::string>> reported;
    for (const JsonValue& function : functions->items) {
        const JsonValue* statusValue = function.Find("status");
        const std::string status = statusValue != nullptr ? statusValue->text : "";
        const auto va1 = Address(function, "file1");
        const auto va2 = Address(function, "file2");
        const std::string name1 = va1 ? names1->NameAt(*va1) : "";
        const std::string name2 = va2 ? names2->NameAt(*va2) : "";
        if ((va1 && names1->InCodeTables(*va1)) || (va2 && names2->InCodeTables(*va2))) {
            wrong["table_as_code"].push_back(status + " function " + name1 + " / " + name2);
            continue;
        }
        if (status == "changed" || status == "removed") {
            reported[status].insert(name1);
        } else if (status == "added") {
            reported[status].insert(name2);
        } else if (status != "moved") {
            ADD_FAILURE() << "function status \"" << status << "\" at " << name1 << " / " << name2;
        }
        if ((status == "changed" || status == "moved") && name1 != name2)
            wrong["paired"].push_back(name1 + " -> " + name2 + " (" + status + ")");
    }
    for (const auto& [status, truth] : std::map<std::string, std::set<std::string>>{
             {"changed", c.row.changed}, {"added", c.row.added}, {"removed", c.row.removed}}) {
        std::set<std::string> missed, extra;
        const std::set<std::string>& got = reported[status];
        std::set_difference(truth.begin(), truth.end(), got.begin(), got.end(),
                            std::inserter(missed, missed.end()));
        std::set_difference(got.begin(), got.end(), truth.begin(), truth.end(),
                            std::inserter(extra, extra.end()));
        if (!missed.empty()) wrong["missed"].push_back(status + ": " + Joined(missed));
        for (const std::string& name : extra) wrong["extra"].push_back(status + ": " + name);
    }
    for (const std::string& place : TablesShownAsCode(*document, *names1, *names2))
        wrong["table_as_code"].push_back(place);

    std::string found;
    for (const auto& [way, what] : wrong) {
        found += "\n  " + way + " (" + kWays.at(way) + "):";
        for (std::size_t i = 0; i < what.size() && i < 12; ++i) found += "\n    " + what[i];
        if (what.size() > 12) found += "\n    ... " + std::to_string(what.size() - 12) + " more";
    }
    found += "\n  truth: changed " + Joined(c.row.changed) + "; added " + Joined(c.row.added) +
             "; removed " + Joined(c.row.removed);
    const auto listed = Known().find(NameOf(c));
    const std::set<std::string> known =
        listed != Known().end() ? listed->second : std::set<std::string>{};
    std::set<std::string> now, unlisted, gone;
    for (const auto& [way, what] : wrong) now.insert(way);
    std::set_difference(now.begin(), now.end(), known.begin(), known.end(),
                        std::inserter(unlisted, unlisted.end()));
    std::set_difference(known.begin(), known.end(), now.begin(), now.end(),
                        std::inserter(gone, gone.end()));
    EXPECT_TRUE(unlisted.empty() && gone.empty())
        << NameOf(c) << " goes wrong in ways known_failures.txt does not list: " << Joined(unlisted)
        << "; no longer in ways it lists (take them out): " << Joined(gone) << found;
    // The known ways too, when the test is run by hand.
    if (!wrong.empty()) std::cout << NameOf(c) << ":" << found << "\n";
}

INSTANTIATE_TEST_SUITE_P(Corpus, AlignedCorpus, ::testing::ValuesIn(AllCases()), CaseName);

// The ARM64 builds as the image model and Normal mode read them: ARM64 code, every function
// with a frame known from .pdata, the imports' thunks named, the PDB found beside the /DEBUG
// build; Normal mode lists A64 code and shows every change of code.
class ArmCorpusImage : public ::testing::TestWithParam<Case> {};

TEST_P(ArmCorpusImage, ReadsAsArm64AndListsInNormalMode) {
    const Case& c = GetParam();
    const fs::path file2 = Build(c, c.row.variant, c.stripped);
    const Outcome info = RunCommand(Quoted(FERLO_CLI_PATH) + " info --json " + Quoted(file2));
    ASSERT_EQ(info.status, 0);
    const auto document = ParseJson(info.out);
    ASSERT_TRUE(document) << info.out.substr(0, 2000);
    EXPECT_EQ(document->Find("machine")->integer, 0xAA64);
    std::map<std::string, std::size_t> bySource;
    std::set<std::string> thunks;
    for (const JsonValue& f : document->Find("functions")->items) {
        ++bySource[f.Find("source")->text];
        if (f.Find("source")->text == "import") thunks.insert(f.Find("name")->text);
    }
    EXPECT_GE(bySource["pdata"], 10u);
    for (const char* name : {"msvcrt.dll!printf (thunk)", "msvcrt.dll!puts (thunk)"})
        EXPECT_EQ(thunks.count(name), 1u) << name;
    EXPECT_EQ(document->Find("pdb")->Find("status")->text, c.stripped ? "no record" : "used");

    const Outcome normal =
        RunCommand(Quoted(FERLO_CLI_PATH) + " compare " + Quoted(Build(c, "base", c.stripped)) +
                   " " + Quoted(file2) + " 2>&1");
    // A rebuild differs at the same offsets where its data moved (the PDB name's length, the
    // time stamp's debug entry), so only a change of code must show; with debug data a longer
    // PDB name can grow .rdata past a file alignment step, and Normal mode then refuses the
    // pair for its section sizes, as it does for any x86 pair.
    if (!c.stripped && normal.out.find("Different section size") != std::string::npos) return;
    EXPECT_TRUE(normal.status == 0 || normal.status == 1) << normal.out.substr(0, 2000);
    if (!c.row.Reported().empty()) {
        EXPECT_EQ(normal.status, 1);
        EXPECT_NE(normal.out.find("\n00001"), std::string::npos) << normal.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, ArmCorpusImage, ::testing::ValuesIn([] {
                             std::vector<Case> arm;
                             for (const Case& c : AllCases())
                                 if (c.program->arm64) arm.push_back(c);
                             return arm;
                         }()),
                         CaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ArmCorpusImage);

}  // namespace
}  // namespace ferlo::test
