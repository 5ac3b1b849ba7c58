// Listing a byte window: line format, the stop offset, and bytes that give no instruction.

#include "engine/same_offset/listing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ferlo {
namespace {

using Lines = std::vector<std::string>;

// One row of the table that drives ListRegion: a byte buffer, the window to list, and the expected
// lines and return value. The offsets start, stop and end all count from the first byte of the
// buffer. The parameterised test runs every row the same way, and a separate test covers a single
// byte with nothing behind it.
struct ListingCase {
    const char* name;
    std::vector<std::uint8_t> bytes;  // the file's bytes from the section's first byte on
    std::uint32_t start;
    std::uint32_t stop;
    // Added to an offset to give the printed address: offset 2 with base 401000h prints 00401002.
    std::uint32_t addressBase;
    std::uint32_t architecture;
    // The offset behind the last instruction listed, which may lie beyond stop.
    std::uint32_t end;
    Lines lines;
};

class ListingTable : public ::testing::TestWithParam<ListingCase> {};

TEST_P(ListingTable, ListsFromStartUntilStopIsReached) {
    const ListingCase& c = GetParam();
    DecoderRecord record{};
    record.architecture = c.architecture;
    // The line already present shows that ListRegion appends and does not clear what the caller
    // collected before.
    ListingLines lines{"kept"};
    EXPECT_EQ(ListRegion(c.bytes, c.start, c.stop, c.addressBase, record, lines), c.end);
    Lines expected{"kept"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(lines, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListingTable,
    ::testing::Values(
        ListingCase{"OneLinePerInstruction",
                    {0x90, 0xC3, 0x90},
                    0,
                    2,
                    0x401000,
                    0,
                    2,
                    {"00401000 nop ", "00401001 ret "}},
        ListingCase{"TheLastInstructionRunsPastStop",
                    {0x90, 0xB8, 0x01, 0x02, 0x03, 0x04, 0x90},
                    0,
                    2,
                    0x401000,
                    0,
                    6,
                    {"00401000 nop ", "00401001 mov eax, 04030201h"}},
        ListingCase{"StartingInsideAnInstructionDecodesFromThere",
                    {0xB8, 0x90, 0x90, 0x90, 0x90},
                    2,
                    4,
                    0x401000,
                    0,
                    4,
                    {"00401002 nop ", "00401003 nop "}},
        ListingCase{"NothingWhenStartIsNotBelowStop", {0x90, 0x90}, 2, 2, 0, 0, 2, {}},
        ListingCase{"AnInstructionCutOffByTheEndOfTheFileIsOneByteOfUnknown",
                    {0x90, 0x90, 0xB8, 0x01},
                    0,
                    4,
                    0x401000,
                    0,
                    4,
                    {"00401000 nop ", "00401001 nop ", "00401002 ???", "00401003 ???"}},
        ListingCase{"BytesThatAreNoInstructionAreOneByteOfUnknown",
                    {0x06, 0x90},
                    0,
                    2,
                    0x1000,
                    64,
                    2,
                    {"00001000 ???", "00001001 nop "}},
        ListingCase{"TheAddressWrapsAtThirtyTwoBits",
                    {0x90, 0x90},
                    0,
                    2,
                    0xFFFFFFFF,
                    0,
                    2,
                    {"FFFFFFFF nop ", "00000000 nop "}}),
    [](const ::testing::TestParamInfo<ListingCase>& testInfo) { return testInfo.param.name; });

TEST(ListRegion, ReadsNoByteBeyondTheFile) {
    // An exact-size heap block: ASan reports any read past it.
    const std::vector<std::uint8_t> bytes{0x0F};
    DecoderRecord record{};
    ListingLines lines;
    EXPECT_EQ(ListRegion(bytes, 0, 1, 0, record, lines), 1u);
    EXPECT_EQ(lines, (Lines{"00000000 ???"}));
}

}  // namespace
}  // namespace ferlo
