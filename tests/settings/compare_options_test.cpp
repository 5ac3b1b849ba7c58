// The options record and option.ini: the flag rule, the written form, and safe saving.

#include "settings/compare_options.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include "settings/ini_file.h"
#include "tests/settings/temp_dir.h"

namespace ferlo {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

constexpr std::string_view DefaultsFile =
    "[DI_Ruvidad]\r\n"
    "Compare_Single_Section=00000001\r\n"
    "Compare_Scan_Mode=00000001\r\n"
    "Auto_Check_Update=00000001\r\n";
// What a first start writes: the three flags as ever, and the Aligned method it started with.
constexpr std::string_view FirstStartFile =
    "[DI_Ruvidad]\r\n"
    "Compare_Single_Section=00000001\r\n"
    "Compare_Scan_Mode=00000001\r\n"
    "Auto_Check_Update=00000001\r\n"
    "[Ferlo_Options]\r\n"
    "Aligned_Mode=00000001\r\n";

class OptionsFileTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::filesystem::path ini = dir / "option.ini";
};

TEST_F(OptionsFileTest, NoFileGivesTheDefaultsAndAlignedModeAndTheFirstSaveWritesThem) {
    CompareOptions options(ini);
    EXPECT_EQ(options.singleSection, 1);
    EXPECT_EQ(options.scanMode, 1);
    EXPECT_EQ(options.autoCheckUpdate, 1);
    EXPECT_EQ(options.alignedMode, 1);
    EXPECT_EQ(options.updatePageUrl, DefaultUpdatePageUrl());
    EXPECT_FALSE(std::filesystem::exists(ini));  // not created before the save

    EXPECT_EQ(options.Save(), 1);
    EXPECT_EQ(ReadBytes(ini), FirstStartFile);
    EXPECT_EQ(CompareOptions(ini).alignedMode, 1);
}

TEST_F(OptionsFileTest, OnlyTheLastCharacterOfAValueCounts) {
    const std::string longOnes(IniValueLimit, '1');
    const struct {
        std::string value;
        std::int32_t flag;
    } cases[] = {
        {"0", 0},
        {"10", 0},
        {"00000000", 0},
        {"  0  ", 0},     // spaces around a value are not part of it
        {"\"0\"", 0},     // nor are enclosing quotes
        {"\xC4\xB7", 0},  // U+0137: 0x37 above a multiple of 0x100
        {"1", 1},
        {"A", 1},
        {"no", 1},
        {"FALSE", 1},
        {"f", 1},
        {"\xC4\xB8", 1},  // U+0138
        {"", 1},
        {longOnes + "0", 1},                             // the 4096th character is cut off
        {std::string(IniValueLimit - 1, '1') + "0", 0},  // the 4095th is still read
    };
    for (const auto& c : cases) {
        WriteBytes(ini, "[DI_Ruvidad]\r\nCompare_Single_Section=" + c.value + "\r\n");
        EXPECT_EQ(CompareOptions(ini).singleSection, c.flag) << '"' << c.value.substr(0, 20) << '"';
    }
}

TEST_F(OptionsFileTest, MissingKeysAndAMissingSectionReadAsOne) {
    WriteBytes(ini, "[DI_Ruvidad]\r\nCompare_Scan_Mode=00000000\r\n");
    CompareOptions some(ini);
    EXPECT_EQ(some.singleSection, 1);
    EXPECT_EQ(some.scanMode, 0);
    EXPECT_EQ(some.autoCheckUpdate, 1);

    WriteBytes(ini, "[Elsewhere]\r\nCompare_Single_Section=0\r\nCompare_Scan_Mode=0\r\n");
    CompareOptions none(ini);
    EXPECT_EQ(none.singleSection + none.scanMode + none.autoCheckUpdate, 3);
}

TEST_F(OptionsFileTest, SaveRoundTripsEveryFlag) {
    CompareOptions options(ini);
    options.singleSection = 0;
    options.scanMode = 0;
    options.autoCheckUpdate = 0;
    options.Save();
    CompareOptions reread(ini);
    EXPECT_EQ(reread.singleSection, 0);
    EXPECT_EQ(reread.scanMode, 0);
    EXPECT_EQ(reread.autoCheckUpdate, 0);
}

TEST_F(OptionsFileTest, SaveKeepsOtherSectionsCommentsAndKeysInOtherLetterCase) {
    WriteBytes(ini,
               "; written by hand\n"
               "[Other]\n"
               "Compare_Scan_Mode=keep me\n"
               "\n"
               "[di_ruvidad]\n"
               "compare_scan_mode = 1\n"
               "; the update page\n"
               "update_page_url=http://updates.example/ferlo.html\n"
               "\n"
               "[Tail]\n"
               "x=1");
    CompareOptions options(ini);
    EXPECT_EQ(options.updatePageUrl, "http://updates.example/ferlo.html");
    options.singleSection = 0;
    options.scanMode = 0;
    options.Save();
    EXPECT_EQ(ReadBytes(ini),
              "; written by hand\n"
              "[Other]\n"
              "Compare_Scan_Mode=keep me\n"
              "\n"
              "[di_ruvidad]\n"
              "compare_scan_mode=00000000\n"
              "; the update page\n"
              "update_page_url=http://updates.example/ferlo.html\n"
              "Compare_Single_Section=00000000\n"
              "Auto_Check_Update=00000001\n"
              "\n"
              "[Tail]\n"
              "x=1");
}

