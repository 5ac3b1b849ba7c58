// The result model over Normal and Hard mode lines: row kinds and hunks, moving between
// hunks, the overview strip, going to an address, the address column and the operands tinted.
#include "ui/core/result_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/same_offset/listing.h"
#include "tests/support/pe_builder.h"
#include "ui/core/go_to.h"
#include "ui/core/gutter.h"
#include "ui/core/navigation.h"
#include "ui/core/overview.h"

namespace ferlo::core {
namespace {

using Lines = std::vector<std::string>;
const std::string kArrow1(kArrowLine1);
const std::string kArrow2(kArrowLine2);
const std::string kFiller;  // the filler line, emptied by the clean-up

// File 1 at 0x400000, File 2 at 0x10000000; both with .text at 0x1000 (raw 0x400) and
// .data at 0x3000 (raw 0x800).
ImageLayout Layout(std::uint64_t base) {
    // The second value is the base that the listing's addresses are written on. It is 0x400000 for
    // both files whatever their image base, so one line address serves both: 0x401010 is RVA
    // 0x1010, and with a `base` of 0x10000000 it is 0x10001010 in that file.
    return {base,
            0x400000,
            {{".text", 0x1000, 0x600, 0x400, 0x400}, {".data", 0x3000, 0x200, 0x800, 0x200}}};
}

// Three regions: changed + inserted, deleted only, one changed row in .data.
struct Sample {
    // Both line lists must stay declared ahead of `model`: members are initialised in the order of
    // their declaration, and the model is built from views of these two.
    Lines left{"00401010 mov eax, 1", kFiller, kArrow1,           "00401200 nop",
               "00401201 nop",        kArrow1, "00403004 push 2", kArrow1};
    Lines right{"00401010 mov eax, 2", "00401015 ret", kArrow2, kFiller, kFiller, kArrow2,
                "00403004 push 3",     kArrow2};
    ResultModel model =
        RegionModel(LineView::Of(left), LineView::Of(right), Layout(0x400000), Layout(0x10000000));
};

TEST(RegionModel, RowKindsHunksAndEntriesComeFromTheLines) {
    const Sample sample;
    const ResultModel& model = sample.model;
    ASSERT_EQ(model.RowCount(), 8u);
    const std::vector<RowKind> kinds{RowKind::Changed, RowKind::Inserted, RowKind::HunkEnd,
                                     RowKind::Deleted, RowKind::Deleted,  RowKind::HunkEnd,
                                     RowKind::Changed, RowKind::HunkEnd};
    for (std::size_t row = 0; row < kinds.size(); ++row) EXPECT_EQ(model.KindOf(row), kinds[row]);
    EXPECT_EQ(model.SideKind(1, Side::Left), LineKind::Filler);
    EXPECT_EQ(model.SideKind(1, Side::Right), LineKind::Inserted);
    EXPECT_EQ(model.SideKind(3, Side::Right), LineKind::Filler);
    EXPECT_EQ(model.SideKind(3, Side::Left), LineKind::Deleted);

    ASSERT_EQ(model.Hunks().size(), 3u);
    // Bounds are half-open and take in the closing arrow row: the first hunk is rows 0 to 2, and
    // row 7, an arrow, still belongs to hunk 2.
    const std::vector<std::pair<std::size_t, std::size_t>> bounds{{0, 3}, {3, 6}, {6, 8}};
    // A hunk that mixes changed and inserted rows counts as changed; the second one has only
    // deleted rows and keeps that kind.
    const std::vector<RowKind> hunkKinds{RowKind::Changed, RowKind::Deleted, RowKind::Changed};
    for (std::size_t h = 0; h < 3; ++h) {
        EXPECT_EQ(model.Hunks()[h].first, bounds[h].first);
        EXPECT_EQ(model.Hunks()[h].end, bounds[h].second);
        EXPECT_EQ(model.Hunks()[h].kind, hunkKinds[h]);
        EXPECT_EQ(model.EntryOfHunk(h), h);
    }
    EXPECT_EQ(model.HunkAt(4), 1u);
    EXPECT_EQ(model.HunkAt(7), 2u);
    ASSERT_EQ(model.Entries().size(), 3u);
    // 0x401010 less the listing base 0x400000 is 0x1010, which is 0x10 behind the start of .text
    // at 0x1000; the offset is printed in hexadecimal.
    EXPECT_EQ(model.EntryText(0), "00401010  .text+10");
    EXPECT_EQ(model.EntryText(2), "00403004  .data+4");
}

TEST(RegionModel, RowsAfterTheLastArrowStillMakeAHunkAndAnEmptyResultHasNone) {
    const Lines left{"00401000 nop", kArrow1, "00401100 int3"};
    const Lines right{"00401000 ret", kArrow2, kFiller};
    const ResultModel cut =
        RegionModel(LineView::Of(left), LineView::Of(right), Layout(0x400000), Layout(0x400000));
    // An arrow row ends a region, so the row left over after the last arrow needs a hunk of its
    // own, [2, 3), or stepping would not reach it.
    ASSERT_EQ(cut.Hunks().size(), 2u);
    EXPECT_EQ(cut.Hunks()[1].first, 2u);
    EXPECT_EQ(cut.Hunks()[1].end, 3u);
    EXPECT_EQ(cut.Hunks()[1].kind, RowKind::Deleted);

    const Lines none;
    const ResultModel empty = RegionModel(LineView::Of(none), LineView::Of(none), {}, {});
    EXPECT_TRUE(empty.Hunks().empty());
    EXPECT_FALSE(StepHunk(empty, 0, Direction::Forward));
}

TEST(StepHunk, VisitsEveryHunkInOrderAndWrapsAroundAtBothEnds) {
    const Sample sample;
    struct Case {
        std::size_t row;
        Direction direction;
        std::size_t hunk;
        bool wrapped;
    };
    // Forward goes to the start of the next hunk. Backward from inside a hunk goes to that hunk's
    // own start first: row 4 lies in hunk 1 (rows 3 to 5) and gives hunk 1, while row 3, its
    // start, gives hunk 0. Past either end the step wraps and reports it.
    const Case cases[] = {
        {0, Direction::Forward, 1, false},  {3, Direction::Forward, 2, false},
        {4, Direction::Forward, 2, false},  {6, Direction::Forward, 0, true},
        {7, Direction::Forward, 0, true},   {7, Direction::Backward, 2, false},
        {6, Direction::Backward, 1, false}, {4, Direction::Backward, 1, false},
        {3, Direction::Backward, 0, false}, {0, Direction::Backward, 2, true},
    };
    for (const Case& c : cases) {
        const std::optional<HunkStep> step = StepHunk(sample.model, c.row, c.direction);
        ASSERT_TRUE(step) << c.row;
        EXPECT_EQ(step->hunk, c.hunk) << "from row " << c.row;
        EXPECT_EQ(step->wrapped, c.wrapped) << "from row " << c.row;
    }
    // F8 from the first row walks 1, 2, 0, 1: each hunk once, then around.
    std::size_t row = 0;
    std::vector<std::size_t> walk;
    for (int i = 0; i < 4; ++i) {
        const HunkStep step = *StepHunk(sample.model, row, Direction::Forward);
        walk.push_back(step.hunk);
        row = sample.model.Hunks()[step.hunk].first;
    }
    EXPECT_EQ(walk, (std::vector<std::size_t>{1, 2, 0, 1}));
}

// Lines of a result of `rows` rows whose rows [first, end) of each span are of `kind`
// (changed, inserted or deleted) and all other rows arrows.
struct Spread {
    Spread(std::size_t rows, std::vector<std::tuple<std::size_t, std::size_t, RowKind>> spans) {
        left.assign(rows, kArrow1);
        right.assign(rows, kArrow2);
        for (const auto& [first, end, kind] : spans) {
            // `end` is exclusive, and rows outside the spans stay arrows, which close regions. Two
            // spans that touch have no arrow between them and so form one region.
            for (std::size_t row = first; row < end; ++row) {
                left[row] = kind == RowKind::Inserted ? kFiller : "00401000 nop";
                right[row] = kind == RowKind::Deleted ? kFiller : "00401000 ret";
            }
        }
    }
    ResultModel Model() const {
        return RegionModel(LineView::Of(left), LineView::Of(right), {}, {});
    }
    Lines left;
    Lines right;
};

TEST(OverviewMarks, MarkWhereEachRegionStartsAndMergeWithinAPixel) {
    // 1000 rows on a strip of 100 pixels: ten rows a pixel. Normal and Hard mode results are
    // all differences: the marks stand where regions start, not on every row.
    const Spread spread(1000, {{0, 30, RowKind::Changed},
                               {500, 501, RowKind::Inserted},
                               {700, 720, RowKind::Deleted},
                               {720, 725, RowKind::Inserted},
                               {990, 1000, RowKind::Changed}});
    const ResultModel model = spread.Model();
    const std::vector<OverviewMark> marks = OverviewMarks(model, 100);
    struct Expected {
        int top, height;
        RowKind kind;
    };
    // A mark stands at its region's first row, row * 100 / 1000: row 500 is pixel 50 and row 990
    // is pixel 99. Rows 700 to 724 form one region, so five spans give four marks. A single row is
    // a tenth of a pixel and still gets a height of 1.
    const std::vector<Expected> expected{{0, 1, RowKind::Changed},
                                         {50, 1, RowKind::Inserted},
                                         {70, 1, RowKind::Changed},  // deleted, then inserted
                                         {99, 1, RowKind::Changed}};
    ASSERT_EQ(marks.size(), expected.size());
    for (std::size_t k = 0; k < marks.size(); ++k) {
        EXPECT_EQ(marks[k].top, expected[k].top) << k;
        EXPECT_EQ(marks[k].height, expected[k].height) << k;
        EXPECT_EQ(marks[k].kind, expected[k].kind) << k;
    }
    // Two regions of two kinds starting within one pixel show as changed.
    const Spread mixed(1000, {{300, 303, RowKind::Deleted}, {305, 308, RowKind::Inserted}});
    // Rows 300 and 305 both fall on pixel 30, so the two starts share one mark.
    const std::vector<OverviewMark> one = OverviewMarks(mixed.Model(), 100);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].kind, RowKind::Changed);

