// Line pairing: the match rule, fillers, arrows, the zero-fill filter and the clean-up.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/same_offset/listing.h"
#include "tests/same_offset/naive_pairing.h"

namespace ferlo {
namespace {

using Lines = std::vector<std::string>;

ListingLines Store(const Lines& lines) {
    ListingLines store;
    for (const std::string& line : lines) store.Append(line);
    return store;
}
const std::string kArrow1(kArrowLine1);
const std::string kArrow2(kArrowLine2);

struct PairingCase {
    const char* name;
    Lines listing1;
    Lines listing2;
    Lines lines1;
    Lines lines2;
};

class PairingTable : public ::testing::TestWithParam<PairingCase> {};

TEST_P(PairingTable, AppendsTheUnmatchedLinesSideBySide) {
    const PairingCase& c = GetParam();
    LineStore lines1;
    LineStore lines2;
    ListingLines listing1 = Store(c.listing1);
    ListingLines listing2 = Store(c.listing2);
    PairListings(lines1, lines2, listing1, listing2);
    EXPECT_EQ(lines1, c.lines1);
    EXPECT_EQ(lines2, c.lines2);
    EXPECT_TRUE(listing1.empty());
    EXPECT_TRUE(listing2.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PairingTable,
    ::testing::Values(
        PairingCase{"EqualListingsGiveOnlyTheArrows",
                    {"00401000 ???", "00401001 ???"},
                    {"00401000 ???", "00401001 ???"},
                    {kArrow1},
                    {kArrow2}},
        PairingCase{"ShorterSideGetsFillersThatEndUpEmpty",
                    {"00401000 A", "00401001 B", "00401002 C"},
                    {"00401000 A", "00401001 D"},
                    {"00401001 B", "00401002 C", kArrow1},
                    {"00401001 D", "", kArrow2}},
        PairingCase{"FillersGoToFile1WhenFile2IsLonger",
                    {"00401000 A"},
                    {"00401000 B", "00401001 C"},
                    {"00401000 A", "", kArrow1},
                    {"00401000 B", "00401001 C", kArrow2}},
        PairingCase{"ALineOfFile2IsMatchedOnlyOnce",
                    {"00401000 X", "00401000 X"},
                    {"00401000 X"},
                    {"00401000 X", kArrow1},
                    {"", kArrow2}},
        PairingCase{"AnEarlierFile1LineTakesTheEarliestEqualLine",
                    {"00401000 X", "00401004 Y"},
                    {"00401004 Y", "00401000 X", "00401000 X"},
                    {"", kArrow1},
                    {"00401000 X", kArrow2}},
        PairingCase{"TheAddressIsPartOfTheLine",
                    {"00401000 nop"},
                    {"00401001 nop"},
                    {"00401000 nop", kArrow1},
                    {"00401001 nop", kArrow2}},
        PairingCase{"MatchingIsCaseSensitive",
                    {"00401000 push eax"},
                    {"00401000 PUSH EAX"},
                    {"00401000 push eax", kArrow1},
                    {"00401000 PUSH EAX", kArrow2}},
        PairingCase{"APairOfZeroFillLinesIsDropped",
                    {"00401000 add byte ptr [eax], al", "00401002 ret"},
                    {"00401010 add byte ptr [eax], al", "00401002 int3"},
                    {"00401002 ret", kArrow1},
                    {"00401002 int3", kArrow2}},
        PairingCase{"ZeroFillBesideOtherTextOrAFillerStays",
                    {"00401000 add byte ptr [eax], al", "00401002 add byte ptr [eax], al"},
                    {"00401000 ret"},
                    {"00401000 add byte ptr [eax], al", "00401002 add byte ptr [eax], al", kArrow1},
                    {"00401000 ret", "", kArrow2}},
        PairingCase{"SixtyFourBitZeroFillIsNeverDropped",
                    {"00001000 add byte ptr [rax], al"},
                    {"00001002 add byte ptr [rax], al"},
                    {"00001000 add byte ptr [rax], al", kArrow1},
                    {"00001002 add byte ptr [rax], al", kArrow2}},
        PairingCase{"TrailingBlanksAreTrimmedAndLinesCleanedUp",
                    {"00401000 cdq "},
                    {"00401000 mov eax, FFFFFFFFF332004Ah"},
                    {"00401000 cdq", kArrow1},
                    {"00401000 mov eax, F332004Ah", kArrow2}},
        PairingCase{"SevenZerosInTheAddressColumnGoToo",
                    {"00000000 ???"},
                    {"00401000 ???"},
                    {"0 ???", kArrow1},
                    {"00401000 ???", kArrow2}},
        PairingCase{"EmptyListingsStillCloseTheRegion", {}, {}, {kArrow1}, {kArrow2}}),
    [](const ::testing::TestParamInfo<PairingCase>& testInfo) { return testInfo.param.name; });

TEST(PairListings, AppendsBehindEarlierRegions) {
    LineStore lines1;
    LineStore lines2;
    ListingLines a{"00401000 A"};
    ListingLines b{"00401000 B"};
    PairListings(lines1, lines2, a, b);
    ListingLines c{"00402000 C"};
    ListingLines d;
    PairListings(lines1, lines2, c, d);
    EXPECT_EQ(lines1, (Lines{"00401000 A", kArrow1, "00402000 C", kArrow1}));
    EXPECT_EQ(lines2, (Lines{"00401000 B", kArrow2, "", kArrow2}));
}

struct CleanUpCase {
    const char* before;
    const char* after;
};

class CleanUpTable : public ::testing::TestWithParam<CleanUpCase> {};

TEST_P(CleanUpTable, ShortensRunsThenTrims) {
    std::string line = GetParam().before;
    CleanUpLine(line);
    EXPECT_EQ(line, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CleanUpTable,
    ::testing::Values(CleanUpCase{"FFFFFFFFF332004Ah", "F332004Ah"},
                      CleanUpCase{"0000000000401000h", "000401000h"},
                      CleanUpCase{"FFFFFFFF83C291C6h", "FFFFFFFF83C291C6h"},
                      CleanUpCase{"00000000000000", ""}, CleanUpCase{"000000000000000", "0"},
                      // Replaced text is not searched again: 17 F's give F + 8 F's.
                      CleanUpCase{"FFFFFFFFFFFFFFFFF", "FFFFFFFFF"},
                      CleanUpCase{"FFFFFFFFFFFFFFFFFF", "FF"},
                      // Zeros go first, so the F's they separated join up.
                      CleanUpCase{"FFFFF0000000FFFF", "F"}, CleanUpCase{"ffffffffff", "ffffffffff"},
                      CleanUpCase{"ret \t ", "ret"}, CleanUpCase{" ", ""}));

TEST(CleanUpLine, EqualsFindAndReplacePasses) {
    std::mt19937 random(3);
    const std::string letters = "00000FFFFF1 a\t";
    for (int round = 0; round < 20000; ++round) {
        std::string line(random() % 40, ' ');
        for (char& c : line) c = letters[random() % letters.size()];
        std::string expected = line;
        reference::ReplaceAll(expected, "0000000", "");
        reference::ReplaceAll(expected, "FFFFFFFFF", "F");
        expected.erase(expected.find_last_not_of(" \t\r\n\v\f") + 1);
        CleanUpLine(line);
        ASSERT_EQ(line, expected) << "round " << round;
    }
}

// Lines from a small alphabet, so that equal lines are common.
Lines RandomListing(std::mt19937& random, std::size_t maxLength, int alphabet) {
    std::uniform_int_distribution<std::size_t> length(0, maxLength);
    std::uniform_int_distribution<int> letter(0, alphabet - 1);
    Lines lines(length(random));
    for (std::string& line : lines) line = "0040100" + std::to_string(letter(random)) + " op";
    return lines;
}

TEST(MatchListings, EqualsTheQuadraticFirstMatchScan) {
    std::mt19937 random(20261222);
    for (int round = 0; round < 3000; ++round) {
        const int alphabet = 1 + round % 12;
        Lines listing1 = RandomListing(random, 40, alphabet);
        Lines listing2 = RandomListing(random, 40, alphabet);
        const LineMatches matches = MatchListings(Store(listing1), Store(listing2));
        reference::NaiveMatch(listing1, listing2);
        for (std::size_t k = 0; k < listing1.size(); ++k) {
            ASSERT_EQ(matches.matched1[k], listing1[k] == reference::kMatchedMarker)
                << "round " << round << " line " << k << " of File 1";
        }
        for (std::size_t k = 0; k < listing2.size(); ++k) {
            ASSERT_EQ(matches.matched2[k], listing2[k] == reference::kMatchedMarker)
                << "round " << round << " line " << k << " of File 2";
        }
    }
}

}  // namespace
}  // namespace ferlo
