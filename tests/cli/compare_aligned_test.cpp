// ferlo-cli compare --aligned end to end: exit status, text and -o layout, the JSON
// contract's names, and refusals.

#include <gtest/gtest.h>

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

class AlignedCli : public ::testing::Test {
  protected:
    void SetUp() override {
        test::TinyProgram changed = test::BaseProgram();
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
    const CliRun same = Run(Quoted(base_) + " " + Quoted(base_));
    EXPECT_EQ(same.status, 0);
    EXPECT_NE(same.out.find("Summary: 0 functions changed, 0 added, 0 removed, 0 moved (same)"),
              std::string::npos)
        << same.out;
    const CliRun differs = Run(Quoted(base_) + " " + Quoted(changed_));
    EXPECT_EQ(differs.status, 1);
    // The hunk's header line, then the two sides: File 1 padded to 50, a TAB, File 2.
    const std::string hunk =
        "changed mix: File 1 00401040-00401045, File 2 00401040-00401045: constant 7F4A7C16h "
        "\xE2\x86\x92 7F4A7C15h\n"
        "00401040 push 7F4A7C16h                           \t00401040 push 7F4A7C15h\n";
    EXPECT_NE(differs.out.find(hunk), std::string::npos) << differs.out;
}

TEST_F(AlignedCli, ExportFileHasTheTextWithCrLf) {
    const fs::path out = dir_.Path() / "out.txt";
    const CliRun printed = Run(Quoted(base_) + " " + Quoted(changed_));
    ASSERT_EQ(Run(Quoted(base_) + " " + Quoted(changed_) + " -o " + Quoted(out)).status, 1);
    EXPECT_EQ(ferlo::test::ReadText(out), ferlo::test::WithCrLf(printed.out));
}

TEST_F(AlignedCli, JsonKeepsTheContractNames) {
    const CliRun run = Run("--json --context 1 " + Quoted(base_) + " " + Quoted(changed_));
    ASSERT_EQ(run.status, 1);
    const auto doc = ferlo::test::ParseJson(run.out);
    ASSERT_TRUE(doc) << run.out;
    EXPECT_EQ(doc->Find("method")->text, "aligned");
    for (const char* key :
         {"file1", "file2", "summary", "sections", "headers", "functions", "hunks"})
        EXPECT_NE(doc->Find(key), nullptr) << key;
    const JsonValue& function = doc->Find("functions")->items.at(0);
    EXPECT_EQ(function.Find("name")->text, "mix");
    EXPECT_EQ(function.Find("file1")->integer, 0x401040);
    EXPECT_EQ(function.Find("status")->text, "changed");
    const JsonValue& hunk = doc->Find("hunks")->items.at(0);
    EXPECT_EQ(hunk.Find("kind")->text, "changed");
    EXPECT_EQ(hunk.Find("file1")->Find("section")->text, ".text");
    EXPECT_EQ(hunk.Find("file1")->Find("start")->integer, 0x401040);
    EXPECT_EQ(hunk.Find("file1")->Find("end")->integer, 0x401045);
    ASSERT_EQ(hunk.Find("lines1")->items.size(), 1u);
    EXPECT_EQ(hunk.Find("lines2")->items[0].text, "00401040 push 7F4A7C15h");
    EXPECT_EQ(hunk.Find("context")->Find("after1")->items.at(0).text, "00401045 call 00401020h");
    const auto section = [&](const char* name) -> std::string {
        for (const JsonValue& s : doc->Find("sections")->items)
            if (s.Find("name")->text == name) return s.Find("status")->text;
        return "";
    };
    EXPECT_EQ(section(".text"), "differs");
    EXPECT_EQ(section(".data"), "same");
}

TEST_F(AlignedCli, WhatCannotBeComparedExitsTwoWithAMessage) {
    const fs::path text = ferlo::test::WriteFile(dir_.Path() / "notes.txt", {'h', 'i', '\n'});
    const CliRun notImage = Run(Quoted(base_) + " " + Quoted(text));
    EXPECT_EQ(notImage.status, 2);
    EXPECT_NE(notImage.err.find("PE32 and PE32+ images only"), std::string::npos) << notImage.err;
    const CliRun missing = Run(Quoted(base_) + " " + Quoted(dir_.Path() / "none.exe"));
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("Failed to open File."), std::string::npos) << missing.err;
    EXPECT_EQ(Run("--hard " + Quoted(base_) + " " + Quoted(base_)).status, 2);
}

}  // namespace
}  // namespace ferlo::aligned