    // A pixel maps back to the first row it covers, 50 * 1000 / 100 = 500. Positions outside the
    // strip are held at its ends: 250 counts as pixel 99 and gives 990, and -3 counts as 0.
    EXPECT_EQ(RowAtStrip(1000, 100, 50), 500u);
    EXPECT_EQ(RowAtStrip(1000, 100, 250), 990u);
    EXPECT_EQ(RowAtStrip(1000, 100, -3), 0u);
}

TEST(OverviewMarks, AResultShorterThanTheStripSpreadsEachRowOverSeveralPixels) {
    const Spread spread(4, {{1, 2, RowKind::Deleted}});
    const std::vector<OverviewMark> marks = OverviewMarks(spread.Model(), 100);
    ASSERT_EQ(marks.size(), 1u);
    // 100 pixels for 4 rows is 25 each, so row 1 covers pixels 25 to 49, and pixel 30 maps back to
    // it: 30 * 4 / 100 is 1 in whole numbers.
    EXPECT_EQ(marks[0].top, 25);
    EXPECT_EQ(marks[0].height, 25);
    EXPECT_EQ(RowAtStrip(4, 100, 30), 1u);
    EXPECT_TRUE(OverviewMarks(spread.Model(), 0).empty());
}

TEST(ViewFrame, OutlinesTheShownRowsAtLeastTwoPixelsTallWithinTheStrip) {
    EXPECT_EQ(ViewFrame(1000, 100, 500, 50).top, 50);
    EXPECT_EQ(ViewFrame(1000, 100, 500, 50).bottom, 55);
    EXPECT_EQ(ViewFrame(1000000, 100, 0, 40).bottom, 2) << "a million rows, forty shown";
    // 999960 * 100 / 1000000 rounds down to 99. The strip's edge at 100 then takes precedence over
    // the two-pixel height, so the frame is cut there.
    EXPECT_EQ(ViewFrame(1000000, 100, 999960, 40).top, 99);
    EXPECT_EQ(ViewFrame(1000000, 100, 999960, 40).bottom, 100) << "kept inside the strip";
    EXPECT_EQ(ViewFrame(0, 100, 0, 40).bottom, 0);
}

