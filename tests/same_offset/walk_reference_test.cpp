// The byte walk and pairing against a literal, byte-by-byte transcription of the algorithm
// on random section pairs: same code, same lines, same counters.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/same_offset/listing.h"
#include "engine/same_offset/section_compare.h"
#include "tests/same_offset/naive_pairing.h"

namespace ferlo {
namespace {

using Lines = std::vector<std::string>;

void ReferencePairing(LineStore& lines1, LineStore& lines2, Lines& listing1, Lines& listing2) {
    reference::NaiveMatch(listing1, listing2);
    Lines u1;
    Lines u2;
    for (const std::string& line : listing1) {
        if (line != reference::kMatchedMarker) u1.push_back(line);
    }
    for (const std::string& line : listing2) {
        if (line != reference::kMatchedMarker) u2.push_back(line);
    }
    listing1.clear();
    listing2.clear();
    while (u1.size() > u2.size()) u2.emplace_back(" ");
    while (u2.size() > u1.size()) u1.emplace_back(" ");
    u1.emplace_back(kArrowLine1);
    u2.emplace_back(kArrowLine2);
    const std::string zeroFill(kZeroFillText);
    for (std::size_t k = 0; k < u1.size(); ++k) {
        if (u1[k].find(zeroFill) != std::string::npos &&
            u2[k].find(zeroFill) != std::string::npos) {
            continue;
        }
        for (std::string* line : {&u1[k], &u2[k]}) {
            reference::ReplaceAll(*line, "0000000", "");
            reference::ReplaceAll(*line, "FFFFFFFFF", "F");
            line->erase(line->find_last_not_of(" \t\r\n\v\f") + 1);
        }
        lines1.Append(u1[k]);
        lines2.Append(u2[k]);
    }
}

// The literal walk: its counters in `job`, its result lines as text.
std::int32_t ReferenceWalk(CompareJob& job, LineStore& lines1, LineStore& lines2,
                           const std::vector<std::uint8_t>& bytes1,
                           const std::vector<std::uint8_t>& bytes2, std::uint32_t addressBase,
                           std::uint32_t count, std::int32_t architecture) {
    job.progressRange = count;
    DecoderRecord record1{};
    DecoderRecord record2{};
    record1.architecture = record2.architecture = architecture == 1 ? 64 : 0;
    std::uint32_t i = 0;
    while (i < count) {
        if (bytes1[i] == bytes2[i]) {
            ++i;
            continue;
        }
        std::uint32_t end = count;
        for (std::uint32_t p = i + 1; p + 15 < count; ++p) {
            bool agree = true;
            for (std::uint32_t k = p; k < p + 16; ++k) agree = agree && bytes1[k] == bytes2[k];
            if (agree) {
                end = p + 16;
                break;
            }
        }
        job.diffTotal += end - i;
        job.progressPos = end;
        if (job.scanMode != 0 && job.diffTotal > NormalModeLimit) return -1;
        ListingLines listed1;
        ListingLines listed2;
        const std::uint32_t start = i < 16 ? 0 : i - 16;
        const std::uint32_t stop1 = ListRegion(bytes1, start, end, addressBase, record1, listed1);
        const std::uint32_t stop2 = ListRegion(bytes2, start, end, addressBase, record2, listed2);
        if (stop1 == 0 || stop2 == 0) return 1;
        Lines listing1(listed1.begin(), listed1.end());
        Lines listing2(listed2.begin(), listed2.end());
        ReferencePairing(lines1, lines2, listing1, listing2);
        i = stop1;
    }
    return 0;
}

// Code-like bytes: common one-byte instructions, immediates, zero runs and sign-extended
// values, so that regions, zero fill and both clean-up rules all occur.
std::vector<std::uint8_t> RandomCode(std::mt19937& random, std::size_t size) {
    static const std::uint8_t kBytes[] = {0x90, 0xC3, 0x00, 0x00, 0xB8, 0xFF, 0xFF, 0x55,
                                          0x89, 0xE5, 0x48, 0x8B, 0x05, 0xE8, 0x74, 0x0F};
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = kBytes[random() % std::size(kBytes)];
    return bytes;
}

TEST(WalkReference, FastWalkAndPairingEqualTheLiteralForm) {
    std::mt19937 random(11);
    for (int round = 0; round < 400; ++round) {
        const std::size_t size = 16 + random() % 2000;
        const std::vector<std::uint8_t> bytes1 = RandomCode(random, size);
        std::vector<std::uint8_t> bytes2 = bytes1;
        const int changes = static_cast<int>(random() % 8);
        for (int c = 0; c < changes; ++c) {
            const std::size_t at = random() % size;
            const std::size_t length = 1 + random() % 40;
            for (std::size_t k = at; k < std::min(size, at + length); ++k) {
                if (random() % 3 != 0) bytes2[k] = static_cast<std::uint8_t>(random());
            }
        }
        const auto count = static_cast<std::uint32_t>(size - random() % 16);
        const std::int32_t architecture = static_cast<std::int32_t>(random() % 2);
        CompareJob fast;
        CompareJob literal;
        LineStore literal1;
        LineStore literal2;
        ThreadBudget budget(4);  // every other round may split its regions over threads
        fast.threadBudget = round % 2 == 0 ? nullptr : &budget;
        fast.scanMode = literal.scanMode = static_cast<std::int32_t>(random() % 2);
        // Often near the Normal-mode limit, so that it is crossed now and then.
        fast.diffTotal = literal.diffTotal =
            random() % 2 == 0 ? 0 : NormalModeLimit - static_cast<std::uint32_t>(random() % 400);
        const std::int32_t code =
            CompareSectionBytes(fast, bytes1, bytes2, 0x401000, count, architecture);
        ASSERT_EQ(code, ReferenceWalk(literal, literal1, literal2, bytes1, bytes2, 0x401000, count,
                                      architecture))
            << "round " << round;
        ASSERT_EQ(fast.diffTotal, literal.diffTotal) << "round " << round;
        ASSERT_EQ(fast.progressPos.load(), literal.progressPos.load()) << "round " << round;
        ASSERT_EQ(fast.lines1.Text(), literal1) << "round " << round;
        ASSERT_EQ(fast.lines2.Text(), literal2) << "round " << round;
    }
}

}  // namespace
}  // namespace ferlo
