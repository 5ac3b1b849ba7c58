// End-to-end tests of `ferlo-cli disasm`: the program's output must be exactly what the
// decoder library gives for the same bytes (the extended instruction set, or with --normal the
// base set), stepped as the comparison's listing steps.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/decoder/decoder.h"
#include "tests/cli/cli_run.h"
#include "tests/support/pe_builder.h"
#include "tests/support/run_program.h"

namespace ferlo {
namespace {

using test::CliRun;
using test::Quoted;

// Runs ferlo-cli disasm on bytes from the command line, a file or standard input, and compares the
// printed lines with what DecodeInstruction gives for the same bytes in this process.
// ExpectedListing rebuilds the listing form, while the --each test builds its lines itself because
// there each input line stands alone. Since the expected text comes from the decoder, these tests
// check how the command feeds and prints it, not whether the decoding is right. The last test
// covers input that must end with status 2.
CliRun RunDisasm(const std::string& arguments, const std::string& input = "") {
    return test::RunCli("disasm " + arguments, input);
}

// The listing the comparison would show, from the library directly.
std::string ExpectedListing(const std::vector<std::uint8_t>& bytes, std::uint64_t address,
                            std::uint32_t architecture,
                            InstructionSet set = InstructionSet::Extended) {
    std::string listing;
    // One record serves the whole listing; the pointer, address and limit are set anew for each
    // step, while architecture and instruction set stay. Architecture 0 is what the tests pair
    // with --arch 32.
    DecoderRecord record{};
    record.architecture = architecture;
    record.instructionSet = set;
    for (std::size_t at = 0; at < bytes.size();) {
        record.instructionPointer = bytes.data() + at;
        record.virtualAddress = address + at;
        // The limit shrinks to the bytes that are left, which keeps the decoder inside the buffer.
        // In kCode the call opcode E8 sits at offset 20 of 23, so it gets 3 bytes where it needs
        // 5.
        record.readLimit = static_cast<std::uint32_t>(bytes.size() - at);
        const std::int32_t result = DecodeInstruction(record);
        char line[128];
        // Eight digits are a minimum, not a limit: 0x140001000 prints as nine.
        std::snprintf(line, sizeof line, "%08" PRIX64 " %s\n", address + at,
                      result > 0 ? record.instructionText : "???");
        listing += line;
        // A result of zero or below still moves on by one byte; without that the loop would stay
        // on the same byte for good.
        at += result > 0 ? static_cast<std::size_t>(result) : 1;
    }
    return listing;
}

// tzcnt (bsf in the base set) and sha1nexte (no instruction there); ends inside a call, so the
// last bytes are cut off.
const std::vector<std::uint8_t> kCode = {0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x10, 0x8B, 0x45,
                                         0xFC, 0xF3, 0x0F, 0xBC, 0xC0, 0x0F, 0x38, 0xC8,
                                         0xC1, 0x0F, 0x04, 0xC3, 0xE8, 0x00, 0x10};
// The same 23 bytes as kCode, with mixed spacing and letter case to exercise the parser. The inner
// quotes keep it one shell argument. A change to one of the two has to be made in the other.
const std::string kCodeHex = "\"55 8B EC 83 EC 10 8B45FC F30FBCC0 0F 38 C8 C1 0f 04 C3 E8 00 10\"";

TEST(DisasmCli, HexListingIsTheDecodersListing) {
    constexpr InstructionSet kExtended = InstructionSet::Extended;
    // Without --address, the listing starts at 0x00401000 for 32 bits and at 0x1000 for 64. The
    // address is read as hexadecimal with or without 0x. From 7FFFFFF8 the 23 bytes run past
    // 0x80000000, where a signed 32-bit address would turn negative. --normal is tried both before
    // and after --hex.
    const struct {
        std::string arguments;
        std::uint64_t address;
        std::uint32_t architecture;
        InstructionSet set;
    } cases[] = {
        {"--arch 32 --hex " + kCodeHex, 0x00401000, 0, kExtended},
        {"--arch 64 --hex " + kCodeHex, 0x1000, 64, kExtended},
        {"--arch 32 --address 7FFFFFF8 --hex " + kCodeHex, 0x7FFFFFF8, 0, kExtended},
        {"--arch 64 --address 0x140001000 --hex " + kCodeHex, 0x140001000, 64, kExtended},
        {"--arch 32 --normal --hex " + kCodeHex, 0x00401000, 0, InstructionSet::Base},
        {"--arch 64 --hex " + kCodeHex + " --normal", 0x1000, 64, InstructionSet::Base},
    };
    for (const auto& c : cases) {
        const CliRun run = RunDisasm(c.arguments);
        EXPECT_EQ(run.status, 0) << c.arguments << "\n" << run.err;
        EXPECT_EQ(run.out, ExpectedListing(kCode, c.address, c.architecture, c.set)) << c.arguments;
        EXPECT_EQ(run.err, "") << c.arguments;
    }
    // The two sets read the same bytes differently.
    EXPECT_NE(ExpectedListing(kCode, 0x1000, 64, kExtended),
              ExpectedListing(kCode, 0x1000, 64, InstructionSet::Base));
}

TEST(DisasmCli, UndecodableAndCutOffBytesAreOneByteEach) {
    // 0F 04 is no instruction, so the listing goes on at 04 0F (add al, 0Fh); the last 04
    // lacks its immediate.
    const CliRun run = RunDisasm("--arch 32 --hex \"0F 04 0F 04\"");
    EXPECT_EQ(run.status, 0);
    // A line for an undecodable byte has 13 characters: eight digits, a space, three question
    // marks and the line feed.
    EXPECT_EQ(run.out.substr(0, 13), "00401000 ???\n");
    EXPECT_EQ(run.out.substr(run.out.size() - 13), "00401003 ???\n");
    // Four bytes make three lines: 0F alone at 401000, the two-byte add at 401001 and the cut-off
    // 04 at 401003.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3);
}

TEST(DisasmCli, FileRangeIsTheDecodersListing) {
    // NOPs surround the code on both sides, so an offset or length that is off by one changes the
    // listing.
    std::vector<std::uint8_t> file(64, 0x90);
    std::copy(kCode.begin(), kCode.end(), file.begin() + 16);
    const test::TempDir dir;
    const std::string path = Quoted(test::WriteFile(dir.Path() / "code.bin", file));

    // The offset is given as 0x10 here and as 16 in the next run, and both mean byte 16. Unlike
    // --address, a number without 0x is decimal here.
    CliRun run = RunDisasm("--arch 32 --file " + path + " --offset 0x10 --length " +
                           std::to_string(kCode.size()));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, ExpectedListing(kCode, 0x00401000, 0));