TEST(ShownDifferingSpans, StandInTheShownTextOfAChangedRowOnly) {
    const Sample sample;
    // Spans count in the shown text, without the address column: "mov eax, 1" and "mov eax, 2"
    // differ in the character at 9, "push 2" and "push 3" in the one at 5.
    EXPECT_EQ(ShownDifferingSpans(sample.model, 0, Side::Left), (std::vector<TextSpan>{{9, 1}}));
    EXPECT_EQ(ShownDifferingSpans(sample.model, 6, Side::Right), (std::vector<TextSpan>{{5, 1}}));
    EXPECT_TRUE(ShownDifferingSpans(sample.model, 1, Side::Right).empty()) << "inserted";
    EXPECT_TRUE(ShownDifferingSpans(sample.model, 2, Side::Left).empty()) << "the arrow row";
}

TEST(GoToAddress, TakesAVaOfEitherFileOrAnRvaAndFallsBackToTheNearestLineBefore) {
    const Sample sample;
    struct Case {
        const char* typed;
        std::optional<std::size_t> row;
        Side side;
        bool exact;
    };
    // 0x10001015 less File 2's base is RVA 0x1015, listed as 00401015; the left side has a filler
    // in that row, so the right side is returned. 401100 falls between 00401015 and 00401200 and
    // takes the earlier one. 401000 is in .text, but the first line there is 00401010, so there is
    // nothing to fall back to.
    const Case cases[] = {
        {"401010", 0, Side::Left, true},              // File 1's VA
        {"0x10001015", 1, Side::Right, true},         // File 2's VA, shown on File 1's base
        {"1201h", 4, Side::Left, true},               // an RVA
        {"401100", 1, Side::Right, false},            // between lines: the nearest before it
        {"403100", 6, Side::Left, false},             // in .data, after its only line
        {"401000", std::nullopt, Side::Left, false},  // before every line of its section
        {"500000", std::nullopt, Side::Left, false},  // in no section
    };
    for (const Case& c : cases) {
        const std::optional<std::uint64_t> address = ParseAddress(c.typed);
        ASSERT_TRUE(address) << c.typed;
        const std::optional<GoToResult> result = GoToAddress(sample.model, *address);
        // Both must agree before either is dereferenced; the `continue` then covers the cases
        // where neither has a value.
        ASSERT_EQ(result.has_value(), c.row.has_value()) << c.typed;
        if (!result) continue;
        EXPECT_EQ(result->place.row, *c.row) << c.typed;
        EXPECT_EQ(result->place.side, c.side) << c.typed;
        EXPECT_EQ(result->exact, c.exact) << c.typed;
    }
    // The last of these has 17 digits, one more than a 64-bit number can take in hexadecimal.
    for (const char* bad : {"", "xyz", "0x", "12 34", "12345678901234567"}) {
        EXPECT_FALSE(ParseAddress(bad)) << bad;
    }
}

