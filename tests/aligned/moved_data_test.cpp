#include "engine/aligned/align/moved_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/aligned/result/data_stretches.h"
#include "tests/aligned/case_name.h"
#include "tests/aligned/runs_text.h"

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

// The pieces DataStretches gives, in order: "M" a moved block, "C" a changed stretch and the
// side its bytes count on (L the larger one, 1 or 2), each with its items in both files.
std::string Pieces(const std::vector<DataStretch>& pieces) {
    constexpr char kCounted[] = {'L', '1', '2'};
    std::string text;
    for (const DataStretch& p : pieces) {
        text += text.empty() ? "" : " ";
        text += p.moved ? "M" : "C";
        text += std::to_string(p.items.items1.begin) + "-" + std::to_string(p.items.items1.end) +
                "/" + std::to_string(p.items.items2.begin) + "-" +
                std::to_string(p.items.items2.end);
        if (!p.moved) text += kCounted[static_cast<std::size_t>(p.counted)];
    }
    return text;
}

struct PiecesCase {
    const char* name;
    const char* a;
    const char* b;
    std::vector<MatchedRun> aligned;
    const char* pieces;
};

class MovedPieces : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(MovedPieces, MovedBlocksLeaveTheChangedStretches) {
    const PiecesCase& c = GetParam();
    Section a, b;
    Build(c.a, a);
    Build(c.b, b);
    const std::vector<MatchedRun> moved =
        MovedDataRuns(a.listing, a.view, b.listing, b.view, c.aligned);
    const AddressMap map;
    EXPECT_EQ(Pieces(DataStretches(a.listing, b.listing, c.aligned, moved, map)), c.pieces)
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MovedPieces,
    ::testing::Values(
        // M N only moved: one moved hunk, nothing deleted or inserted.
        PiecesCase{"moved behind", "PMNQ", "PQMN", {{0, 0, 1}, {3, 1, 1}}, "M1-3/2-4"},
        // M leaves the stretch where X became Y, and the one it was inserted in is gone.
        PiecesCase{
            "moved out of a change", "PMXQ", "PYQM", {{0, 0, 1}, {3, 2, 1}}, "M1-2/3-4 C2-3/1-21"},
        // Cut in two on File 1's side: paired in order, counted on the side larger in all.
        PiecesCase{"cut in the middle",
                   "PXMYQ",
                   "PZQM",
                   {{0, 0, 1}, {4, 2, 1}},
                   "C1-2/1-21 M2-3/3-4 C3-4/2-21"},
        // Left beside the alignment but in order: no difference, no move.
        PiecesCase{"in order between the same neighbours",
                   "PXMQ",
                   "PMYQ",
                   {{0, 0, 1}, {3, 3, 1}},
                   "C1-2/1-1L C3-3/2-3L"},
        // Two blocks swapped between the same neighbours: the one out of order moved.
        PiecesCase{"swapped", "PMNQ", "PNMQ", {{0, 0, 1}, {3, 3, 1}}, "M2-3/1-2"}),
    CaseName<PiecesCase>);

}  // namespace
}  // namespace ferlo::aligned
