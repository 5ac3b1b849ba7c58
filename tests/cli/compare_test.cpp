// ferlo-cli compare, end to end: output, export file, JSON and exit statuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/support/pe_builder.h"
#include "tests/support/run_program.h"

namespace ferlo {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::CliRun;
using test::PeBuilder;
using test::Quoted;
using test::RunCli;

// Runs ferlo-cli compare as a separate program and checks its exit status, standard output,
// standard error and written files. SetUp builds five small PE images in a temporary directory,
// and the tests pair them up by path: two equal ones, one with a changed byte, one with a longer
// section and one of another PE kind. Status 0 stands for no difference, 1 for differences and 2
// for trouble, and the tests keep to that split in text, JSON and file output alike. Expected
// messages are compared to the letter where scripts could depend on them.
class CliCompare : public ::testing::Test {
  protected:
    void SetUp() override {
        // One NOP out of 256 becomes 0xCC at offset 100, so the two sections keep the same size
        // and the pair gets past the size check that stops longer_.
        std::vector<std::uint8_t> changed = Bytes(256, 0x90);
        changed[100] = 0xCC;
        // same_ and plain_ hold identical bytes under two names, so a result of no difference
        // comes from the contents and not from naming one file twice.
        same_ = Write("same.exe", Code(Bytes(256, 0x90)));
        plain_ = Write("plain.exe", Code(Bytes(256, 0x90)));
        changed_ = Write("changed.exe", Code(changed));
        // 0x300 bytes against the 0x100 of plain_, all of them NOPs: the normal mode refuses this
        // pair for its section size, and --hard accepts it.
        longer_ = Write("longer.exe", Code(Bytes(0x300, 0x90)));
        // The section bytes equal those of plain_, which leaves the PE32+ format as the reason for
        // the refusal.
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
    // Returns the full path as text because the expected output, JSON and error messages repeat
    // the path just as it was given on the command line.
    std::string Write(const char* name, const std::vector<std::uint8_t>& image) {
        return test::WriteFile(dir_.Path() / name, image).string();
    }

    test::TempDir dir_;
    std::string same_, plain_, changed_, longer_, wide_;
};

TEST_F(CliCompare, NoDifferenceExitsZero) {
    const CliRun run = RunCli("compare " + Quoted(same_) + " " + Quoted(plain_));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "No difference found.\n");
}

TEST_F(CliCompare, DifferencesPrintTheExportLayoutAndExitOne) {
    const CliRun run = RunCli("compare " + Quoted(plain_) + " " + Quoted(changed_));
    EXPECT_EQ(run.status, 1);
    // The head is both paths on their own lines, an empty line and a rule of 81 dashes. If the
    // output is shorter than that, substr returns what there is and the comparison fails without
    // throwing.
    const std::string head = plain_ + "\n" + changed_ + "\n\n" + std::string(81, '-') + "\n";
    EXPECT_EQ(run.out.substr(0, head.size()), head);
    // Standard output has bare line feeds; the CR LF line ends belong to the file written by -o.
    EXPECT_EQ(run.out.find('\r'), std::string::npos);
    EXPECT_NE(run.out.find("---->\t<----"), std::string::npos);
}

TEST_F(CliCompare, OutputFileIsTheCrLfExportAndStdoutStaysEmpty) {
    const fs::path out = dir_.Path() / "result.txt";
    const std::string pair = Quoted(plain_) + " " + Quoted(changed_);
    const CliRun run = RunCli("compare " + pair + " -o " + Quoted(out));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // A second run without -o supplies the expected text, so the file must match standard output
    // in everything but its line ends.
    EXPECT_EQ(test::ReadText(out), test::WithCrLf(RunCli("compare " + pair).out));
}

TEST_F(CliCompare, JsonCarriesPathsCodeAndPairs) {
    const CliRun run = RunCli("compare --json " + Quoted(plain_) + " " + Quoted(changed_));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("\"file1\": \"" + plain_ + "\""), std::string::npos);
    // The code in the document is not the exit status: differences give code 0 with status 1, and
    // the refusal below gives code 3 with status 2.
    EXPECT_NE(run.out.find("\"code\": 0, \"message\": null"), std::string::npos);
    EXPECT_NE(run.out.find("[\"----"), std::string::npos);
    const CliRun refused = RunCli("compare --json " + Quoted(plain_) + " " + Quoted(wide_));
    EXPECT_EQ(refused.status, 2);
    // A refused pair still yields a document on standard output, with the message in it and an
    // empty pairs array.
    EXPECT_NE(refused.out.find("\"code\": 3, \"message\": \"Different file type.\", \"pairs\": []"),
              std::string::npos);
}

TEST_F(CliCompare, JsonEscapesQuotesBackslashesControlCharactersAndBytesThatAreNoUtf8) {
    // A path is bytes: UTF-8 ("\xC3\xBC") stays, a lone byte beyond ASCII ("\xFF", or a lead
    // byte without its follower) is escaped as \uDCNN so that the document stays valid JSON and no
    // other name reads the same.
    const std::string odd =
        Write("odd \"quoted\" \\ \t \xC3\xBC \xFF \xC3.exe", Code(Bytes(256, 0x90)));
    const CliRun run = RunCli("compare --json " + Quoted(odd) + " " + Quoted(plain_));
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("odd \\\"quoted\\\" \\\\ \\u0009 \xC3\xBC \\uDCFF \\uDCC3.exe\""),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\"message\": \"No difference found.\", \"pairs\": []"),
              std::string::npos);
}

