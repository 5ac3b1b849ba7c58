// The model's exports and imports against an independent reader: what the mingw-w64
// objdump -p prints for the same mingw-built DLLs and EXEs (names, ordinals, RVAs, IAT slots).

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/image/image_model.h"
#include "tests/image/image_fixtures.h"
#include "tests/support/run_program.h"

namespace ferlo::image {
namespace {

// (name or "", ordinal, rva, forwarder or "") per export; "dll!name-or-#ordinal@iat" per import.
using ExportRow = std::tuple<std::string, std::uint32_t, std::uint32_t, std::string>;

// Exports are a set because the two readers may list them in different orders. Imports are a
// vector, so their order and any repeats are compared too.
struct Listing {
    std::set<ExportRow> exports;
    std::vector<std::string> imports;
};

// Parses as 64 bits and keeps the low 32, which is enough for the RVAs and 32-bit addresses passed
// here. It throws on text without hex digits, so callers pass what a pattern has already matched.
std::uint32_t Hex(const std::string& text) {
    return static_cast<std::uint32_t>(std::stoull(text, nullptr, 16));
}

// Both sides build their rows here, so a change of format cannot make them differ. A function
// ferlo_add in slot 0x8010 of ferlo_test.dll gives "ferlo_test.dll!ferlo_add@8010".
std::string ImportRow(const std::string& dll, const std::string& function, std::uint64_t iat) {
    std::ostringstream row;
    row << dll << "!" << function << "@" << std::hex << iat;
    return row.str();
}

// Walks the text line by line, with a state that tells which table the current line belongs to.
// Imports are finished as they are met; exports are collected in two maps and joined after the
// loop, because addresses and names come in separate tables that share an index.
Listing FromObjdump(const std::string& text, int bits) {
    static const std::regex base(R"(^Export Address Table -- Ordinal Base (\d+))");
    // Captures the table index, the ordinal with the base already added, the RVA and, for a
    // forwarder, the text after the dashes.
    static const std::regex address(
        R"(^\t\[ *(\d+)\] \+base\[ *(\d+)\] ([0-9a-f]+) (Export|Forwarder) RVA(?: -- (.*))?$)");
    static const std::regex nameLine(R"(^\t\[ *(\d+)\] (\S+)$)");
    // Of the six columns the last is captured: the RVA of the DLL's import address table.
    static const std::regex descriptor(
        R"(^ [0-9a-f]{8}\t[0-9a-f]{8} [0-9a-f]{8} [0-9a-f]{8} [0-9a-f]{8} ([0-9a-f]{8})$)");
    static const std::regex dllName(R"(^\tDLL Name: (.*)$)");
    static const std::regex thunk(R"(^\t([0-9a-f]+)\t +(\d+)  (\S+))");
    Listing listing;
    // Keyed by the index in the address table, not by the ordinal, since the name table refers to
    // that index.
    std::map<std::uint32_t, std::tuple<std::uint32_t, std::uint32_t, std::string>> byIndex;
    std::map<std::uint32_t, std::vector<std::string>> names;
    enum { None, Addresses, Names, Thunks } state = None;
    std::uint64_t firstThunk = 0;
    std::string dll;
    std::uint64_t slot = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        // The base itself is not kept, because each address row also prints the full ordinal.
        if (std::regex_search(line, m, base)) {
            state = Addresses;
        } else if (line.rfind("[Ordinal/Name Pointer] Table", 0) == 0) {
            state = Names;
        } else if (state == Addresses && std::regex_match(line, m, address)) {
            // Group 5 is unmatched for a plain export and then converts to an empty string, the
            // same mark FromModel uses for no forwarder.
            byIndex[static_cast<std::uint32_t>(std::stoul(m[1]))] = {
                static_cast<std::uint32_t>(std::stoul(m[2])), Hex(m[3]), m[5]};
        } else if (state == Names && std::regex_match(line, m, nameLine)) {
            // One address may be exported under several names, so they are gathered in a list.
            names[static_cast<std::uint32_t>(std::stoul(m[1]))].push_back(m[2]);
        } else if (std::regex_match(line, m, descriptor)) {
            // The descriptor line comes before the line with the DLL's name, so its address is
            // held until that line starts the slots.
            firstThunk = Hex(m[1]);
            state = None;
        } else if (std::regex_match(line, m, dllName)) {
            dll = m[1];
            slot = firstThunk;
            state = Thunks;
        } else if (state == Thunks && std::regex_search(line, m, thunk)) {
            // For an import without a name the number is its ordinal; for a named one it is a
            // hint, which is left out of the row.
            const bool byOrdinal = m[3] == "<none>";
            listing.imports.push_back(ImportRow(
                dll, byOrdinal ? "#" + std::to_string(std::stoul(m[2])) : m[3].str(), slot));
            // Thunk lines are not asked for their slot: it is counted from the start of the
            // address table, 4 bytes a function in 32-bit images and 8 in 64-bit ones. With a
            // table at 0x8000 the third function of a 64-bit image is at 0x8010.
            slot += static_cast<std::uint64_t>(bits / 8);
        } else if (line.empty() && state != Addresses && state != Names) {
            // A blank line ends a DLL's list of functions. The export tables are exempt, so a
            // blank line between their heading and their rows does no harm.
            state = None;
        }
    }
    for (const auto& [index, entry] : byIndex) {
        const auto& [ordinal, rva, forwarder] = entry;
        const auto named = names.find(index);
        // An index no name refers to is exported by ordinal alone and gets an empty name.
        if (named == names.end()) {
            listing.exports.insert({"", ordinal, rva, forwarder});
            continue;
        }
        // Several names for one address give several rows, equal but for the name.
        for (const std::string& name : named->second)
            listing.exports.insert({name, ordinal, rva, forwarder});
    }
    return listing;
}

// Brings the model into the same shape as FromObjdump, with empty strings for a missing name or
// forwarder and "#" before an ordinal.
Listing FromModel(const ImageModel& model) {
    Listing listing;
    for (const ExportEntry& e : model.exports.entries) {
        listing.exports.insert({std::string(e.name.value_or("")), e.ordinal, e.rva,
                                std::string(e.forwarder.value_or(""))});
    }
    for (const ImportModule& m : model.imports) {
        if (m.delay) continue;  // objdump -p does not list delay imports
        for (const ImportFunction& f : m.functions) {
            listing.imports.push_back(ImportRow(
                m.dll, f.name ? *f.name : "#" + std::to_string(f.ordinal.value_or(0)), f.iatRva));
        }
    }
    return listing;
}

TEST(ImageObjdumpOracle, ExportsAndImportsAgreeWithObjdump) {
    if (!FERLO_HAVE_EXAMPLES) GTEST_SKIP() << "no mingw-w64";
    if (std::string(FERLO_MINGW32_OBJDUMP).empty() || std::string(FERLO_MINGW64_OBJDUMP).empty()) {
        GTEST_SKIP() << "no mingw-w64 objdump";
    }
    for (const test::Fixture& fixture : test::MingwFixtures()) {
        const char* objdump = fixture.bits == 32 ? FERLO_MINGW32_OBJDUMP : FERLO_MINGW64_OBJDUMP;
        const ferlo::test::Outcome out =
            ferlo::test::RunCommand(std::string("'") + objdump + "' -p " +
                                    ferlo::test::Quoted(fixture.path) + " 2>/dev/null");
        // The later comparisons mean nothing if objdump failed, so the test ends here.
        ASSERT_EQ(out.status, 0) << fixture.path;
        const Listing expected = FromObjdump(out.out, fixture.bits);
        const ImageModel model = ReadImageModel(*LoadFile(fixture.path));
        const Listing actual = FromModel(model);
        // Each fixture imports something, so an empty list means that the patterns no longer fit
        // objdump's output, which is printed to show why.
        ASSERT_FALSE(expected.imports.empty()) << fixture.path << "\n" << out.out;
        EXPECT_EQ(actual.imports, expected.imports) << fixture.path;
        EXPECT_EQ(actual.exports, expected.exports) << fixture.path;
        EXPECT_TRUE(model.warnings.empty()) << fixture.path;
    }
}

TEST(ImageObjdumpOracle, TheTestDllHasEveryKindOfExport) {
    if (!FERLO_HAVE_EXAMPLES) GTEST_SKIP() << "no mingw-w64";
    for (const char* name : {"ferlo_test32.dll", "ferlo_test64.dll"}) {
        const ImageModel model =
            ReadImageModel(*LoadFile(std::filesystem::path(FERLO_IMAGE_FIXTURES_DIR) / name));
        std::set<std::string> kinds;
        for (const ExportEntry& e : model.exports.entries) {
            // The forwarder is tested first because a forwarded export can have a name as well,
            // and would otherwise be counted as a named one.
            kinds.insert(e.forwarder ? "forwarder:" + std::string(*e.forwarder)
                         : e.name    ? "named:" + std::string(*e.name)
                                     : "ordinal:" + std::to_string(e.ordinal));
        }
        // Sets are compared whole, so an extra export fails the test just as a missing one does.
        const std::set<std::string> expected = {"named:ferlo_add", "named:ferlo_mul", "ordinal:5",
                                                "named:ferlo_data", "forwarder:KERNEL32.HeapAlloc"};
        EXPECT_EQ(kinds, expected) << name;
        // This is the name stored in the export table, which has no 32 or 64 in it, unlike the
        // file names.
        EXPECT_EQ(model.exports.dllName, "ferlo_test.dll");
    }
}

// Each FDE's code as objdump --dwarf=frames prints it ("pc=begin..end"), as RVAs.
std::set<std::pair<std::uint32_t, std::uint32_t>> FramesFromObjdump(const std::string& text,
                                                                    std::uint64_t imageBase) {
    static const std::regex fde(R"( FDE cie=[0-9a-f]+ pc=([0-9a-f]+)\.\.([0-9a-f]+))");
    std::set<std::pair<std::uint32_t, std::uint32_t>> frames;
    for (auto m = std::sregex_iterator(text.begin(), text.end(), fde); m != std::sregex_iterator();
         ++m) {
        // objdump prints absolute addresses, and the base is taken off in 64 bits before
        // narrowing. With a base of 0x400000, pc=00401000..00401020 becomes 0x1000 and 0x1020.
        frames.insert({static_cast<std::uint32_t>(std::stoull((*m)[1], nullptr, 16) - imageBase),
                       static_cast<std::uint32_t>(std::stoull((*m)[2], nullptr, 16) - imageBase)});
    }
    return frames;
}

// The frames only one of the two sets holds, as "+begin-end" (only in `actual`) and "-...".
std::string FramesApart(const std::set<std::pair<std::uint32_t, std::uint32_t>>& actual,
                        const std::set<std::pair<std::uint32_t, std::uint32_t>>& expected) {
    // The result is empty exactly when the sets are equal, so a test can compare it with "" and a
    // failure prints the few frames that differ, not both whole lists.
    std::ostringstream out;
    out << std::hex;
    for (const auto& [begin, end] : actual)
        if (expected.count({begin, end}) == 0) out << " +" << begin << "-" << end;
    for (const auto& [begin, end] : expected)
        if (actual.count({begin, end}) == 0) out << " -" << begin << "-" << end;
    return out.str();
}

// A set, as in FramesFromObjdump, so neither order nor repeats count.
std::set<std::pair<std::uint32_t, std::uint32_t>> FramesOf(const ImageModel& model) {
    std::set<std::pair<std::uint32_t, std::uint32_t>> frames;
    for (const FrameEntry& f : model.frames) frames.insert({f.begin, f.end});
    return frames;
}

// objdump finds .eh_frame by its full name, which only the builds with symbols keep; their
// stripped twins name the section ".eh_fram".
TEST(ImageObjdumpOracle, FramesAgreeWithObjdump) {
    if (!FERLO_HAVE_EXAMPLES || std::string(FERLO_MINGW32_OBJDUMP).empty())
        GTEST_SKIP() << "no mingw-w64 objdump";
    for (const test::Fixture& fixture : test::MingwFixtures()) {
        // The 32-bit builds with symbols give the expected frames; their stripped twins are
        // handled in the same pass below.
        if (!fixture.symbols || fixture.bits != 32) continue;
        const ferlo::test::Outcome out =
            ferlo::test::RunCommand(std::string("'") + FERLO_MINGW32_OBJDUMP + "' --dwarf=frames " +
                                    ferlo::test::Quoted(fixture.path) + " 2>/dev/null");
        ASSERT_EQ(out.status, 0) << fixture.path;
        const ImageModel model = ReadImageModel(*LoadFile(fixture.path));
        const auto expected = FramesFromObjdump(out.out, model.imageBase);
        // Two empty sets would agree, so objdump must have found frames.
        ASSERT_FALSE(expected.empty()) << fixture.path;
        EXPECT_EQ(FramesApart(FramesOf(model), expected), "") << fixture.path;
        std::string stripped = fixture.path.filename().string();
        // Turns "ferlo_test32_sym.dll" into "ferlo_test32.dll". The text is there to be found,
        // since fixtures without symbols were skipped above.
        stripped.erase(stripped.find("_sym"), 4);
        const ImageModel twin = ReadImageModel(*LoadFile(fixture.path.parent_path() / stripped));
        // The twin is held to the frames of the build with symbols, which relies on stripping
        // leaving the code at the same addresses.
        EXPECT_EQ(FramesApart(FramesOf(twin), expected), "") << stripped;
        EXPECT_TRUE(model.warnings.empty() && twin.warnings.empty()) << fixture.path;
    }
}

// The constructor and destructor lists, then the C++ exception tables, fill the end of the
// .text of a 32-bit build: nm names where the lists and each input section's tables begin.
TEST(ImageObjdumpOracle, TablesFillTheEndOfText) {
    if (!FERLO_HAVE_EH_FIXTURE || std::string(FERLO_MINGW32_NM).empty())
        GTEST_SKIP() << "no mingw-w64 C++ compiler";
    const std::filesystem::path path =
        std::filesystem::path(FERLO_IMAGE_FIXTURES_DIR) / "ferlo_eh32_sym.exe";
    const ImageModel model = ReadImageModel(*LoadFile(path));
    const ferlo::test::Outcome out = ferlo::test::RunCommand(
        std::string("'") + FERLO_MINGW32_NM + "' " + ferlo::test::Quoted(path) + " 2>/dev/null");
    ASSERT_EQ(out.status, 0);
    // Accepts local and global text symbols. The section name can occur several times, once for
    // each input section that brought tables along.
    static const std::regex named(R"(^([0-9a-f]+) [tT] (\.gcc_except_table|__CTOR_LIST__)$)");
    std::set<std::uint32_t> lsdaSections;
    std::uint32_t ctorList = 0;
    std::istringstream lines(out.out);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, named)) continue;
        // nm prints absolute addresses too, so the image base is taken off.
        const auto rva = static_cast<std::uint32_t>(Hex(m[1]) - model.imageBase);
        if (m[2] == "__CTOR_LIST__") {
            ctorList = rva;
        } else {
            lsdaSections.insert(rva);
        }
    }
    // With fewer than two entries the checks on neighbours below would compare nothing.
    ASSERT_GE(lsdaSections.size(), 2u);
    ASSERT_GE(model.dataTables.size(), 2u);
    EXPECT_EQ(model.dataTables.front().rva, ctorList);
    EXPECT_EQ(model.dataTables.front().kind, DataTableKind::CtorList);
    std::set<std::uint32_t> lsdas;
    for (const DataTable& t : model.dataTables)
        if (t.kind == DataTableKind::Lsda) lsdas.insert(t.rva);
    // The check runs one way: an input section may hold the tables of several functions, so the
    // model can list more starts than nm names.
    for (const std::uint32_t rva : lsdaSections) EXPECT_EQ(lsdas.count(rva), 1u) << std::hex << rva;
    // The model must not claim an exception table below the first one nm knows of.
    EXPECT_EQ(*lsdas.begin(), *lsdaSections.begin());
    // Each table has to begin where the one before it ends, which rules out gaps, overlaps and a
    // wrong order. The loop starts at 1 because it looks back.
    for (std::size_t k = 1; k < model.dataTables.size(); ++k)
        EXPECT_EQ(model.dataTables[k].rva,
                  model.dataTables[k - 1].rva + model.dataTables[k - 1].size)
            << std::hex << model.dataTables[k].rva;
    const SectionHeader& text = model.sections.front().header;
    // Together with the chain above, this shows that the tables reach the virtual end of .text
    // without leaving a byte out.
    EXPECT_EQ(model.dataTables.back().rva + model.dataTables.back().size,
              text.virtualAddress + text.virtualSize);
    EXPECT_TRUE(model.warnings.empty());
}

}  // namespace
}  // namespace ferlo::image
