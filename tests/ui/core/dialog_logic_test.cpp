// The dialogs' logic without their windows: the section chooser's rows and choice, the Options
// states, the update prompt, the file dialogs' filters.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "tests/ui/core/fake_window.h"
#include "ui/core/options_states.h"
#include "ui/core/section_chooser.h"
#include "ui/core/update_prompt.h"
#include "ui/core/utf8_path.h"

namespace ferlo::core_test {
namespace {

using test::PeBuilder;

// Each section gets sixteen 0x90 bytes and the next 0x1000 step, so two names land at 0x1000 and
// 0x2000 without overlap. The builder is taken by value, so a temporary such as Pe32() can be
// passed and the caller's own builder stays as it was.
std::vector<std::uint8_t> WithSections(PeBuilder builder, const std::vector<std::string>& names) {
    std::uint32_t address = 0x1000;
    for (const std::string& name : names) {
        builder.AddSection(
            {.name = name, .virtualAddress = address, .bytes = test::Bytes(16, 0x90)});
        address += 0x1000;
    }
    return builder.Build();
}

// Open succeeds without a message in all four cases; what differs is whether there are rows. When
// the second file is of another kind, is no image or is missing, the first list is empty too,
// although image1 has two sections.
TEST(SectionChooser, ListsBothTablesOnlyForImagesOfOneKind) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image2;
        std::size_t rows1;
        std::size_t rows2;
    };
    const std::vector<std::uint8_t> image1 = WithSections(PeBuilder::Pe32(), {".text", ".data"});
    const Case cases[] = {
        {"two 32-bit images", WithSections(PeBuilder::Pe32(), {"a", "b", "c"}), 2, 3},
        {"32-bit and 64-bit", WithSections(PeBuilder::Pe32Plus(), {"a"}), 0, 0},
        {"not an image", std::vector<std::uint8_t>(600, 'x'), 0, 0},
        {"no such file", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        FakePlatform platform;
        core::SectionChooser chooser;
        chooser.path1 = core::Utf8FromPath(test::WriteFile(dir.Path() / "1.exe", image1));
        chooser.path2 = core::Utf8FromPath(dir.Path() / "2.exe");
        // An empty byte vector stands for the missing file: nothing is written, and path2 still
        // names a file in the folder.
        if (!c.image2.empty()) test::WriteFile(dir.Path() / "2.exe", c.image2);
        EXPECT_TRUE(chooser.Open(platform));
        EXPECT_EQ(chooser.Rows1().size(), c.rows1);
        EXPECT_EQ(chooser.Rows2().size(), c.rows2);
        EXPECT_TRUE(platform.messages.empty());
    }
}

// path1 stays empty here, and that alone is enough for Open to return false after a single
// message.
TEST(SectionChooser, AnEmptyPathEndsItWithItsMessage) {
    FakePlatform platform;
    core::SectionChooser chooser;
    chooser.path2 = "/x/b.exe";
    EXPECT_FALSE(chooser.Open(platform));
    EXPECT_EQ(platform.messages, std::vector<std::string>{"Please select files to be compared."});
}

// Open is not called, so OK is judged from the two row indices alone. Row 0 counts as a choice and
// -1 as none. A fresh chooser is refused, and so is one with only section1 set, which shows that
// both start out unset.
TEST(SectionChooser, OkNeedsARowInBothLists) {
    core::SectionChooser chooser;
    EXPECT_FALSE(chooser.OnOk());
    chooser.section1 = 0;
    EXPECT_FALSE(chooser.OnOk());
    chooser.section2 = 3;
    EXPECT_TRUE(chooser.OnOk());
    chooser.section1 = -1;
    EXPECT_FALSE(chooser.OnOk());
}

TEST(SectionChooser, CellsNamesHeadingsAndTheCopiedRow) {
    SectionHeader header{};
    // The bytes after the zero check that the name ends at the first zero: the cell reads ".text",
    // without the "xy" behind it.
    const char name[8] = {'.', 't', 'e', 'x', 't', 0, 'x', 'y'};
    std::memcpy(header.name, name, sizeof name);
    header.virtualAddress = 0x1000;
    header.virtualSize = 0x10;
    header.pointerToRawData = 0x400;
    header.sizeOfRawData = 0x200;
    header.characteristics = 0x60000020;
    const core::SectionRow row = core::SectionRowCells(header);
    // Numbers become eight hex digits, so 0x400 reads 00000400. Every cell except the last carries
    // two trailing spaces, which belong to the cell's text.
    EXPECT_EQ(row, (core::SectionRow{".text  ", "00001000  ", "00000010  ", "00000400  ",
                                     "00000200  ", "60000020"}));
    // The copied row puts one more space after each cell, the last one included. With the cells'
    // own two spaces that makes three between columns and one at the end.
    EXPECT_EQ(core::RowClipboardText({row.begin(), row.end()}),
              ".text   00001000   00000010   00000400   00000200   60000020 ");

    // A name that fills all eight bytes has no terminator, so reading has to stop at the array's
    // end.
    const std::uint8_t full[8] = {'1', '2', '3', '4', '5', '6', '7', '8'};
    EXPECT_EQ(core::SectionNameText(full), "12345678");
    // 0xC3 0xA9 is one two-byte UTF-8 character and comes through unchanged.
    const std::uint8_t utf8[8] = {0xC3, 0xA9, 'a', 0, 0, 0, 0, 0};
    EXPECT_EQ(core::SectionNameText(utf8),
              "\xC3\xA9"
              "a");
    // 0xFF cannot occur in UTF-8. The whole name then becomes empty; the valid "a" before it is
    // not kept.
    const std::uint8_t notUtf8[8] = {'a', 0xFF, 'b', 0, 0, 0, 0, 0};
    EXPECT_EQ(core::SectionNameText(notUtf8), "");
    EXPECT_EQ(core::SectionHeadings("File 1|V Addr.|Sign"),
              (std::vector<std::string>{"File 1", "V Addr.", "Sign"}));
}

TEST(OptionStates, TheDialogShowsTheRecordAndTakesItsStatesBack) {
    struct Case {
        std::int32_t singleSection, scanMode, alignedMode, autoCheckUpdate;
        core::OptionStates shown;
    };
    using core::MethodButton;
    // scanMode 0 shows as Hard and 1 as Normal, but alignedMode 1 wins over either, as the last
    // two rows show with scanMode 0 and 1. singleSection goes straight to the range and
    // autoCheckUpdate to the check box.
    const Case cases[] = {
        {1, 0, 0, 0, {1, MethodButton::Hard, false}},
        {0, 1, 0, 1, {0, MethodButton::Normal, true}},
        {0, 0, 1, 1, {0, MethodButton::Aligned, true}},
        {1, 1, 1, 0, {1, MethodButton::Aligned, false}},
    };
    for (const Case& c : cases) {
        CompareOptions options(std::filesystem::path("/nonexistent/option.ini"));
        options.singleSection = c.singleSection;
        options.scanMode = c.scanMode;
        options.alignedMode = c.alignedMode;
        options.autoCheckUpdate = c.autoCheckUpdate;
        const core::OptionStates states = core::StatesOf(options);
        EXPECT_EQ(states.range, c.shown.range);
        EXPECT_EQ(states.method, c.shown.method);
        EXPECT_EQ(states.autoCheck, c.shown.autoCheck);
        // The states go into a second record, so the values compared below come from TakeStates
        // and not from the record they were read from. scanMode has to be set beforehand because
        // the Aligned button does not say which of the other two modes was chosen.
        CompareOptions taken(std::filesystem::path("/nonexistent/option.ini"));
        taken.scanMode = c.scanMode;  // Aligned mode leaves the Normal / Hard choice
        core::TakeStates(states, taken);
        EXPECT_EQ(taken.singleSection, c.singleSection);
        EXPECT_EQ(taken.scanMode, c.scanMode);
        EXPECT_EQ(taken.alignedMode, c.alignedMode);
        EXPECT_EQ(taken.autoCheckUpdate, c.autoCheckUpdate);
    }
    // Leaving Aligned mode for Hard mode.
    CompareOptions options(std::filesystem::path("/nonexistent/option.ini"));
    options.alignedMode = 1;
    // Picking Hard has to clear alignedMode as well; if it stayed 1, the dialog would show Aligned
    // again the next time.
    core::TakeStates({0, MethodButton::Hard, false}, options);
    EXPECT_EQ(options.alignedMode, 0);
    EXPECT_EQ(options.scanMode, 0);
}

TEST(UpdatePrompt, AsksInAnOwnerlessBoxFromTheChecksThreadAndOpensThePage) {
    FakePlatform platform;
    core::PlatformUpdatePrompt prompt(platform);
    for (bool answer : {true, false}) {
        platform.noticeAnswer = answer;
        // Starts as the opposite of the expected answer, so the check below fails unless the
        // prompt's result really arrives.
        bool confirmed = !answer;
        // The fake closes the box inside NoticeBox, on this same thread, so no message loop is
        // needed. The join comes before confirmed is read, so the two threads do not race on it.
        std::thread([&] { confirmed = prompt.ShowNewVersionFound(); }).join();
        EXPECT_EQ(confirmed, answer);
    }
    EXPECT_EQ(platform.notices, std::vector<std::string>(2, "Attention:New Version Found."));
    prompt.OpenPage("http://example.org/ferlo.html");
    EXPECT_EQ(platform.opened, std::vector<std::string>{"http://example.org/ferlo.html"});
    CompareOptions options(std::filesystem::path("/nonexistent/option.ini"));
    // The fake platform counts the thread and drops its procedure, so the check itself does not
    // run in this test.
    core::CheckForUpdatesNow(platform, options);
    EXPECT_EQ(platform.threadsStarted, 1);
}

TEST(FileFilters, FilterTextSplitsIntoPairs) {
    // The closing double bar ends the list and adds no third, empty pair. The size is asserted
    // first because the lines below index the second filter.
    const std::vector<core::FileFilter> filters = core::ParseFilterText("Text|*.txt|All|*.*||");
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[1].shown, "All");
    EXPECT_EQ(filters[1].patterns, "*.*");
    EXPECT_TRUE(core::ParseFilterText("").empty());
}

// In "*.html;*.htm" the part before the semicolon decides, so html wins over the txt passed in.
TEST(FileFilters, TheChosenFilterGivesTheExtension) {
    // The first pattern's single extension, else the request's own.
    EXPECT_EQ(core::FilterExtension({"HTML", "*.html;*.htm"}, "txt"), "html");
    // A wildcard after the dot names no extension, and a bare "*" has no dot at all; both fall
    // back to the request's txt.
    EXPECT_EQ(core::FilterExtension({"All", "*.*"}, "txt"), "txt");
    EXPECT_EQ(core::FilterExtension({"Any", "*"}, "txt"), "txt");
    EXPECT_EQ(core::FilterExtension({"Logs", "log?.txt"}, "txt"), "txt");
}

}  // namespace
}  // namespace ferlo::core_test
