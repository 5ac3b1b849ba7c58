#include "engine/aligned/result/data_hunks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/aligned/listing/data_listing.h"
#include "tests/aligned/case_name.h"

namespace ferlo::aligned {
namespace {

constexpr std::uint64_t kBase = 0x400000;
constexpr std::uint32_t kRva = 0x2000;

// One side of a data stretch: `bytes` at kRva, listed as the comparison lists them, with a
// relocated address at each of `words` (offsets).
struct Side {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> relocs;
    std::vector<std::uint8_t> widths;
    Listing listing;
    SectionBytes view;
    AddressSpace space{kBase, 0x10000, {}, false};
    PlaceNames names{kBase, {}, nullptr};

    Side(std::vector<std::uint8_t> data, const std::vector<std::uint32_t>& words)
        : bytes(std::move(data)) {
        for (const std::uint32_t w : words) {
            relocs.push_back(kRva + w);
            widths.push_back(4);
        }
        view = {bytes, kRva, false};
        listing = ListDataSection(view, space, {{relocs, widths}, {}, {}, {}, {}});
    }
    HunkSource Source() const { return {&listing, &view, &space, &names, ".data", false}; }
    ItemRange All() const { return {0, static_cast<std::uint32_t>(listing.items.size())}; }
};

std::vector<std::uint8_t> Text(const std::string& s) {
    return {s.begin(), s.end()};
}

std::vector<std::uint8_t> Zeros(std::size_t n) {
    return std::vector<std::uint8_t>(n, 0);
}

std::vector<std::uint8_t> Cat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A pointer into the section, as a relocated word holds it.
std::vector<std::uint8_t> Pointer(std::uint32_t offset) {
    const auto va = static_cast<std::uint32_t>(kBase + kRva + offset);
    return {static_cast<std::uint8_t>(va), static_cast<std::uint8_t>(va >> 8),
            static_cast<std::uint8_t>(va >> 16), static_cast<std::uint8_t>(va >> 24)};
}

struct DataHunkCase {
    const char* name;
    std::vector<std::uint8_t> bytes1, bytes2;
    std::vector<std::uint32_t> words1, words2;
    const char* hunk;  // "kind begin1-end1 begin2-end2" as offsets into the sides; "" for none
};

std::string Offset(std::uint64_t va) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(va - kBase - kRva));
    return text;
}

class DataHunk : public ::testing::TestWithParam<DataHunkCase> {};

TEST_P(DataHunk, ShowsWhatDiffersAndNoFill) {
    const DataHunkCase& c = GetParam();
    const Side a(c.bytes1, c.words1), b(c.bytes2, c.words2);
    LineStore lines;
    const auto hunk = MakeDataHunk(a.Source(), b.Source(), {a.All(), b.All()}, lines);
    const std::string text = !hunk ? ""
                                   : std::string(HunkKindName(hunk->kind)) + " " +
                                         Offset(hunk->file1.start) + "-" + Offset(hunk->file1.end) +
                                         " " + Offset(hunk->file2.start) + "-" +
                                         Offset(hunk->file2.end);
    EXPECT_EQ(text, c.hunk) << c.name;
}

const std::string kSixteen = "sixteen letters.";

INSTANTIATE_TEST_SUITE_P(
    Cases, DataHunk,
    ::testing::Values(
        DataHunkCase{"zero fill of another length", Zeros(12), Zeros(40), {}, {}, ""},
        DataHunkCase{"zero fill gone", Zeros(16), {}, {}, {}, ""},
        DataHunkCase{"the same bytes",
                     Text(std::string("abc\0def", 7)),
                     Text(std::string("abc\0def", 7)),
                     {},
                     {},
                     ""},
        // Rows both begin or end with are left out whole; a row with a change stays whole.
        DataHunkCase{"alike rows before and after",
                     Text(kSixteen + kSixteen + "AB" + kSixteen),
                     Text(kSixteen + kSixteen + "AC" + kSixteen),
                     {},
                     {},
                     "changed 20-22 20-22"},
        DataHunkCase{"a change inside a row",
                     Text(kSixteen + "abcdefgh"),
                     Text(kSixteen + "abcdXfgh"),
                     {},
                     {},
                     "changed 10-18 10-18"},
        DataHunkCase{"one side begins the other",
                     Text(kSixteen + "ab"),
                     Text(kSixteen + "ab" + "more text"),
                     {},
                     {},
                     "inserted 12-12 12-1B"},
        // Zero fill at the ends is left out, but a side is never emptied by it: a value that
        // was zero is a change, not an insertion.
        DataHunkCase{"fill around a change",
                     Cat(Zeros(8), Text("value 1")),
                     Cat(Text("value 2"), Zeros(24)),
                     {},
                     {},
                     "changed 8-F 0-7"},
        DataHunkCase{"zero became a value", Zeros(8), Text("12345678"), {}, {}, "changed 0-8 0-8"},
        // The bytes of a relocated word are no proof of the same place: a stretch holds it
        // because its target's counterpart is elsewhere.
        DataHunkCase{"alike bytes of a word",
                     Cat(Text(kSixteen), Pointer(0)),
                     Cat(Text(kSixteen), Pointer(0)),
                     {16},
                     {16},
                     "changed 10-14 10-14"},
        DataHunkCase{"alike rows stop at a word",
                     Cat(Pointer(0), Text(kSixteen + "a")),
                     Cat(Pointer(0), Text(kSixteen + "b")),
                     {0},
                     {0},
                     "changed 0-15 0-15"}),
    CaseName<DataHunkCase>);

}  // namespace
}  // namespace ferlo::aligned
