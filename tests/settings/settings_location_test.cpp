// Where option.ini lives: beside the executable, or in the user's configuration folder.

#include "settings/settings_location.h"

#include <gtest/gtest.h>

#include "settings/compare_options.h"
#include "settings/ini_file.h"
#include "tests/settings/scoped_env.h"
#include "tests/settings/temp_dir.h"

namespace ferlo {
namespace {

using test::ScopedEnv;
using test::TempDir;

const DirectoryProbe Writable = [](const std::filesystem::path&) { return true; };
const DirectoryProbe ReadOnly = [](const std::filesystem::path&) { return false; };

class SettingsLocationTest : public ::testing::Test {
  protected:
    TempDir exeDir;
    TempDir config;
    ScopedEnv xdg{"XDG_CONFIG_HOME", config.Path().c_str()};
    ScopedEnv home{"HOME", "/home/someone"};
};

TEST_F(SettingsLocationTest, BesideTheExecutableWhenTheFolderIsWritable) {
    EXPECT_EQ(LocateSettingsFile(exeDir.Path(), Writable), exeDir / "option.ini");
}

TEST_F(SettingsLocationTest, BesideTheExecutableWhenTheFileIsThereEvenIfReadOnly) {
    test::WriteBytes(exeDir / "option.ini", "");
    EXPECT_EQ(LocateSettingsFile(exeDir.Path(), ReadOnly), exeDir / "option.ini");
}

TEST_F(SettingsLocationTest, ReadOnlyFolderFallsBackToTheUserConfigurationFolder) {
    const std::filesystem::path path = LocateSettingsFile(exeDir.Path(), ReadOnly);
    EXPECT_EQ(path, config / "ferlo/option.ini");

    // The first save creates the folder and the file there.
    CompareOptions options(path);
    options.scanMode = 0;
    options.Save();
    EXPECT_EQ(CompareOptions(path).scanMode, 0);
    EXPECT_FALSE(std::filesystem::exists(exeDir / "option.ini"));
}

TEST_F(SettingsLocationTest, WithoutXdgConfigHomeTheHomeFolderIsUsed) {
    ScopedEnv unset("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(LocateSettingsFile(exeDir.Path(), ReadOnly),
              "/home/someone/.config/ferlo/option.ini");
    ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");  // not valid: ignored
    EXPECT_EQ(LocateSettingsFile(exeDir.Path(), ReadOnly),
              "/home/someone/.config/ferlo/option.ini");
}

TEST_F(SettingsLocationTest, WithNoUserFolderKnownTheFileStaysBesideTheExecutable) {
    ScopedEnv noXdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv noHome("HOME", nullptr);
    EXPECT_EQ(LocateSettingsFile(exeDir.Path(), ReadOnly), exeDir / "option.ini");
}

// The real probe tries to create a file, so it also tells the truth for root, for whom a
// folder's permission bits do not stop writes. /proc takes no new files from anyone.
TEST_F(SettingsLocationTest, TheProbeCreatesAndRemovesAFile) {
    EXPECT_TRUE(IsWritableDirectory(exeDir.Path()));
    EXPECT_TRUE(std::filesystem::is_empty(exeDir.Path()));
    EXPECT_FALSE(IsWritableDirectory(exeDir / "no such folder"));
    EXPECT_FALSE(IsWritableDirectory("/proc"));
    EXPECT_EQ(LocateSettingsFile("/proc"), config / "ferlo/option.ini");
}

TEST(ModuleDirectory, IsTheFolderOfThisTestProgram) {
    const std::filesystem::path dir = GetModuleDirectory();
    EXPECT_TRUE(dir.is_absolute());
    EXPECT_FALSE(dir.has_filename());  // ends with its separator
    EXPECT_TRUE(std::filesystem::exists(dir / "ferlo_settings_tests"));
}

TEST(ModuleDirectory, TheDefaultRecordLooksBesideTheExecutable) {
    // The build folder is writable, so the settings stay beside the test program.
    EXPECT_EQ(CompareOptions().iniPath, GetModuleDirectory() / "option.ini");
}

}  // namespace
}  // namespace ferlo
