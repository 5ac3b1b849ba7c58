// ferlo-cli compare, end to end: output, export file, JSON and exit statuses.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/report/report.h"
#include "tests/support/pe_builder.h"
#include "tests/support/run_program.h"

namespace ferlo {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Outcome;
using test::PeBuilder;
using test::RunCommand;

// Runs ferlo-cli with `args` (already shell-quoted), capturing stdout or stderr.
Outcome RunCli(const std::string& args, bool stderrOnly = false) {
    return RunCommand(std::string("'") + FERLO_CLI_PATH + "' " + args +
                      (stderrOnly ? " 2>&1 >/dev/null" : " 2>/dev/null"));
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CliCompare : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<std::uint8_t> changed = Bytes(256, 0x90);
        changed[100] = 0xCC;
        same_ = Write("same.exe", Code(Bytes(256, 0x90)));
        plain_ = Write("plain.exe", Code(Bytes(256, 0x90)));
        changed_ = Write("changed.exe", Code(changed));
        longer_ = Write("longer.exe", Code(Bytes(0x300, 0x90)));
        wide_ =
            Write("wide.exe", PeBuilder::Pe32Plus()
                                  .AddSection({.virtualAddress = 0x1000, .bytes = Bytes(256, 0x90)})
                                  .Build());
    }

    static std::vector<std::uint8_t> Code(std::vector<std::uint8_t> bytes) {
        return PeBuilder::Pe32()
            .AddSection({.virtualAddress = 0x1000, .bytes = std::move(bytes)})
            .Build();
    }
    std::string Write(const char* name, const std::vector<std::uint8_t>& image) {
        return test::WriteFile(dir_.Path() / name, image).string();
    }

    test::TempDir dir_;
    std::string same_, plain_, changed_, longer_, wide_;
};

TEST_F(CliCompare, NoDifferenceExitsZero) {
    const Outcome outcome = RunCli("compare '" + same_ + "' '" + plain_ + "'");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, "No difference found.\n");
}

TEST_F(CliCompare, DifferencesPrintTheExportLayoutAndExitOne) {
    const Outcome outcome = RunCli("compare '" + plain_ + "' '" + changed_ + "'");
    EXPECT_EQ(outcome.status, 1);
    const std::string head = plain_ + "\n" + changed_ + "\n\n" + std::string(81, '-') + "\n";
    EXPECT_EQ(outcome.out.substr(0, head.size()), head);
    EXPECT_EQ(outcome.out.find('\r'), std::string::npos);
    EXPECT_NE(outcome.out.find("---->\t<----"), std::string::npos);
}

TEST_F(CliCompare, OutputFileIsTheCrLfExportAndStdoutStaysEmpty) {
    const fs::path out = dir_.Path() / "result.txt";
    const Outcome outcome =
        RunCli("compare '" + plain_ + "' '" + changed_ + "' -o '" + out.string() + "'");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    const std::string printed = RunCli("compare '" + plain_ + "' '" + changed_ + "'").out;
    std::string crlf;
    for (const char c : printed) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    EXPECT_EQ(ReadAll(out), crlf);
}

TEST_F(CliCompare, JsonCarriesPathsCodeAndPairs) {
    const Outcome outcome = RunCli("compare --json '" + plain_ + "' '" + changed_ + "'");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.out.find("\"file1\": \"" + plain_ + "\""), std::string::npos);
    EXPECT_NE(outcome.out.find("\"code\": 0, \"message\": null"), std::string::npos);
    EXPECT_NE(outcome.out.find("[\"----"), std::string::npos);
    const Outcome refused = RunCli("compare --json '" + plain_ + "' '" + wide_ + "'");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.out.find("\"code\": 3, \"message\": \"Different file type.\", \"pairs\": []"),
              std::string::npos);
}

TEST_F(CliCompare, JsonEscapesQuotesBackslashesControlCharactersAndBytesThatAreNoUtf8) {
    // A path is bytes: UTF-8 ("\xC3\xBC") stays, a lone byte beyond ASCII ("\xFF", or a lead
    // byte without its follower) is escaped so that the document stays valid JSON.
    const std::string odd =
        Write("odd \"quoted\" \\ \t \xC3\xBC \xFF \xC3.exe", Code(Bytes(256, 0x90)));
    const Outcome outcome = RunCli("compare --json '" + odd + "' '" + plain_ + "'");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find("odd \\\"quoted\\\" \\\\ \\u0009 \xC3\xBC \\u00FF \\u00C3.exe\""),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("\"message\": \"No difference found.\", \"pairs\": []"),
              std::string::npos);
}

TEST_F(CliCompare, TroubleGoesToStderrWithExitTwo) {
    const std::string missing = (dir_.Path() / "missing.exe").string();
    const std::string badOut = (dir_.Path() / "no" / "such" / "dir.txt").string();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"compare '" + plain_ + "' '" + wide_ + "'", "Different file type.\n"},
        {"compare --hard '" + plain_ + "' '" + wide_ + "'", "Different file type.\n"},
        {"compare '" + plain_ + "' '" + longer_ + "'",
         "Different section size,please try Hard mode.\n"},
        {"compare --section 0:1 '" + plain_ + "' '" + changed_ + "'",
         "Different sections number,please try Hard mode.\n"},
        {"compare '" + plain_ + "' '" + missing + "'",
         "ferlo-cli: " + missing + ": Failed to open File.\n"},
        {"compare '" + missing + "' '" + missing + "'",
         "ferlo-cli: " + missing + ": Failed to open File.\nferlo-cli: " + missing +
             ": Failed to open File.\n"},
        {"compare '" + plain_ + "' '" + changed_ + "' -o '" + badOut + "'",
         "ferlo-cli: " + badOut + ": cannot write the export file\n"},
        {"compare --section 1 '" + plain_ + "' '" + changed_ + "'",
         "ferlo-cli: --section: expected N:M, two section indexes counted from 0, e.g. 2:3\n"
         "Run with --help for more information.\n"},
    };
    for (const auto& [args, message] : cases) {
        const Outcome outcome = RunCli(args, true);
        EXPECT_EQ(outcome.status, 2) << args;
        EXPECT_EQ(outcome.out, message) << args;
    }
}

TEST_F(CliCompare, ModesAndSectionChoice) {
    EXPECT_EQ(RunCli("compare --hard '" + plain_ + "' '" + longer_ + "'").status, 0);
    EXPECT_EQ(RunCli("compare --section 0:0 '" + plain_ + "' '" + changed_ + "'").status, 1);
    EXPECT_EQ(RunCli("compare --all '" + plain_ + "' '" + changed_ + "'").status, 1);
    EXPECT_EQ(RunCli("compare --section 0 '" + plain_ + "' '" + changed_ + "'").status, 2);
    EXPECT_EQ(RunCli("compare --all --section 0:0 '" + plain_ + "' '" + changed_ + "'").status, 2);
}

}  // namespace
}  // namespace ferlo