TEST(AddressText, ShowsEachFilesOwnVaTheRvaOrTheFileOffset) {
    const ImageLayout file2 = Layout(0x10000000);
    EXPECT_EQ(AddressText(0x401010, file2, AddressForm::VA), "10001010");
    EXPECT_EQ(AddressText(0x401010, file2, AddressForm::RVA), "00001010");
    // RVA 0x1010 less the section's start 0x1000 plus its raw start 0x400 is 0x410.
    EXPECT_EQ(AddressText(0x401010, file2, AddressForm::FileOffset), "00000410");
    // Past the section's raw bytes (virtual size 0x600, raw 0x400) there is no offset.
    EXPECT_EQ(AddressText(0x401500, file2, AddressForm::FileOffset), "");
    ImageLayout wide = file2;
    wide.imageBase = 0x140000000;
    wide.listingBase = 0;
    // With a listing base of 0 the line address is the RVA itself, so the VA is 0x140000000 +
    // 0x1010. It needs more than 32 bits and is shown with 16 digits instead of 8.
    EXPECT_EQ(AddressText(0x1010, wide, AddressForm::VA), "0000000140001010");

    const std::vector<std::uint8_t> image =
        test::PeBuilder::Pe32Plus()
            .ImageBase(0x180000000)
            .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = test::Bytes(16, 0x90)})
            .Build();
    const ImageLayout loaded = LayoutOf(*test::LoadBytes(image), 0);
    EXPECT_EQ(loaded.imageBase, 0x180000000u);
    ASSERT_EQ(loaded.sections.size(), 1u);
    EXPECT_EQ(loaded.sections[0].name, ".text");
    EXPECT_EQ(LineAddress("00401A2F push ebp"), 0x401A2Fu);
    EXPECT_FALSE(LineAddress(kArrowLine1));
    EXPECT_FALSE(LineAddress(""));
}

}  // namespace
}  // namespace ferlo::core