    // Without --length the range runs to the end of the file: 64 - 16 = 48 bytes, the code and the
    // NOPs behind it.
    run = RunDisasm("--arch 64 --address 2000 --file " + path + " --offset 16");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, ExpectedListing({file.begin() + 16, file.end()}, 0x2000, 64));

    run = RunDisasm("--arch 64 --file " + path);
    EXPECT_EQ(run.out, ExpectedListing(file, 0x1000, 64));
}

TEST(DisasmCli, EachDecodesExactlyEachLinesBytes) {
    // These entries and the input text below are the same eight lines and must stay in step. They
    // include an instruction cut off before its displacement, an empty line and bytes that are no
    // instruction.
    const std::vector<std::vector<std::uint8_t>> lines = {
        {0x8B, 0x45, 0xFC},
        {0x8B, 0x45},
        {},
        {0x0F, 0x04},
        {0xF3, 0xA5},
        {0x66, 0x66, 0x90},
        {0xE8, 0x00, 0x10, 0x00, 0x00},
        {0xF3, 0x0F, 0xBC, 0xC0},
    };
    // The text varies spacing and letter case, ends one line with CR LF and leaves the last line
    // without a line feed; none of this may change the bytes read.
    const std::string input =
        "8B 45 FC\n8b45\n\n0F 04\r\nF3A5\n66 66 90\nE8 00 10 00 00\nF3 0F BC C0";
    for (const std::uint32_t architecture : {0u, 64u}) {
        for (const InstructionSet set : {InstructionSet::Extended, InstructionSet::Base}) {
            const CliRun run = RunDisasm(std::string("--arch ") + (architecture ? "64" : "32") +
                                             " --address 401000 --each" +
                                             (set == InstructionSet::Base ? " --normal" : ""),
                                         input);
            EXPECT_EQ(run.status, 0) << run.err;
            std::string expected;
            for (const auto& bytes : lines) {
                // Exactly sized, as the command does it.
                std::vector<std::uint8_t> copy(bytes);
                DecoderRecord record{};
                record.architecture = architecture;
                record.instructionSet = set;
                record.instructionPointer = copy.data();
                // Each line is decoded at the same address, 0x401000; --each does not advance it
                // by the length of the lines before.
                record.virtualAddress = 0x401000;
                record.readLimit = static_cast<std::uint32_t>(copy.size());
                const std::int32_t result = DecodeInstruction(record);
                // The number is the decoder's result as it stands, also when it is zero or
                // negative, and then nothing follows the tab.
                expected += std::to_string(result) + "\t" +
                            (result > 0 ? record.instructionText : "") + "\n";
            }
            EXPECT_EQ(run.out, expected) << "architecture " << architecture;
        }
    }
}

