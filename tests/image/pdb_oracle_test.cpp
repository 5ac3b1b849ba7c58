// The PDB reader against llvm-pdbutil on PDBs that real toolchains wrote: clang-cl with
// lld-link and clang's mingw target with lld (tests/image/CMakeLists.txt builds them). Both
// must agree on the GUID and age, the modules, every procedure, thunk, data symbol and
// public with its address and length, and every line row; the image model then names each
// procedure from its PDB.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/loaded_file.h"
#include "engine/image/image_model.h"
#include "engine/image/pdb/pdb_file.h"
#include "engine/image/pdb/pdb_search.h"
#include "tests/support/run_program.h"

namespace ferlo::image::pdb {
namespace {

// The record kinds the reader keeps, by llvm-pdbutil's names.
const std::map<std::uint32_t, std::string>& KindNames() {
    // Built once and then shared by reference. Kept searches it by name for the oracle's side, and
    // the reader's side looks names up by number, so a kind added to the reader has to be added
    // here too.
    static const std::map<std::uint32_t, std::string> names{
        {0x110F, "S_LPROC32"},    {0x1110, "S_GPROC32"},     {0x1146, "S_LPROC32_ID"},
        {0x1147, "S_GPROC32_ID"}, {0x1155, "S_LPROC32_DPC"}, {0x1156, "S_LPROC32_DPC_ID"},
        {0x1102, "S_THUNK32"},    {0x110C, "S_LDATA32"},     {0x110D, "S_GDATA32"},
        {0x110E, "S_PUB32"}};
    return names;
}

// The map is keyed by number, so a name is found by going through its values.
bool Kept(const std::string& kind) {
    return std::any_of(KindNames().begin(), KindNames().end(),
                       [&](const auto& entry) { return entry.second == kind; });
}

// Both sides make their keys here, with decimal numbers: "S_GPROC32 work 1:16+32" is a procedure
// in section 1 at offset 16, 32 bytes long.
std::string SymbolKey(const std::string& kind, const std::string& name, unsigned section,
                      unsigned long offset, unsigned long length) {
    return kind + " " + name + " " + std::to_string(section) + ":" + std::to_string(offset) + "+" +
           std::to_string(length);
}

// What llvm-pdbutil dump says of a PDB.
struct Oracle {
    std::string guid;
    std::uint32_t age = 0;
    std::vector<std::string> modules;
    // Filled from the module list and read when the line rows come, so the dump has to print the
    // modules first.
    std::set<unsigned> modulesWithStreams;
    std::multiset<std::string> recordSymbols;  // the globals' and publics' records
    std::multiset<std::string> moduleSymbols;  // "module kind name section:offset+length"
    std::multiset<std::string> lines;          // "file line section:offset", modules with streams
};

// Reads the dump line by line. The last heading seen decides how a line is understood, and the
// module, file, code block and unfinished symbol are carried from one line to the next.
Oracle Dump(const std::filesystem::path& pdb) {
    const test::Outcome out = test::RunCommand(std::string("'") + FERLO_LLVM_PDBUTIL +
                                               "' dump -summary -modules -globals -publics " +
                                               "-symbols -l " + test::Quoted(pdb));
    // Not an ASSERT, because those need a function returning void. After a failure the caller's
    // minimum counts stop the test.
    EXPECT_EQ(out.status, 0) << out.out;
    Oracle oracle;
    static const std::regex moduleLine(R"(^\s*Mod (\d{4}) \| `(.*)`:\s*$)");
    // A symbol takes two lines: this one gives the kind and name, and the next one the address and
    // size.
    static const std::regex record(R"(^\s*\d+ \| (S_[A-Z0-9_]+) \[size = \d+\] `(.*)`\s*$)");
    static const std::regex address(R"(addr = (\d+):(\d+))");
    static const std::regex codeSize(R"(code size = (\d+))");
    static const std::regex length(R"(length = (\d+))");
    static const std::regex block(R"(^\s*(\d{4}):([0-9A-F]{8})-[0-9A-F]{8}, line/addr entries)");
    static const std::regex row(R"((\d+) ([0-9A-F]{8}) )");
    std::istringstream text(out.out);
    std::string section;
    // -1 until a module line is met, and again after each heading, so symbols are not credited to
    // a module of an earlier part.
    int module = -1;
    std::string pending;  // the record whose details come on the next line
    std::string file;
    unsigned blockSection = 0;
    for (std::string line; std::getline(text, line);) {
        // Headings are compared without the spaces around them, and as whole lines, so a longer
        // line that merely contains "Lines" is not taken for one.
        const std::string trimmed = std::regex_replace(line, std::regex(R"(^\s+|\s+$)"), "");
        if (trimmed == "Summary" || trimmed == "Modules" || trimmed == "Lines" ||
            trimmed == "Global Symbols" || trimmed == "Public Symbols" || trimmed == "Symbols") {
            section = trimmed;
            module = -1;
            continue;
        }
        std::smatch m;
        if (section == "Summary" && std::regex_search(line, m, std::regex(R"(GUID: \{(.*)\})"))) {
            oracle.guid = m[1];
        } else if (section == "Summary" &&
                   std::regex_search(line, m, std::regex(R"(^\s*Age: (\d+))"))) {
            oracle.age = static_cast<std::uint32_t>(std::stoul(m[1]));
        } else if (std::regex_match(line, m, moduleLine)) {
            module = std::stoi(m[1]);
            // Module lines also introduce the symbols and line rows of a module, so names are
            // collected from the module list alone to avoid repeats.
            if (section == "Modules") oracle.modules.push_back(m[2]);
            // A file name must not carry over from the module before.
            file.clear();
        } else if (section == "Modules" &&
                   std::regex_search(line, m, std::regex(R"(debug stream: (\d+))"))) {
            // 65535 is the stream number that stands for no stream.
            if (m[1] != "65535") oracle.modulesWithStreams.insert(static_cast<unsigned>(module));
        } else if (std::regex_match(line, m, record)) {
            // A newline separates the two parts safely, because a line from getline cannot contain
            // one.
            pending = std::string(m[1]) + "\n" + std::string(m[2]);
        } else if (!pending.empty()) {
            const std::string kind = pending.substr(0, pending.find('\n'));
            const std::string name = pending.substr(pending.find('\n') + 1);
            // Cleared before the line is judged, so a record that is skipped below does not take
            // the following line as its details too.
            pending.clear();
            std::smatch a;
            if (!Kept(kind) || !std::regex_search(line, a, address)) continue;
            unsigned long size = 0;
            std::smatch s;
            // Either wording gives the length; a record with neither keeps 0.
            if (std::regex_search(line, s, codeSize) || std::regex_search(line, s, length))
                size = std::stoul(s[1]);
            const std::string key = SymbolKey(kind, name, static_cast<unsigned>(std::stoul(a[1])),
                                              std::stoul(a[2]), size);
            // Symbols of a module get its number in front, so the same symbol under the wrong
            // module counts as a difference.
            if (section == "Symbols") {
                oracle.moduleSymbols.insert(std::to_string(module) + " " + key);
            } else {
                oracle.recordSymbols.insert(key);
            }
        } else if (section == "Lines" &&
                   oracle.modulesWithStreams.count(static_cast<unsigned>(module))) {
            if (std::regex_search(line, m, block)) {
                blockSection = static_cast<unsigned>(std::stoul(m[1]));
            } else if (!line.empty() && line[0] != ' ') {
                // A file name starts in the first column and is followed by a note in parentheses.
                // Cutting at the last " (" keeps a path that has one of its own whole.
                file = line.substr(0, line.rfind(" ("));
            } else {
                // One line of the dump may hold several pairs of line number and offset.
                for (auto it = std::sregex_iterator(line.begin(), line.end(), row);
                     it != std::sregex_iterator(); ++it) {
                    // The offset stays as the eight hex digits printed, which is why the reader's
                    // rows go through Hex8.
                    oracle.lines.insert(file + " " + (*it)[1].str() + " " +
                                        std::to_string(blockSection) + ":" + (*it)[2].str());
                }
            }
        }
    }
    return oracle;
}

// Upper case and padded to eight digits to match the dump: 0x1A2B gives "00001A2B".
std::string Hex8(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// Works on sets and multisets, whose sorted order set_difference needs. Repeats count: a key twice
// in a and once in b is listed once.
template <typename Set>
std::string Difference(const Set& a, const Set& b) {
    std::vector<std::string> only;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only));
    std::string text;
    for (const std::string& s : only) text += "  " + s + "\n";
    return text;
}

// The parameter is the name of a fixture without its extension; the tests add .pdb or .exe.
class PdbOracle : public testing::TestWithParam<const char*> {};

TEST_P(PdbOracle, TheReaderAgreesWithLlvmPdbutil) {
    if (!FERLO_HAVE_PDB_FIXTURES) GTEST_SKIP() << "no clang-cl, lld-link or llvm-pdbutil";
    const std::filesystem::path dir(FERLO_PDB_FIXTURES_DIR);
    const std::filesystem::path pdbPath = dir / (std::string(GetParam()) + ".pdb");
    const Oracle oracle = Dump(pdbPath);
    ASSERT_FALSE(oracle.modules.empty()) << pdbPath;
    // These minimums catch a dump whose format the patterns no longer fit, which would otherwise
    // leave little or nothing to compare.
    ASSERT_GE(oracle.moduleSymbols.size(), 6u);
    ASSERT_GE(oracle.recordSymbols.size(), 6u);
    ASSERT_GE(oracle.lines.size(), 10u);

    MappedView view;
    ASSERT_TRUE(MapFileReadOnly(pdbPath, view));
    const PdbFile pdb = ReadPdb({view.data, view.size});
    ASSERT_TRUE(pdb.valid);
    // The message is built only when the check fails, and then there is a first warning to show.
    EXPECT_TRUE(pdb.warnings.empty()) << pdb.warnings.front();
    EXPECT_EQ(GuidText(pdb.guid), oracle.guid);
    EXPECT_EQ(pdb.age, oracle.age);

    std::vector<std::string> modules;
    for (const Module& m : pdb.modules) modules.emplace_back(m.name);
    // The order matters as well, since symbols refer to modules by number.
    EXPECT_EQ(modules, oracle.modules);

    std::multiset<std::string> records;
    std::multiset<std::string> moduleSymbols;
    for (const Symbol& s : pdb.symbols) {
        // at() throws for a kind missing from the table, so an unexpected kind from the reader
        // cannot slip by.
        const std::string key = SymbolKey(KindNames().at(s.recordKind), std::string(s.name),
                                          s.section, s.offset, s.length);
        // Records of the globals and publics belong to no module and are compared apart from the
        // modules' own symbols.
        if (s.module == kNoModule) {
            records.insert(key);
        } else {
            moduleSymbols.insert(std::to_string(s.module) + " " + key);
        }
    }
    // Multisets show a record read twice, which a plain set would hide.
    EXPECT_EQ(records, oracle.recordSymbols)
        << "only ours:\n"
        << Difference(records, oracle.recordSymbols) << "only llvm-pdbutil's:\n"
        << Difference(oracle.recordSymbols, records);
    EXPECT_EQ(moduleSymbols, oracle.moduleSymbols)
        << "only ours:\n"
        << Difference(moduleSymbols, oracle.moduleSymbols) << "only llvm-pdbutil's:\n"
        << Difference(oracle.moduleSymbols, moduleSymbols);

    std::multiset<std::string> lines;
    for (const LineRow& r : pdb.lines) {
        // A row holds an index into the PDB's file list, so the name is looked up to match the
        // dump.
        lines.insert(std::string(pdb.files[r.file]) + " " + std::to_string(r.line) + " " +
                     std::to_string(r.section) + ":" + Hex8(r.offset));
    }
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(lines, oracle.lines) << "only ours:\n"
                                   << Difference(lines, oracle.lines) << "only llvm-pdbutil's:\n"
                                   << Difference(oracle.lines, lines);
}

TEST_P(PdbOracle, TheImageIsNamedFromItsPdb) {
    if (!FERLO_HAVE_PDB_FIXTURES) GTEST_SKIP() << "no clang-cl, lld-link or llvm-pdbutil";
    const std::filesystem::path exe =
        std::filesystem::path(FERLO_PDB_FIXTURES_DIR) / (std::string(GetParam()) + ".exe");
    const std::unique_ptr<LoadedFile> file = LoadFile(exe);
    ASSERT_NE(file->length, 0u) << exe;
    ImageModel model = ReadImageModel(*file);
    // Adds to the model already read, so it has to run before the functions are looked at.
    FindPdbNames(model, file->path, {});
    EXPECT_EQ(model.pdb.status, PdbStatus::Used) << model.pdb.message;
    EXPECT_TRUE(model.pdb.matches);
    // The PDB used has to be the one beside the program, with the same name but for the extension.
    EXPECT_EQ(model.pdb.path, std::filesystem::path(exe).replace_extension(".pdb"));
    std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> extents;
    for (const FunctionStart& f : model.functions) {
        // Function starts from other sources are passed over, so a name found below must have come
        // from the PDB.
        if (f.source == FunctionSource::Pdb && f.name)
            extents[std::string(*f.name)] = {f.rva, f.endRva};
    }
    for (const char* name :
         {"helper", "work", "shapes::Scale", "shapes::Circle::Area", "pdb_entry"}) {
        // Checked before the lookup, because operator[] would add a missing name with an empty
        // extent.
        ASSERT_TRUE(extents.count(name)) << name;
        // An end above the start shows that the length came across along with the name.
        EXPECT_GT(extents[name].second, extents[name].first) << name;
    }
}

// Runs both tests above once for each name, so each name needs a .pdb and an .exe in the fixtures
// directory.
INSTANTIATE_TEST_SUITE_P(Toolchains, PdbOracle, testing::Values("msvc_3", "mingw_3"));

}  // namespace
}  // namespace ferlo::image::pdb