TEST_F(CliCompare, TroubleGoesToStderrWithExitTwo) {
    // Neither path can be opened: missing.exe is not created, and the parent directories of
    // dir.txt do not exist.
    const std::string missing = (dir_.Path() / "missing.exe").string();
    const std::string badOut = (dir_.Path() / "no" / "such" / "dir.txt").string();
    const std::string pair = Quoted(plain_) + " " + Quoted(changed_);
    // Each entry pairs the arguments with the complete text expected on standard error. Refusals
    // of a pair are printed bare, while file and usage errors start with the program name. With
    // both inputs missing, both are reported, even though the path is the same.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"compare " + Quoted(plain_) + " " + Quoted(wide_), "Different file type.\n"},
        {"compare --hard " + Quoted(plain_) + " " + Quoted(wide_), "Different file type.\n"},
        {"compare " + Quoted(plain_) + " " + Quoted(longer_),
         "Different section size,please try Hard mode.\n"},
        {"compare --section 0:1 " + pair, "Different sections number,please try Hard mode.\n"},
        {"compare " + Quoted(plain_) + " " + Quoted(missing),
         "ferlo-cli: " + missing + ": Failed to open File.\n"},
        {"compare " + Quoted(missing) + " " + Quoted(missing),
         "ferlo-cli: " + missing + ": Failed to open File.\nferlo-cli: " + missing +
             ": Failed to open File.\n"},
        {"compare " + pair + " -o " + Quoted(badOut),
         "ferlo-cli: " + badOut + ": cannot write the export file\n"},
        {"compare --section 1 " + pair,
         "ferlo-cli: --section: expected N:M, two section indexes counted from 0, e.g. 2:3\n"
         "Run with --help for more information.\n"},
    };
    for (const auto& [args, message] : cases) {
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_EQ(run.err, message) << args;
        EXPECT_EQ(run.out, "") << args;
    }
}

// A full disk on standard output is trouble: exit 2 and a message, never the status of a
// complete run.
TEST_F(CliCompare, OutputThatCannotBeWrittenExitsTwo) {
    // On Linux, writes to /dev/full fail with "no space left on device"; systems without it skip
    // the test.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const std::string pair = Quoted(plain_) + " " + Quoted(changed_);
    // The same_ and plain_ pair would otherwise exit with 0 and the changed pair with 1, so both
    // complete statuses have to give way to 2. The info and sections commands are held to the same
    // rule.
    for (const std::string& args :
         {"compare " + pair, "compare --json " + pair, "compare --aligned " + pair,
          "compare " + Quoted(same_) + " " + Quoted(plain_), "info --json " + Quoted(changed_),
          "sections " + Quoted(changed_)}) {
        const CliRun run = RunCli(args + " >/dev/full");
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_EQ(run.err, "ferlo-cli: cannot write to standard output\n") << args;
    }
}

// -o and --html replace an existing file whole, through a temporary file that does not stay.
TEST_F(CliCompare, OutputFilesReplaceTheOldOneWhole) {
    const std::string pair = Quoted(plain_) + " " + Quoted(changed_);
    for (const char* option : {"-o", "--html", "--aligned -o", "--aligned --html"}) {
        // A directory of its own for each option lets the entry count below speak for that run
        // alone.
        const test::TempDir outDir;
        const fs::path out = outDir.Path() / "result";
        // The old file is 1 MiB, far more than the result needs. Writing over it without cutting
        // it off would leave the size at 1 MiB and fail the size check.
        test::WriteFile(out, Bytes(1 << 20, 'x'));
        const CliRun run = RunCli("compare " + pair + " " + option + " " + Quoted(out));
        EXPECT_LE(run.status, 1) << option;
        EXPECT_LT(fs::file_size(out), 1u << 20) << option;
        // A default-constructed directory_iterator is the end, so this counts entries: one for the
        // result, two if a temporary file were left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(outDir.Path()), {}), 1) << option;
    }
}

TEST_F(CliCompare, ModesAndSectionChoice) {
    const std::string pair = Quoted(plain_) + " " + Quoted(changed_);
    // The same pair ends with status 2 in the normal mode. Here the 0x200 extra bytes of the
    // longer section do not count as a difference.
    EXPECT_EQ(RunCli("compare --hard " + Quoted(plain_) + " " + Quoted(longer_)).status, 0);
    EXPECT_EQ(RunCli("compare --section 0:0 " + pair).status, 1);
    EXPECT_EQ(RunCli("compare --all " + pair).status, 1);
    // A choice needs both indexes, as in 0:0, and --all cannot be combined with it; both mistakes
    // are trouble, not a comparison result.
    EXPECT_EQ(RunCli("compare --section 0 " + pair).status, 2);
    EXPECT_EQ(RunCli("compare --all --section 0:0 " + pair).status, 2);
}

}  // namespace
}  // namespace ferlo
