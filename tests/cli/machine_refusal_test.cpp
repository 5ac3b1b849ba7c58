// Images of a processor the decoders do not read are refused in every mode, naming the
// machine, instead of being listed as x86 code.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/support/pe_builder.h"
#include "tests/support/run_program.h"

namespace ferlo {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::PeBuilder;
using test::Quoted;
using test::RunCli;

// Two builds of one image for `machine` whose code differs in its second half.
std::vector<std::uint8_t> Image(std::uint16_t machine, bool plus, std::uint8_t second) {
    // Fills all 64 bytes with 0x90, then sets bytes 32 to 63 to `second`. Passing 0x90 leaves the
    // code uniform, so it pairs with a 0x40 build that differs in exactly 32 bytes.
    std::vector<std::uint8_t> code = Bytes(64, 0x90);
    for (std::size_t i = 32; i < code.size(); ++i) code[i] = second;
    return (plus ? PeBuilder::Pe32Plus() : PeBuilder::Pe32())
        .Machine(machine)
        .AddSection({.name = ".text", .bytes = code})
        .Build();
}

// One machine and the texts expected for it. `plus` picks the PE32+ or PE32 form of the image.
struct Refused {
    std::uint16_t machine;
    bool plus;
    const char* label;  // as the message names it
    // The strings end in a newline, so the match fails if anything follows the closing bracket.
    const char* info;   // info's machine line
};

// Machines no decoder reads.
constexpr Refused kRefused[] = {
    {0x01C4, false, "ARMNT (01C4h)", "Machine: 01C4h (ARMNT; its code is not decoded)\n"},
    {0x0200, true, "IA64 (0200h)", "Machine: 0200h (IA64; its code is not decoded)\n"},
    {0x5064, true, "RISCV64 (5064h)", "Machine: 5064h (RISCV64; its code is not decoded)\n"},
    {0x1234, false, "unknown machine (1234h)",
     "Machine: 1234h (unknown; its code is not decoded)\n"},
};

// Writes two differing builds for each machine, with the same file name in two folders, so one
// pair serves both the file runs and the folder run.
class MachineRefusal : public ::testing::TestWithParam<Refused> {
  protected:
    void SetUp() override {
        fs::create_directories(dir1_);
        fs::create_directories(dir2_);
        const Refused& c = GetParam();
        file1_ = test::WriteFile(dir1_ / "a.exe", Image(c.machine, c.plus, 0x90));
        file2_ = test::WriteFile(dir2_ / "a.exe", Image(c.machine, c.plus, 0x40));
    }
    // The expected text stops at "this mode decodes", so the rest of the sentence may vary by mode
    // without failing the match.
    std::string Message(const char* file) const {
        return std::string(file) + " is an image for " + GetParam().label + ": this mode decodes";
    }

    // Must stay the first member: members are initialised in order of declaration, and the two
    // folder paths below call temp_.Path().
    test::TempDir temp_;
    fs::path dir1_ = temp_.Path() / "one";
    fs::path dir2_ = temp_.Path() / "two";
    fs::path file1_, file2_;
};

TEST_P(MachineRefusal, EveryModeNamesTheMachine) {
    const std::string pair = Quoted(file1_) + " " + Quoted(file2_);
    // Each option starts with a blank because it is appended directly to the quoted pair; the
    // empty string runs the default mode.
    for (const char* mode : {"", " --hard", " --aligned", " --json"}) {
        const test::CliRun run = RunCli("compare " + pair + mode);
        EXPECT_EQ(run.status, 2) << mode;
        EXPECT_NE(run.err.find(Message("File 1")), std::string::npos) << mode << run.err;
        EXPECT_EQ(run.out.find("00001"), std::string::npos) << mode << run.out;
    }
    // For folders the refusal is looked for in standard output, not in standard error as for a
    // pair of files.
    const test::CliRun folders = RunCli("compare " + Quoted(dir1_) + " " + Quoted(dir2_));
    EXPECT_NE(folders.out.find(Message("File 1")), std::string::npos) << folders.out;

    // Naming a decoder with --arch does not override the machine in the header. The empty output
    // shows that nothing was listed before the refusal.
    const test::CliRun disasm = RunCli("disasm --arch 64 --file " + Quoted(file1_));
    EXPECT_EQ(disasm.status, 2);
    EXPECT_NE(disasm.err.find(GetParam().label), std::string::npos) << disasm.err;
    EXPECT_EQ(disasm.out, "");

    // info still succeeds on these images, with status 0, and says in its machine line that the
    // code is not decoded.
    const test::CliRun info = RunCli("info " + Quoted(file1_));
    EXPECT_EQ(info.status, 0);
    EXPECT_NE(info.out.find(GetParam().info), std::string::npos) << info.out;
}

INSTANTIATE_TEST_SUITE_P(Machines, MachineRefusal, ::testing::ValuesIn(kRefused));

// Only File 2 of another machine: its label is named; x86 files of either kind pass.
TEST(MachineRefusalSides, TheRefusedFileIsNamed) {
    test::TempDir temp;
    const fs::path x86 = test::WriteFile(temp.Path() / "x.exe", Image(0x014C, false, 0x90));
    const fs::path arm = test::WriteFile(temp.Path() / "t.exe", Image(0x01C4, false, 0x40));
    const test::CliRun run = RunCli("compare " + Quoted(x86) + " " + Quoted(arm));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("File 2 is an image for ARMNT (01C4h)"), std::string::npos) << run.err;

    // Status 1 shows that the pair was compared and found different, where a refusal would give 2.
    const fs::path x86b = test::WriteFile(temp.Path() / "y.exe", Image(0x014C, false, 0x40));
    EXPECT_EQ(RunCli("compare " + Quoted(x86) + " " + Quoted(x86b)).status, 1);
    // Machine 0 is compared like x86, unlike 0x1234 in the table above, which is refused as
    // unknown.
    const fs::path zero = test::WriteFile(temp.Path() / "z.exe", Image(0x0000, false, 0x40));
    EXPECT_EQ(RunCli("compare " + Quoted(x86) + " " + Quoted(zero)).status, 1);
}

// ARM64: listed as A64 by every mode; disasm with an x86 decoder refuses it.
TEST(MachineRefusalArm64, ListedWhereA64IsDecoded) {
    test::TempDir temp;
    fs::create_directories(temp.Path() / "one");
    fs::create_directories(temp.Path() / "two");
    const fs::path one = test::WriteFile(temp.Path() / "one" / "a.exe", Image(0xAA64, true, 0x90));
    const fs::path two = test::WriteFile(temp.Path() / "two" / "a.exe", Image(0xAA64, true, 0x40));
    const std::string pair = Quoted(one) + " " + Quoted(two);
    for (const char* mode : {"", " --hard", " --json", " --aligned"})
        EXPECT_EQ(RunCli("compare " + pair + mode).status, 1) << mode;
    const test::CliRun disasm = RunCli("disasm --arch 64 --file " + Quoted(one));
    EXPECT_EQ(disasm.status, 2);
    EXPECT_NE(disasm.err.find("ARM64 (AA64h)"), std::string::npos) << disasm.err;
    // The same file that --arch 64 refused is accepted once the decoder fits its machine.
    EXPECT_EQ(RunCli("disasm --arch arm64 --file " + Quoted(one)).status, 0);
}

}  // namespace
}  // namespace ferlo
