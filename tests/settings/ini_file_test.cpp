// CIniFile on files that are no settings file of ours: pipes, devices, huge, UTF-16, read-only.

#include "settings/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "settings/file_io.h"
#include "tests/settings/temp_dir.h"

namespace ferlo {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

std::string Utf16Le(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// Neither read (a pipe would block, /dev/zero never ends) nor replaced.
TEST(IniFile, WhatIsNoRegularFileOfSaneSizeIsNeitherReadNorReplaced) {
    TempDir dir;
    const std::filesystem::path fifo = dir / "fifo.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path zero = dir / "zero.ini";
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::filesystem::path huge = dir / "huge.ini";
    const std::string hugeText = "[S]\r\nK=1\r\n" + std::string(SettingsFileLimit, ';');
    WriteBytes(huge, hugeText);
    for (const std::filesystem::path& path : {fifo, zero, huge}) {
        SCOPED_TRACE(path.filename().string());
        const CIniFile ini(path);
        EXPECT_EQ(ini.GetValue("S", "K"), "");
        EXPECT_FALSE(ini.SetValue("S", "K", "2"));
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_symlink(zero));
    EXPECT_EQ(ReadBytes(huge), hugeText);
}

TEST(IniFile, Utf16LeIsReadAndWrittenBackAsUtf16Le) {
    TempDir dir;
    const std::filesystem::path path = dir / "option.ini";
    WriteBytes(path, Utf16Le(u"[S]\r\nName=\u00FCber \U0001F600\r\n"));
    const CIniFile ini(path);
    EXPECT_EQ(ini.GetValue("s", "name"),
              "\xC3\xBC"
              "ber \xF0\x9F\x98\x80");
    ASSERT_TRUE(ini.SetValue("S", "Other", "\xC3\xA9"));
    EXPECT_EQ(ReadBytes(path), Utf16Le(u"[S]\r\nName=\u00FCber \U0001F600\r\nOther=\u00E9\r\n"));
    EXPECT_EQ(ini.GetValue("S", "Other"), "\xC3\xA9");
}

TEST(IniFile, AReadOnlyFileInAWritableFolderIsLeftAlone) {
    TempDir dir;
    const std::filesystem::path path = dir / "option.ini";
    WriteBytes(path, "[S]\r\nK=1\r\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    const CIniFile ini(path);
    EXPECT_EQ(ini.GetValue("S", "K"), "1");
    EXPECT_FALSE(ini.SetValue("S", "K", "2"));
    EXPECT_EQ(ReadBytes(path), "[S]\r\nK=1\r\n");
}

}  // namespace
}  // namespace ferlo
