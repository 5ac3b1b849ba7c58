// ferlo-cli compare --aligned end to end: exit status, text and -o layout, the JSON
// contract's names, and refusals.

#include <gtest/gtest.h>

#include <sstream>

#include "tests/aligned/tiny_program.h"
#include "tests/cli/cli_run.h"
#include "tests/support/json_value.h"
#include "tests/support/pe_builder.h"
#include "tests/support/run_program.h"

namespace ferlo::aligned {
namespace {

namespace fs = std::filesystem;
using ferlo::test::CliRun;
using ferlo::test::JsonValue;
using ferlo::test::Quoted;

// Two builds that differ in one immediate of the same length, so every address stays the same and
// mix is the one function that changes. Each test gets its own directory and its own pair of
// files.
class AlignedCli : public ::testing::Test {
  protected:
    void SetUp() override {
        test::TinyProgram changed = test::BaseProgram();
        // By position: functions[4] is mix and its first op the push, so the last digit of the
        // constant goes from 6 to 5.
        changed.functions[4].ops[0].value = 0x7F4A7C15;  // mix's constant
        base_ = ferlo::test::WriteFile(dir_.Path() / "a.exe", test::BuildTiny(test::BaseProgram()));
        changed_ = ferlo::test::WriteFile(dir_.Path() / "b.exe", test::BuildTiny(changed));
    }
    static CliRun Run(const std::string& arguments) {
        return ferlo::test::RunCli("compare --aligned " + arguments);
    }
    ferlo::test::TempDir dir_;
    fs::path base_, changed_;
};

TEST_F(AlignedCli, SameBuildsExitZeroAndDifferentOnesOne) {
    // One path given twice, so there is nothing at all to report, and the summary ends in
    // "(same)".
    const CliRun same = Run(Quoted(base_) + " " + Quoted(base_));
    EXPECT_EQ(same.status, 0);
    EXPECT_NE(same.out.find("Summary: 0 functions changed, 0 added, 0 removed, 0 moved (same)"),
              std::string::npos)
        << same.out;
    const CliRun differs = Run(Quoted(base_) + " " + Quoted(changed_));
    EXPECT_EQ(differs.status, 1);
    // The summary, then the table of functions: mix's constant is one of its three lines.
    EXPECT_NE(differs.out.find("Summary: 1 function changed, 0 added, 0 removed, 0 moved\n"
                               "status   lines  similarity  class      File 1    size 1  File 2 "
                               "   size 2  name\n"
                               "changed      1        66 %  constants  00401040      11  00401040 "
                               "     11  mix\n"),
              std::string::npos)
        << differs.out;
    // The hunk's header line, then the two sides: File 1 padded to 50, a TAB, File 2.
    const std::string hunk =
        "changed mix: File 1 00401040-00401045, File 2 00401040-00401045: constant 7F4A7C16h "
        "\xE2\x86\x92 7F4A7C15h\n"
        "00401040 push 7F4A7C16h                           \t00401040 push 7F4A7C15h\n";
    // The range excludes its end: the push takes five bytes, from 00401040 up to 00401045. The
    // escaped bytes are the UTF-8 form of the arrow between the two values.
    EXPECT_NE(differs.out.find(hunk), std::string::npos) << differs.out;
}

// --functions prints the table alone, --sort puts its rows (and the hunks) in another order.
TEST_F(AlignedCli, FunctionsPrintsTheTableInTheOrderAskedFor) {
    test::TinyProgram twice = test::BaseProgram();
    twice.functions[4].ops[0].value = 1;  // mix: a constant
    // Two adds of five bytes bring read_alpha from 6 to 16 bytes, which still fills just its own
    // 16-byte slot. So mix stays at 0x401040 and has no difference but its constant.
    twice.functions[3].ops.insert(twice.functions[3].ops.begin(), 2,
                                  {test::Op::Add, "", 9});  // read_alpha: two lines more
    const fs::path changed = ferlo::test::WriteFile(dir_.Path() / "c.exe", test::BuildTiny(twice));
    // The last word of each row below the heading.
    const auto names = [](const std::string& out) {
        std::istringstream rows(out);
        std::string row, text;
        // Drops the heading, whose last word would otherwise be taken for a function's name.
        std::getline(rows, row);
        while (std::getline(rows, row)) text += row.substr(row.rfind(' ') + 1) + " ";
        return text;
    };
    const CliRun bySize = Run("--functions " + Quoted(base_) + " " + Quoted(changed));
    EXPECT_EQ(bySize.status, 1);
    // rfind with position 0 matches at the very start, so this also shows that no summary line
    // comes before the table.
    EXPECT_EQ(bySize.out.rfind("status ", 0), 0u) << bySize.out;
    // The order without --sort is the reverse of the order by name, so the next run can pass only
    // if the option has an effect.
    EXPECT_EQ(names(bySize.out), "read_alpha mix ");
    const CliRun byName = Run("--functions --sort name " + Quoted(base_) + " " + Quoted(changed));
    EXPECT_EQ(names(byName.out), "mix read_alpha ");
    // The hunks follow the table's order.
    const CliRun text = Run("--sort name " + Quoted(base_) + " " + Quoted(changed));
    // The newline in front ties each match to the start of a line, where a hunk's header has the
    // kind and the name with a single space between them. The table pads its columns instead.
    EXPECT_LT(text.out.find("\nchanged mix:"), text.out.find("\ninserted read_alpha:")) << text.out;
    // "lines" is not a sort key the program accepts, so the command ends with 2 rather than
    // falling back to the default order.
    EXPECT_EQ(Run("--sort lines " + Quoted(base_) + " " + Quoted(changed)).status, 2);
}

TEST_F(AlignedCli, ExportFileHasTheTextWithCrLf) {
    const fs::path out = dir_.Path() / "out.txt";
    const CliRun printed = Run(Quoted(base_) + " " + Quoted(changed_));
    // Writing to a file keeps the exit status of a comparison that found differences. The check is
    // an ASSERT because the file is read next.
    ASSERT_EQ(Run(Quoted(base_) + " " + Quoted(changed_) + " -o " + Quoted(out)).status, 1);
    EXPECT_EQ(ferlo::test::ReadText(out), ferlo::test::WithCrLf(printed.out));
}

TEST_F(AlignedCli, JsonKeepsTheContractNames) {
    // One line of context is enough here: the push is mix's first instruction, so the call after
    // it is the line to look for.
    const CliRun run = Run("--json --context 1 " + Quoted(base_) + " " + Quoted(changed_));
    ASSERT_EQ(run.status, 1);
    const auto doc = ferlo::test::ParseJson(run.out);
    // Stops the test here on output that does not parse, since everything below dereferences the
    // document.
    ASSERT_TRUE(doc) << run.out;
    EXPECT_EQ(doc->Find("method")->text, "aligned");
    for (const char* key :
         {"file1", "file2", "summary", "sections", "headers", "functions", "hunks"})
        EXPECT_NE(doc->Find(key), nullptr) << key;
    const JsonValue& function = doc->Find("functions")->items.at(0);
    EXPECT_EQ(function.Find("name")->text, "mix");
    EXPECT_EQ(function.Find("rawName")->text, "mix");
    EXPECT_EQ(function.Find("source")->text, "export");
    EXPECT_EQ(function.Find("file1")->integer, 0x401040);
    EXPECT_EQ(function.Find("range1")->Find("start")->integer, 0x401040);
    // The end is exclusive: 0x401040 plus mix's 11 bytes is 0x40104B.
    EXPECT_EQ(function.Find("range2")->Find("end")->integer, 0x40104B);
    EXPECT_EQ(function.Find("status")->text, "changed");
    EXPECT_EQ(function.Find("class")->text, "constants");
    EXPECT_EQ(function.Find("linesChanged")->integer, 1);
    // Two thirds, cut to four decimals and not rounded: with this tolerance 0.6667 would fail.
    EXPECT_NEAR(function.Find("similarity")->number, 0.6666, 1e-9);
    const JsonValue& hunk = doc->Find("hunks")->items.at(0);
    EXPECT_EQ(hunk.Find("kind")->text, "changed");
    // An index into the "functions" array above, where mix is entry 0.
    EXPECT_EQ(hunk.Find("functionIndex")->integer, 0);
    ASSERT_EQ(hunk.Find("operands")->items.size(), 1u);
    const JsonValue& operand = hunk.Find("operands")->items[0];
    EXPECT_EQ(operand.Find("what")->text, "constant");
    EXPECT_EQ(operand.Find("from")->text, "7F4A7C16h");
    EXPECT_EQ(operand.Find("to")->text, "7F4A7C15h");
    EXPECT_EQ(hunk.Find("lines1Kinds")->items.at(0).text, "instruction");
    EXPECT_EQ(hunk.Find("context")->Find("after2Kinds")->items.at(0).text, "instruction");
    EXPECT_EQ(hunk.Find("file1")->Find("section")->text, ".text");
    EXPECT_EQ(hunk.Find("file1")->Find("start")->integer, 0x401040);
    EXPECT_EQ(hunk.Find("file1")->Find("end")->integer, 0x401045);
    ASSERT_EQ(hunk.Find("lines1")->items.size(), 1u);
    EXPECT_EQ(hunk.Find("lines2")->items[0].text, "00401040 push 7F4A7C15h");
    // The call's relative operand is shown as the address it reaches: 00401020 is helper_b, at RVA
    // 0x1020.
    EXPECT_EQ(hunk.Find("context")->Find("after1")->items.at(0).text, "00401045 call 00401020h");
    // A section that is not listed gives an empty string, so the comparison below fails with a
    // readable value.
    const auto section = [&](const char* name) -> std::string {
        for (const JsonValue& s : doc->Find("sections")->items)
            if (s.Find("name")->text == name) return s.Find("status")->text;
        return "";
    };
    EXPECT_EQ(section(".text"), "differs");
    EXPECT_EQ(section(".data"), "same");
}

// A renamed export: its line in the text (exit 1, no function changed), and in --json a
// "tables" entry, "tablesChanged", and how each section was compared.
TEST_F(AlignedCli, TableChangesAreLinesAndJsonEntries) {
    test::TinyProgram renamed = test::BaseProgram();
    // functions[1] is helper_a. Its code and its address stay as they were, so the export's name
    // is all that differs between the two builds.
    renamed.functions[1].exportName = "helper_x";
    const fs::path file = ferlo::test::WriteFile(dir_.Path() / "c.exe", test::BuildTiny(renamed));
    const CliRun text = Run(Quoted(base_) + " " + Quoted(file));
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.out.find("\n.edata: exports differ\nexport renamed: helper_a \xE2\x86\x92 "
                            "helper_x\n"),
              std::string::npos)
        << text.out;
    const CliRun run = Run("--json " + Quoted(base_) + " " + Quoted(file));
    const auto doc = ferlo::test::ParseJson(run.out);
    ASSERT_TRUE(doc) << run.out;
    // A rename counts as one change, not as one export removed and another added.
    EXPECT_EQ(doc->Find("summary")->Find("tablesChanged")->integer, 1);
    ASSERT_EQ(doc->Find("tables")->items.size(), 1u);
    const JsonValue& change = doc->Find("tables")->items[0];
    EXPECT_EQ(change.Find("table")->text, "exports");
    EXPECT_EQ(change.Find("kind")->text, "changed");
    EXPECT_EQ(change.Find("file1")->text, "helper_a");
    EXPECT_EQ(change.Find("file2")->text, "helper_x");
    EXPECT_EQ(doc->Find("notCompared")->items.size(), 0u);
    // .text is compared as code and .edata as exports. What is left, here .data, is compared byte
    // by byte.
    for (const JsonValue& s : doc->Find("sections")->items)
        EXPECT_EQ(s.Find("comparedBy")->text, s.Find("name")->text == ".text"    ? "code"
                                              : s.Find("name")->text == ".edata" ? "exports"
                                                                                 : "bytes");
}

TEST_F(AlignedCli, WhatCannotBeComparedExitsTwoWithAMessage) {
    // A file that can be read but is no PE image. The path that does not exist, further down, ends
    // with the same status but a message of its own.
    const fs::path text = ferlo::test::WriteFile(dir_.Path() / "notes.txt", {'h', 'i', '\n'});
    const CliRun notImage = Run(Quoted(base_) + " " + Quoted(text));
    EXPECT_EQ(notImage.status, 2);
    EXPECT_NE(notImage.err.find("PE32 and PE32+ images only"), std::string::npos) << notImage.err;
    const CliRun missing = Run(Quoted(base_) + " " + Quoted(dir_.Path() / "none.exe"));
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("Failed to open File."), std::string::npos) << missing.err;
    // Run() already passes --aligned, so this asks for two methods at once. It is refused although
    // the file is compared with itself, which would otherwise give 0.
    EXPECT_EQ(Run("--hard " + Quoted(base_) + " " + Quoted(base_)).status, 2);
}

}  // namespace
}  // namespace ferlo::aligned
