// ferlo-cli sections, end to end: the real program on mingw-built and on damaged images.

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/loaded_file.h"
#include "engine/foundation/pe_image.h"
#include "tests/cli/cli_run.h"
#include "tests/support/pe_builder.h"
#include "tests/support/run_program.h"

namespace ferlo {
namespace {

namespace fs = std::filesystem;

using test::CliRun;
using test::Quoted;
using test::RunCli;

// Section rows of the text output: name, then the five "%08X" values.
std::vector<std::vector<std::string>> TextRows(const std::string& out) {
    // Five values of exactly eight digits tell a section row from the other lines. The name may be
    // empty but may not hold a blank. The pattern is static, so it is compiled once.
    static const std::regex row(
        R"(^(\S*) +([0-9A-F]{8}) +([0-9A-F]{8}) +([0-9A-F]{8}) +([0-9A-F]{8}) +([0-9A-F]{8})$)");
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        // Lines that do not match are passed over, so a badly formed row shows up as a missing one
        // in the callers' comparisons.
        if (std::regex_match(line, m, row)) rows.push_back({m[1], m[2], m[3], m[4], m[5], m[6]});
    }
    return rows;
}

std::vector<std::vector<std::string>> JsonRows(const std::string& out) {
    // The raw strings need the delimiter `re` because the pattern itself contains a bracket
    // followed by a quote. The keys must come in exactly this order, and a name with an escaped
    // quote would not match.
    static const std::regex row(
        R"re(\{"name": "([^"]*)", "virtualAddress": "([0-9A-F]{8})", )re"
        R"re("virtualSize": "([0-9A-F]{8})", "pointerToRawData": "([0-9A-F]{8})", )re"
        R"re("sizeOfRawData": "([0-9A-F]{8})", "characteristics": "([0-9A-F]{8})"\})re");
    std::vector<std::vector<std::string>> rows;
    // Searches the whole text instead of single lines, so the result does not depend on how the
    // JSON is broken into lines.
    for (auto it = std::sregex_iterator(out.begin(), out.end(), row); it != std::sregex_iterator();
         ++it) {
        rows.push_back({(*it)[1], (*it)[2], (*it)[3], (*it)[4], (*it)[5], (*it)[6]});
    }
    return rows;
}

std::string Hex8(std::uint32_t value) {
    // Eight digits and the terminating null.
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// The rows the engine's accessor gives for `path`.
std::vector<std::vector<std::string>> EngineRows(const fs::path& path) {
    const auto file = LoadFile(path);
    std::vector<std::vector<std::string>> rows;
    for (std::uint32_t i = 0; i < UsableSectionCount(*file); ++i) {
        const SectionHeader h = *ReadSectionHeader(*file, i);
        // The order of these fields must be that of the columns in TextRows and JsonRows, because
        // the rows are compared as plain lists of strings.
        rows.push_back({SectionName(h), Hex8(h.virtualAddress), Hex8(h.virtualSize),
                        Hex8(h.pointerToRawData), Hex8(h.sizeOfRawData), Hex8(h.characteristics)});
    }
    return rows;
}

TEST(CliSections, RealMingwImages) {
    if (!FERLO_HAVE_EXAMPLES) GTEST_SKIP() << "examples not built (no mingw-w64)";
    const std::pair<const char*, const char*> samples[] = {{"sample32_a.exe", "PE32"},
                                                           {"sample64_a.exe", "PE32+"}};
    for (const auto& [name, kind] : samples) {
        const fs::path path = fs::path(FERLO_EXAMPLES_DIR) / name;
        const CliRun text = RunCli("sections " + Quoted(path));
        ASSERT_EQ(text.status, 0) << name;
        // Searching backwards from position 0 can only match at the very start, so the kind must
        // be the first line. The newline keeps "PE32" from matching "PE32+".
        EXPECT_EQ(text.out.rfind(std::string("Kind: ") + kind + "\n", 0), 0u) << text.out;
        const auto rows = TextRows(text.out);
        // Stops the test before rows[0] is read from an empty list, and keeps two empty lists from
        // counting as agreement.
        ASSERT_GE(rows.size(), 5u) << text.out;
        EXPECT_EQ(rows, EngineRows(path)) << name;
        EXPECT_EQ(rows[0][0], ".text");
        EXPECT_EQ(rows[0][1], "00001000");

        const CliRun json = RunCli("sections --json " + Quoted(path));
        ASSERT_EQ(json.status, 0) << name;
        EXPECT_NE(json.out.find(std::string("\"kind\": \"") + kind + "\""), std::string::npos);
        // The text rows were checked against the engine above, so this ties all three sources
        // together.
        EXPECT_EQ(JsonRows(json.out), rows) << json.out;
    }
}

class CliSectionsDamaged : public ::testing::Test {
  protected:
    fs::path Write(const char* name, const std::vector<std::uint8_t>& bytes) {
        return test::WriteFile(dir.Path() / name, bytes);
    }
    // Takes the builder by value and returns it, so a caller can pass a temporary and go on
    // chaining calls on the result.
    static test::PeBuilder ThreeSections(test::PeBuilder builder) {
        for (const char* name : {".text", ".data", ".rsrc"}) {
            builder.AddSection({.name = name, .bytes = test::Bytes(0x100, 0x90)});
        }
        return builder;
    }
    test::TempDir dir;
};

TEST_F(CliSectionsDamaged, PrintsOnlyTheHeadersInsideTheFile) {
    struct Case {
        const char* what;
        test::PeBuilder builder;
        std::size_t rows;
        // Not owned: the string built for the third case must outlive the table of cases.
        const char* countLine;
    };
    test::PeBuilder truncated = ThreeSections(test::PeBuilder::Pe32().Lfanew(0x200));
    // Keeps two whole headers of 40 bytes and half of the third, 100 bytes of the table in all, so
    // two rows are expected.
    truncated.TruncateTo(truncated.SectionTableOffset() + 2 * 40 + 20);
    test::PeBuilder noTable = ThreeSections(test::PeBuilder::Pe32Plus().Lfanew(0x200));
    // One byte short of a single header, so no row may be printed.
    noTable.TruncateTo(noTable.SectionTableOffset() + 39);
    // 65535 claimed headers in a file whose table is followed by 0x300 bytes of raw data.
    test::PeBuilder claiming =
        ThreeSections(test::PeBuilder::Pe32Plus()).DeclaredSectionCount(65535);
    // Counts the whole headers that fit between the start of the table and the end of the file;
    // the division drops a partial one. The raw data is read as headers too: its 0x300 bytes alone
    // have room for 19.
    const std::size_t fit = (claiming.Build().size() - claiming.SectionTableOffset()) / 40;
    const std::string claimingLine = "Sections: " + std::to_string(fit) + " of 65535 declared";
    const Case cases[] = {
        {"truncated in header 2", truncated, 2, "Sections: 2 of 3 declared"},
        {"table cut before header 0", noTable, 0, "Sections: 0 of 3 declared"},
        {"65535 sections claimed", claiming, fit, claimingLine.c_str()},
    };
    for (const Case& c : cases) {
        const fs::path path = Write("damaged.exe", c.builder.Build());
        const CliRun text = RunCli("sections " + Quoted(path));
        // A damaged table is no error: the run succeeds and the count line tells how many headers
        // were usable.
        ASSERT_EQ(text.status, 0) << c.what;
        EXPECT_NE(text.out.find(c.countLine), std::string::npos) << c.what << "\n" << text.out;
        EXPECT_EQ(TextRows(text.out).size(), c.rows) << c.what;
        const CliRun json = RunCli("sections --json " + Quoted(path));
        ASSERT_EQ(json.status, 0) << c.what;
        EXPECT_EQ(JsonRows(json.out).size(), c.rows) << c.what;
    }
}

TEST_F(CliSectionsDamaged, EscapesRawSectionNames) {
    // Five bytes: a letter, a quote, a backslash, a control byte and a byte that is not valid
    // UTF-8.
    const std::string name = std::string("a\"\\\x01\xFF", 5);
    const fs::path path = Write(
        "names.exe", test::PeBuilder::Pe32().AddSection({.name = name, .bytes = {1}}).Build());
    // In text the quote stays as it is, while the backslash is doubled so that it cannot be
    // confused with the start of an \x escape.
    EXPECT_NE(RunCli("sections " + Quoted(path)).out.find("a\"\\\\\\x01\\xFF  "),
              std::string::npos);
    // JSON has no escape for a raw byte, so 0xFF is written as 0xDC00 + 0xFF, a lone surrogate
    // that still tells which byte it was.
    EXPECT_NE(RunCli("sections --json " + Quoted(path)).out.find(R"("name": "a\"\\\u0001\uDCFF")"),
              std::string::npos);
}

TEST_F(CliSectionsDamaged, NonPeFilesShowTheirKindOnly) {
    const CliRun text = RunCli("sections " + Quoted(Write("notes.txt", {'h', 'i'})));
    EXPECT_EQ(text.status, 0);
    // The whole output is compared, so a count line or a table heading would fail here.
    EXPECT_EQ(text.out, "Kind: Text\n");
    const CliRun json =
        RunCli("sections --json " + Quoted(Write("pic.png", {0x89, 'P', 'N', 'G'})));
    EXPECT_EQ(json.status, 0);
    EXPECT_NE(json.out.find("\"kind\": \"PNG\""), std::string::npos) << json.out;
    // The key stays, with an empty list, so a reader of the JSON need not treat other kinds of
    // file specially.
    EXPECT_NE(json.out.find("\"sections\": []"), std::string::npos) << json.out;
}

TEST_F(CliSectionsDamaged, UnreadableInputExitsWith2AndSaysWhy) {
    // A missing file and an empty one end alike: status 2, the reason on standard error and
    // nothing on standard output.
    for (const fs::path& path : {dir.Path() / "missing.exe", Write("empty.exe", {})}) {
        const CliRun run = RunCli("sections " + Quoted(path));
        EXPECT_EQ(run.status, 2) << path;
        EXPECT_EQ(run.out, "") << path;
        EXPECT_NE(run.err.find("cannot read"), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace ferlo
