// ferlo-cli info on A64 code: an ARM64X image's hybrid metadata (code ranges, the entry
// points of both views) and its import thunks, as text and in the JSON document.

#include <gtest/gtest.h>

#include <string>

#include "tests/cli/cli_run.h"
#include "tests/support/a64_code.h"
#include "tests/support/pe_builder.h"
#include "tests/support/run_program.h"

namespace ferlo {
namespace {

using test::PeBuilder;

// Builds small PE images with A64 code and hybrid metadata, writes them to a temporary directory
// and looks for exact passages in what ferlo-cli prints about them. The first test follows one
// ARM64X image through the text and JSON forms of info, so the same addresses appear in
// hexadecimal and in decimal. The second compares two ARM64EC images that differ in one
// instruction, once with a code map of one kind and once with a mixed one.
TEST(HybridInfo, RangesEntryPointsAndThunks) {
    std::vector<std::uint8_t> code = test::A64Nops(0x100);
    // The thunk sits at 0x1040, 0x40 bytes into the section, and refers to the import data that
    // the builder places at 0x3000.
    test::PutA64Thunk(code, 0x1000, 0x1040, 0x3000);
    // Code map entries are start, size and kind: {0x1080, 0x80, 1} is printed as 00001080 to
    // 00001100, ARM64EC. Entry ranges are start, end and entry point. The alternate entry point
    // 0x1090 lies inside the range 0x1080 to 0x1100, which is why the text says that x64 reaches
    // it through 0x10A0.
    const std::vector<std::uint8_t> image =
        PeBuilder::Pe32Plus()
            .Machine(0xAA64)
            .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = code})
            .Imports(0x3000,
                     {.modules = {{.dll = "KERNEL32.dll", .functions = {{.name = "ExitProcess"}}}}})
            .Hybrid(0x5000, {.codeMap = {{0x1000, 0x80, 0}, {0x1080, 0x80, 1}},
                             .entryRanges = {{0x1080, 0x1100, 0x10A0}},
                             .alternateEntryPoint = 0x1090})
            .EntryPoint(0x1000)
            .Build();
    test::TempDir dir;
    const std::string path = test::Quoted(test::WriteFile(dir.Path() / "x.dll", image));

    const test::CliRun text = test::RunCli("info " + path);
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("\nHybrid metadata: ARM64X, version 2 at 00005140\n"
                            "  Entry point: 00001000 (ARM64)\n"
                            "  Alternate entry point: 00001090 (ARM64EC), from x64 through "
                            "000010A0\n"
                            "  Code ranges: 2\n"
                            "    00001000  00001080  ARM64\n"
                            "    00001080  00001100  ARM64EC\n"
                            "  Entry point ranges: 1\n"
                            "    00001080  00001100  -> 000010A0\n"),
              std::string::npos)
        << text.out;
    // The thunk is listed at its own address, 0x1040, under the name of the function it leads to.
    EXPECT_NE(text.out.find("\nImport thunks: 1\n  00001040  KERNEL32.dll!ExitProcess (thunk)\n"),
              std::string::npos)
        << text.out;

    const test::CliRun json = test::RunCli("info --json " + path);
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"machineName\": \"ARM64\""), std::string::npos) << json.out;
    // JSON gives addresses as decimal numbers: 20800 is 0x5140, 4240 is 0x1090, 4256 is 0x10A0 and
    // 4352 is 0x1100. The ranges keep the exclusive ends of the text form.
    EXPECT_NE(json.out.find("\"hybrid\": {\"kind\": \"ARM64X\", \"version\": 2, \"rva\": 20800, "
                            "\"alternateEntryPoint\": 4240, \"codeRanges\": [{\"begin\": 4096, "
                            "\"end\": 4224, \"kind\": \"ARM64\"}, {\"begin\": 4224, \"end\": "
                            "4352, \"kind\": \"ARM64EC\"}], \"entryPointRanges\": [{\"begin\": "
                            "4224, \"end\": 4352, \"entry\": 4256}]}"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("{\"rva\": 4160, \"source\": \"import\", \"name\": "
                            "\"KERNEL32.dll!ExitProcess (thunk)\"}"),
              std::string::npos)
        << json.out;
}

// An ARM64EC image (Machine AMD64): the code map, not the Machine field, makes the aligned
// mode list its A64 code as A64; a section the map splits between both sets is listed with
// the set of most of it, and the comparison says so.
TEST(HybridAligned, TheCodeMapChoosesEachSectionsInstructionSet) {
    // word is the one instruction that differs between the two images, and x64Bytes is how much of
    // the section's end the map gives to x64.
    const auto image = [](std::uint32_t word, std::uint32_t x64Bytes) {
        std::vector<std::uint8_t> code = test::A64Nops(0x100);
        test::PutA64Word(code, 0, 0xD503241F);  // bti
        test::PutA64Word(code, 0x10, word);
        test::PutA64Word(code, 0x14, 0xD65F03C0);  // ret
        // The ranges together cover the 0x100 bytes of the section. With x64Bytes = 0x40, kind 1
        // takes 0x1000 to 0x10C0 and kind 2 takes 0x10C0 to 0x1100; with 0 there is no second
        // entry, rather than an empty one.
        test::HybridSpec hybrid{.codeMap = {{0x1000, 0x100 - x64Bytes, 1}}};
        if (x64Bytes != 0) hybrid.codeMap.push_back({0x1100 - x64Bytes, x64Bytes, 2});
        return PeBuilder::Pe32Plus()
            .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = code})
            .Hybrid(0x5000, hybrid)
            .EntryPoint(0x1000)
            .Build();
    };
    test::TempDir dir;
    // With 0x40 bytes of x64, 0xC0 bytes of A64 remain, so A64 is still the larger part and the
    // section is listed as A64 in both rounds.
    for (const std::uint32_t x64Bytes : {0u, 0x40u}) {
        const std::string one =
            test::Quoted(test::WriteFile(dir.Path() / "1.dll", image(0x91000400, x64Bytes)));
        const std::string two =
            test::Quoted(test::WriteFile(dir.Path() / "2.dll", image(0x91000800, x64Bytes)));
        const test::CliRun run = test::RunCli("compare --aligned " + one + " " + two);
        EXPECT_EQ(run.status, 1) << run.err;
        // The two words must appear decoded as A64, 0x91000400 as an add of 1 and 0x91000800 as an
        // add of 2.
        EXPECT_NE(run.out.find("add x0, x0, #01h"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("add x0, x0, #02h"), std::string::npos) << run.out;
        // Comparing two truth values checks both directions: the note must appear for the split
        // section and must be absent when the map has one kind. It goes to standard error and
        // leaves the status at 1.
        EXPECT_EQ(
            run.err.find(".text holds A64 and x64 code ranges; listed as A64") != std::string::npos,
            x64Bytes != 0)
            << run.err;
    }
}

}  // namespace
}  // namespace ferlo