TEST(DisasmCli, BadInputIsRefusedWithExitStatus2) {
    const test::TempDir dir;
    const std::string missing = Quoted(dir.Path() / "missing.bin");
    const std::string path = Quoted(test::WriteFile(
        dir.Path() / "small.bin", {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
    const std::filesystem::path fifoPath = dir.Path() / "pipe";
    // Creating the pipe is asserted because otherwise the case below would be refused just for a
    // missing file. The command has to turn the pipe down without waiting for data, or the test
    // would hang.
    ASSERT_EQ(mkfifo(fifoPath.c_str(), 0600), 0);  // would block a reader with no writer
    const std::string fifo = Quoted(fifoPath);
    // small.bin has 10 bytes, so offset 11 lies past its end, and offset 4 with length 7 asks for
    // byte 11. The address 1FFFFFFFFFFFFFFFF has 17 digits and does not fit in 64 bits. /dev/zero
    // has no end, so it cannot be read whole.
    const struct {
        std::string arguments;
        std::string input;
    } cases[] = {
        {"--arch 32 --hex \"8B 4\"", ""},
        {"--arch 32 --hex \"8B 4G\"", ""},
        {"--arch 32 --hex 0x90", ""},
        {"--arch 16 --hex 90", ""},
        {"--hex 90", ""},
        {"--arch 32", ""},
        {"--arch 32 --hex 90 --each", ""},
        {"--arch 32 --hex 90 --offset 1", ""},
        {"--arch 32 --address 40100G --hex 90", ""},
        {"--arch 32 --address 1FFFFFFFFFFFFFFFF --hex 90", ""},
        {"--arch 32 --file " + missing, ""},
        {"--arch 32 --file " + path + " --offset 11", ""},
        {"--arch 32 --file " + path + " --offset 4 --length 7", ""},
        {"--arch 32 --file " + path + " --length -1", ""},
        {"--arch 32 --each", "90\n0F 0\n90\n"},
        {"--arch 32 --file /dev/zero", ""},
        {"--arch 32 --file " + fifo, ""},
        {"--arch 32 --file " + Quoted(dir.Path()), ""},
    };
    for (const auto& c : cases) {
        const CliRun run = RunDisasm(c.arguments, c.input);
        EXPECT_EQ(run.status, 2) << c.arguments;
        // Only the presence of a message is required here, so its wording can change without
        // touching this test.
        EXPECT_NE(run.err, "") << c.arguments;
    }
    // Lines before the bad one are answered.
    const CliRun run = RunDisasm("--arch 32 --each", "90\n0F 0\n90\n");
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1);
    EXPECT_NE(run.err.find("line 2"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace ferlo
