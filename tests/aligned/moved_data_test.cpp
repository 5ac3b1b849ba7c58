#include "engine/aligned/moved_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/aligned/case_name.h"

namespace ferlo::aligned {
namespace {

// A data section written as letters: an upper-case letter is an 8-byte block of that letter,
// a lower-case one a 4-byte block, '0' a run of eight zeros.
struct Section {
    std::vector<std::uint8_t> bytes;
    Listing listing;
    SectionBytes view;
};

void Build(const std::string& letters, Section& s) {
    for (const char c : letters) {
        const std::size_t length = c >= 'a' && c <= 'z' ? 4 : 8;
        s.listing.Append(0x1000 + static_cast<std::uint32_t>(s.bytes.size()),
                         static_cast<std::uint32_t>(length), ItemKind::Bytes,
                         static_cast<std::uint64_t>(c));
        s.bytes.insert(s.bytes.end(), length, c == '0' ? 0 : static_cast<std::uint8_t>(c));
    }
    s.view = {s.bytes, 0x1000, false};
}

std::string Runs(const std::vector<MatchedRun>& runs) {
    std::string text;
    for (const MatchedRun& r : runs)
        text += (text.empty() ? "" : " ") + std::to_string(r.first1) + ":" +
                std::to_string(r.first2) + "+" + std::to_string(r.length);
    return text;
}

struct MovedCase {
    const char* name;
    const char* a;
    const char* b;
    std::vector<MatchedRun> aligned;
    const char* moved;
};

class MovedData : public ::testing::TestWithParam<MovedCase> {};

TEST_P(MovedData, PairsOnlyUnpairedBlocksFoundOnceInEachFile) {
    const MovedCase& c = GetParam();
    Section a, b;
    Build(c.a, a);
    Build(c.b, b);
    EXPECT_EQ(Runs(MovedDataRuns(a.listing, a.view, b.listing, b.view, c.aligned)), c.moved)
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MovedData,
    ::testing::Values(
        // P and Q stay in order; M N moved behind Q, as one run stopping at the paired items.
        MovedCase{"moved behind", "PMNQ", "PQMN", {{0, 0, 1}, {3, 1, 1}}, "1:2+2"},
        MovedCase{"moved with zeros and a short block",
                  "PM0aQ",
                  "PQM0a",
                  {{0, 0, 1}, {4, 1, 1}},
                  "1:2+3"},
        // Zeros and short blocks say nothing of where they came from.
        MovedCase{"only zeros and short blocks", "P0aQ", "PQ0a", {{0, 0, 1}, {3, 1, 1}}, ""},
        // A block found twice in a file, or once more among the paired items, could be
        // either: a read of one and a read of the other stay a change.
        MovedCase{"twice among the unpaired", "PMQM", "PQM", {{0, 0, 1}, {2, 1, 1}}, ""},
        MovedCase{"once more among the paired", "MPMQ", "MPQM", {{0, 0, 2}, {3, 2, 1}}, ""},
        MovedCase{"nothing left over", "PQ", "PQ", {{0, 0, 2}}, ""}),
    CaseName<MovedCase>);

}  // namespace
}  // namespace ferlo::aligned
