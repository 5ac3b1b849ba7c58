// The model of an Aligned mode result: header and line rows of each hunk, their kinds, the
// list of differences and the ways through it (F8, go to either file's VA, find).
#include "ui/core/aligned_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/core/find.h"
#include "ui/core/go_to.h"
#include "ui/core/navigation.h"
#include "ui/core/overview.h"
#include "ui/core/summary_bar.h"

namespace ferlo::core {
namespace {

using namespace ferlo::aligned;

// File 1 at 0x400000, File 2 at 0x10000000, each with .text at 0x1000 and .data at 0x3000.
ImageLayout Layout(std::uint64_t base) {
    return {base,
            base,
            {{".text", 0x1000, 0x600, 0x400, 0x600}, {".data", 0x3000, 0x200, 0xA00, 0x200}}};
}

LineRange Lines(AlignedResult& result, std::vector<std::string> lines) {
    const LineRange range{static_cast<std::uint32_t>(result.lines.size()),
                          static_cast<std::uint32_t>(lines.size())};
    for (const std::string& line : lines) result.lines.Append(line);
    return range;
}

AlignedHunk Hunk(HunkKind kind, std::string where, std::uint64_t start1, std::uint64_t end1,
                 std::uint64_t start2, std::uint64_t end2) {
    AlignedHunk hunk;
    hunk.kind = kind;
    hunk.where = std::move(where);
    hunk.file1 = {".text", start1, end1};
    hunk.file2 = {".text", start2, end2};
    return hunk;
}

FunctionChange Function(std::string name, std::optional<std::uint64_t> va1,
                        std::optional<std::uint64_t> va2, FunctionStatus status) {
    FunctionChange function;
    function.name = std::move(name);
    function.va1 = va1;
    function.va2 = va2;
    function.status = status;
    return function;
}

// main changed in two hunks (the second one side longer), a data hunk, sub_401200 moved,
// helper added; .rsrc removed; an import added; one header field changed, another one only by
// build noise.
struct Sample {
    Sample() {
        AlignedHunk a =
            Hunk(HunkKind::Changed, "main+10h", 0x401010, 0x401015, 0x10001010, 0x10001015);
        a.explanation = "constant 1 -> 2";
        a.lines1 = Lines(result, {"00401010 mov eax, 00000001h"});
        a.lines2 = Lines(result, {"10001010 mov eax, 00000002h"});
        AlignedHunk b =
            Hunk(HunkKind::Changed, "main+20h", 0x401020, 0x401022, 0x10001020, 0x10001023);
        b.lines1 = Lines(result, {"00401020 push eax"});
        b.lines2 = Lines(result, {"10001020 push ebx", "10001021 ret"});
        AlignedHunk data =
            Hunk(HunkKind::Changed, ".data+4", 0x403004, 0x403008, 0x10003004, 0x10003008);
        data.code = false;
        data.lines1 = Lines(result, {"00403004 dd 00000001h"});
        data.lines2 = Lines(result, {"10003004 dd 00000002h"});
        AlignedHunk moved =
            Hunk(HunkKind::Moved, "sub_401200", 0x401200, 0x401210, 0x10001300, 0x10001310);
        AlignedHunk added =
            Hunk(HunkKind::Inserted, "helper", 0x401400, 0x401400, 0x10001400, 0x10001402);
        added.lines2 = Lines(result, {"10001400 nop", "10001401 ret"});
        result.hunks = {a, b, data, moved, added};
        result.functions = {Function("main", 0x401000, 0x10001000, FunctionStatus::Changed),
                            Function("sub_401200", 0x401200, 0x10001300, FunctionStatus::Moved),
                            Function("helper", std::nullopt, 0x10001400, FunctionStatus::Added)};
        result.sections = {{".text", SectionStatus::Differs, true, 0, false, "code", false},
                           {".rsrc", SectionStatus::Removed, false, 0, false, "", false}};
        result.headers = {{"CheckSum", "1", "2", true, true},
                          {"MajorImageVersion", "1", "2", true, false}};
        result.tables = {{aligned::TableKind::Imports, aligned::TableChangeKind::Added,
                          "import added: ", "", "KERNEL32.dll!Sleep"}};
        model = AlignedModel(result, left, right, Layout(0x400000), Layout(0x10000000));
    }
    AlignedResult result;
    LineStore left, right;
    ResultModel model;
};

TEST(AlignedModel, EachHunkIsAHeaderRowAndItsLinesWithTheShorterSideFilled) {
    const Sample sample;
    const ResultModel& model = sample.model;
    const std::vector<RowKind> kinds{
        RowKind::HunkHeader, RowKind::HunkHeader, RowKind::Changed,   // main+10h, explained
        RowKind::HunkHeader, RowKind::Changed,    RowKind::Inserted,  // main+20h
        RowKind::HunkHeader, RowKind::Changed,                        // .data+4
        RowKind::HunkHeader, RowKind::Moved,                          // sub_401200
        RowKind::HunkHeader, RowKind::Inserted,   RowKind::Inserted,  // helper
        RowKind::Deleted,                                             // .rsrc removed
        RowKind::Inserted,                                            // import added
        RowKind::Changed};                                            // MajorImageVersion
    ASSERT_EQ(model.RowCount(), kinds.size());
    for (std::size_t row = 0; row < kinds.size(); ++row)
        EXPECT_EQ(model.KindOf(row), kinds[row]) << row;
    EXPECT_EQ(model.Text(0, Side::Left), "changed main+10h: File 1 00401010-00401015");
    EXPECT_EQ(model.Text(0, Side::Right), "changed main+10h: File 2 10001010-10001015");
    EXPECT_EQ(model.Text(1, Side::Left), "  constant 1 -> 2");
    EXPECT_EQ(model.Text(1, Side::Right), "  constant 1 -> 2");
    EXPECT_EQ(model.Text(5, Side::Left), "");
    EXPECT_EQ(model.SideKind(5, Side::Left), LineKind::Filler);
    EXPECT_EQ(model.Text(5, Side::Right), "10001021 ret");
    EXPECT_EQ(model.Text(9, Side::Left), "00401200 sub_401200");
    EXPECT_EQ(model.Text(9, Side::Right), "10001300 sub_401200");
    EXPECT_EQ(model.SideKind(11, Side::Left), LineKind::Filler);
    EXPECT_EQ(model.Text(13, Side::Left), "section .rsrc removed");
    EXPECT_EQ(model.SideKind(13, Side::Right), LineKind::Filler);
    EXPECT_EQ(model.SideKind(14, Side::Left), LineKind::Filler);
    EXPECT_EQ(model.Text(14, Side::Right), "import added: KERNEL32.dll!Sleep");
    EXPECT_EQ(model.Text(15, Side::Left), "header MajorImageVersion: 00000001");
    EXPECT_EQ(model.Text(15, Side::Right), "header MajorImageVersion: 00000002");

    const std::vector<std::pair<std::size_t, RowKind>> hunks{
        {0, RowKind::Changed},   {3, RowKind::Changed},   {6, RowKind::Changed},
        {8, RowKind::Moved},     {10, RowKind::Inserted}, {13, RowKind::Deleted},
        {14, RowKind::Inserted}, {15, RowKind::Changed}};
    ASSERT_EQ(model.Hunks().size(), hunks.size());
    for (std::size_t h = 0; h < hunks.size(); ++h) {
        EXPECT_EQ(model.Hunks()[h].first, hunks[h].first);
        EXPECT_EQ(model.Hunks()[h].kind, hunks[h].second);
    }
    EXPECT_EQ(model.Hunks().back().end, kinds.size());
}

TEST(AlignedModel, TheListNamesFunctionsAndOtherHunksThenWhatHasNoHunkOfItsOwn) {
    const Sample sample;
    const ResultModel& model = sample.model;
    const std::vector<std::pair<std::string, std::optional<std::size_t>>> entries{
        {"changed main", 0},
        {"changed .data+4", 2},
        {"moved sub_401200", 3},
        {"added helper", 4},
        {"section .rsrc removed", 5},
        {"import added: KERNEL32.dll!Sleep", 6},
        {"header MajorImageVersion: 00000001 -> 00000002", 7}};
    ASSERT_EQ(model.Entries().size(), entries.size());
    for (std::size_t e = 0; e < entries.size(); ++e) {
        EXPECT_EQ(model.EntryText(e), entries[e].first);
        EXPECT_EQ(model.Entries()[e].hunk, entries[e].second) << e;
    }
    // main's second hunk comes under main's entry.
    const std::vector<std::size_t> entryOfHunk{0, 0, 1, 2, 3};
    for (std::size_t h = 0; h < entryOfHunk.size(); ++h)
        EXPECT_EQ(model.EntryOfHunk(h), entryOfHunk[h]);
}

TEST(AlignedModel, TheStripMarksEveryDifferingRowNotOnlyWhereHunksStart) {
    const Sample sample;
    const std::vector<OverviewMark> marks =
        OverviewMarks(sample.model, static_cast<int>(sample.model.RowCount()));
    // main+20h: its header at row 3, a changed row, then an inserted one.
    const auto inserted = std::find_if(marks.begin(), marks.end(), [](const OverviewMark& m) {
        return m.top == 5 && m.kind == RowKind::Inserted;
    });
    EXPECT_NE(inserted, marks.end());
    EXPECT_TRUE(std::none_of(marks.begin(), marks.end(), [](const OverviewMark& m) {
        return m.top == 0 || m.top == 3;
    })) << "header rows are no mark";
}

TEST(AlignedSummary, SaysWhatTheCommandLinesSummarySaysAndLeadsToEachPartsFirstHunk) {
    Sample sample;
    AlignedResult& result = sample.result;
    for (const auto& [hunk, function] : {std::pair{std::size_t{0}, 0u},
                                         {std::size_t{1}, 0u},
                                         {std::size_t{3}, 1u},
                                         {std::size_t{4}, 2u}})
        result.hunks[hunk].function = function;
    const ResultModel model =
        AlignedModel(result, sample.left, sample.right, Layout(0x400000), Layout(0x10000000));
    using Entry = SummaryEntry;
    EXPECT_EQ(AlignedSummary(result, model),
              (std::vector<Entry>{{"1 function changed", 0},
                                  {"1 added", 4},
                                  {"0 removed", std::nullopt},
                                  {"1 moved", 3},
                                  {".text: code differs", std::nullopt},
                                  {".rsrc: removed", 5},
                                  {"1 table entry", 6},
                                  {"1 header field", 7},
                                  {"build noise: 1 field", std::nullopt}}));
    // A data section's entry leads to its first hunk.
    result.sections[0] = {".data", SectionStatus::Differs, false, 4, false, "bytes", false};
    EXPECT_EQ(AlignedSummary(result, model)[4], (Entry{".data: 4 bytes changed", 2}));
}

TEST(AlignedModel, F8WalksTheHunksAndGoToFindsEitherFilesVa) {
    const Sample sample;
    const ResultModel& model = sample.model;
    std::size_t row = 0;
    std::vector<std::size_t> walk;
    for (int i = 0; i < 8; ++i) {
        const HunkStep step = *StepHunk(model, row, Direction::Forward);
        walk.push_back(step.hunk);
        row = model.Hunks()[step.hunk].first;
    }
    EXPECT_EQ(walk, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7, 0}));

    struct Case {
        std::uint64_t address;
        std::size_t row;
        Side side;
        bool exact;
    };
    const Case cases[] = {
        {0x401020, 4, Side::Left, true},      // File 1's VA
        {0x10001021, 5, Side::Right, true},   // File 2's VA, a line File 1 has no twin of
        {0x10003006, 7, Side::Right, false},  // inside a data line: the line before it
        {0x1200, 9, Side::Left, true},        // an RVA
    };
    for (const Case& c : cases) {
        const std::optional<GoToResult> found = GoToAddress(model, c.address);
        ASSERT_TRUE(found) << std::hex << c.address;
        EXPECT_EQ(found->place.row, c.row) << std::hex << c.address;
        EXPECT_EQ(found->place.side, c.side) << std::hex << c.address;
        EXPECT_EQ(found->exact, c.exact) << std::hex << c.address;
    }

    const std::optional<FindHit> hit =
        FindText(model, "constant 1", {2, Side::Left}, Direction::Forward);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->place.row, 1u);  // the explanation's own row
    EXPECT_TRUE(hit->wrapped);
}

}  // namespace
}  // namespace ferlo::core