// Aligned mode lives in a section of its own: a file written before reads as it did and is
// saved as it was; choosing Aligned leaves the three keys saying what they said.
TEST_F(OptionsFileTest, AlignedModeKeepsTheThreeKeysAndAnOldFileAsItWas) {
    WriteBytes(ini, DefaultsFile);
    CompareOptions old(ini);
    EXPECT_EQ(old.alignedMode, 0);
    old.Save();
    EXPECT_EQ(ReadBytes(ini), DefaultsFile);

    old.alignedMode = 1;
    old.scanMode = 0;  // Hard mode, for when Aligned mode is left
    old.Save();
    EXPECT_EQ(ReadBytes(ini),
              "[DI_Ruvidad]\r\n"
              "Compare_Single_Section=00000001\r\n"
              "Compare_Scan_Mode=00000000\r\n"
              "Auto_Check_Update=00000001\r\n"
              "[Ferlo_Options]\r\n"
              "Aligned_Mode=00000001\r\n");
    CompareOptions aligned(ini);
    EXPECT_EQ(aligned.alignedMode, 1);
    EXPECT_EQ(aligned.scanMode, 0);

    aligned.alignedMode = 0;  // once written, the key says when Aligned mode was left
    aligned.Save();
    EXPECT_EQ(CompareOptions(ini).alignedMode, 0);
    EXPECT_NE(ReadBytes(ini).find("Aligned_Mode=00000000\r\n"), std::string::npos);

    WriteBytes(ini, "[Ferlo_Options]\r\nAligned_Mode=\r\n");  // present but empty
    EXPECT_EQ(CompareOptions(ini).alignedMode, 0);
}

TEST_F(OptionsFileTest, TheUpdatePageAddressIsReadButNeverWritten) {
    CompareOptions options(ini);
    options.updatePageUrl = "http://somewhere.example/";
    options.Save();
    EXPECT_EQ(ReadBytes(ini), FirstStartFile);
}

TEST_F(OptionsFileTest, AnUnreadableFileIsNeverReplaced) {
    std::filesystem::create_directory(ini);  // exists, but no file to read
    EXPECT_FALSE(CIniFile(ini).SetValue("DI_Ruvidad", "Compare_Scan_Mode", "00000000"));
    EXPECT_TRUE(std::filesystem::is_directory(ini));
}

TEST_F(OptionsFileTest, LineBreaksInNamesOrValuesAreRefused) {
    const CIniFile file(ini);
    EXPECT_FALSE(file.SetValue("DI_Ruvidad", "Key", "1\r\n[Injected]"));
    EXPECT_FALSE(file.SetValue("DI_Ruvidad", "Key\nx", "1"));
    EXPECT_FALSE(std::filesystem::exists(ini));
}

// A process that dies half-way through writing the new file (here: it exceeds its file size
// limit and gets SIGXFSZ, which no permission of root's overrides) leaves the old file whole.
TEST_F(OptionsFileTest, ACrashWhileSavingLeavesTheOldFileIntact) {
    const std::string old =
        "[DI_Ruvidad]\r\nCompare_Single_Section=00000000\r\n; a comment to keep\r\n";
    WriteBytes(ini, old);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit noCore{0, 0};
        const rlimit tenBytes{10, 10};
        setrlimit(RLIMIT_CORE, &noCore);
        setrlimit(RLIMIT_FSIZE, &tenBytes);
        CompareOptions options(ini);
        options.Save();
        _exit(0);  // not reached: the first write past ten bytes kills the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;

    EXPECT_EQ(ReadBytes(ini), old);
    std::size_t leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        if (entry.path() == ini) continue;
        EXPECT_EQ(entry.file_size(), 10u) << entry.path();
        ++leftovers;
    }
    EXPECT_EQ(leftovers, 1u);  // the half-written new file, beside the old one

    // The next start reads the old file, and the next save goes through.
    CompareOptions options(ini);
    EXPECT_EQ(options.singleSection, 0);
    options.Save();
    EXPECT_EQ(CompareOptions(ini).singleSection, 0);
    EXPECT_NE(ReadBytes(ini).find("Compare_Scan_Mode=00000001\r\n"), std::string::npos);
}

TEST(HexText, EightUpperCaseDigitsWithTheUpperHalfInFrontWhenNegative) {
    EXPECT_EQ(HexText(0), "00000000");
    EXPECT_EQ(HexText(1), "00000001");
    EXPECT_EQ(HexText(0xABC), "00000ABC");
    EXPECT_EQ(HexText(INT32_MAX), "7FFFFFFF");
    EXPECT_EQ(HexText(-1), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(HexText(INT32_MIN), "FFFFFFFF80000000");
}

}  // namespace
}  // namespace ferlo
