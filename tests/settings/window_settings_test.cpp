// The window's own sections of option.ini: written beside the options, read back alike.

#include "settings/window_settings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "settings/compare_options.h"
#include "tests/settings/temp_dir.h"

namespace ferlo {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// A file that holds options but no window section, with CR LF line ends as the exact comparison
// below needs them.
constexpr std::string_view kOptionsOnly =
    "[DI_Ruvidad]\r\n"
    "Compare_Single_Section=00000000\r\n"
    "Compare_Scan_Mode=00000000\r\n"
    "Auto_Check_Update=00000000\r\n";

// Loading such a file must give the defaults, and saving window settings into it must leave the
// options as they were, byte for byte.
TEST(WindowSettings, AFileWrittenBeforeGivesTheDefaultsAndKeepsItsOptions) {
    TempDir dir;
    const std::filesystem::path ini = dir / "option.ini";
    WriteBytes(ini, kOptionsOnly);
    const WindowSettings loaded = WindowSettings::Load(ini);
    EXPECT_FALSE(loaded.place);
    EXPECT_TRUE(loaded.splitter.empty());
    EXPECT_EQ(loaded.addressForm, 0);
    EXPECT_TRUE(loaded.recent.empty());

    WindowSettings changed;
    // A negative position is a valid place, for a window partly beyond the left edge of the
    // screen.
    changed.place = WindowPlace{-20, 40, 1200, 800, true};
    changed.recent = {{" /a b/one.exe ", "/x/two.exe"}};
    changed.Save(ini);
    const std::string text = ReadBytes(ini);
    // Compares only the start of the file, so the new sections have to come after the old text and
    // may not change it.
    EXPECT_EQ(text.substr(0, kOptionsOnly.size()), kOptionsOnly);
    // Reading the options back also shows that the added sections do not confuse their reader.
    const CompareOptions options(ini);
    EXPECT_EQ(options.singleSection, 0);
    EXPECT_EQ(options.scanMode, 0);
    EXPECT_EQ(options.autoCheckUpdate, 0);
}

TEST(WindowSettings, EverythingSavedReadsBackAndShorterRecentListsEmptyTheirOldSlots) {
    TempDir dir;
    const std::filesystem::path ini = dir / "option.ini";
    WindowSettings saved;
    saved.place = WindowPlace{-20, 40, 1200, 800, true};
    saved.splitter = {0, 590, 590};
    saved.addressForm = 2;
    // Ten pairs fill every slot, so the shorter list saved further down has old entries to clear.
    for (int i = 0; i < 10; ++i) saved.recent.push_back({"/p/" + std::to_string(i), "/q"});
    // Spaces at the ends of a value are easily lost in an INI file; this name must come back with
    // both of them.
    saved.recent[3].file1 = " spaced name ";
    saved.Save(ini);
    WindowSettings loaded = WindowSettings::Load(ini);
    // Has to be an ASSERT, since the next lines read through the optional. The size check below
    // guards the index in the same way.
    ASSERT_TRUE(loaded.place);
    EXPECT_EQ(loaded.place->x, -20);
    EXPECT_EQ(loaded.place->width, 1200);
    EXPECT_TRUE(loaded.place->maximized);
    EXPECT_EQ(loaded.splitter, (std::vector<int>{0, 590, 590}));
    EXPECT_EQ(loaded.addressForm, 2);
    ASSERT_EQ(loaded.recent.size(), 10u);
    EXPECT_EQ(loaded.recent[3].file1, " spaced name ");

    // Saved over the same file, where pairs 3 to 10 still have entries. If Save left those alone,
    // ten pairs would be read back and not two.
    saved.recent.resize(2);
    saved.Save(ini);
    EXPECT_EQ(WindowSettings::Load(ini).recent.size(), 2u);
}

TEST(WindowSettings, ValuesThatAreNoNumbersKeepTheDefaults) {
    TempDir dir;
    const std::filesystem::path ini = dir / "option.ini";
    // One bad part spoils the whole setting: "ten" discards the place although X, Width and Height
    // are numbers, and -2 discards the splitter list together with its 1. The 7 is a number, yet
    // it is not accepted as an address form, so the default 0 stays.
    WriteBytes(ini,
               "[Ferlo_Window]\nX=10\nY=ten\nWidth=800\nHeight=600\nSplitter=1,-2\n"
               "Address_Column=7\n[Ferlo_Recent]\nPair1_File1=/a\n");
    const WindowSettings loaded = WindowSettings::Load(ini);
    EXPECT_FALSE(loaded.place);
    EXPECT_TRUE(loaded.splitter.empty());
    EXPECT_EQ(loaded.addressForm, 0);
    EXPECT_TRUE(loaded.recent.empty());  // a pair needs both files
}

TEST(RememberPair, PutsThePairFirstOnceAndKeepsTheLastTen) {
    WindowSettings settings;
    // A reference to the list inside settings, so it shows the state after each call.
    std::vector<RecentFiles>& recent = settings.recent;
    // Adds a0 to a11, two more than there are slots. The newest goes first, so a0 and a1 drop out
    // and a2 is last.
    for (int i = 0; i < 12; ++i) settings.RememberPair("a" + std::to_string(i), "b");
    ASSERT_EQ(recent.size(), RecentPairSlots);
    EXPECT_EQ(recent.front().file1, "a11");
    EXPECT_EQ(recent.back().file1, "a2");
    // a5 is already in the list, so it moves to the front, the size stays the same and a11 becomes
    // second.
    settings.RememberPair("a5", "b");
    EXPECT_EQ(recent.size(), RecentPairSlots);
    EXPECT_EQ(recent.front().file1, "a5");
    EXPECT_EQ(recent[1].file1, "a11");
    // Counts the entries to show that the old place of a5 is gone, which the checks of the front
    // would not reveal.
    EXPECT_EQ(std::count_if(recent.begin(), recent.end(),
                            [](const RecentFiles& pair) { return pair.file1 == "a5"; }),
              1);
}

}  // namespace
}  // namespace ferlo
