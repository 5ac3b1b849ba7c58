#pragma once
// Accessor for one INI file, and the two small helpers the settings file needs.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ferlo {

// Longest value GetValue returns, in UTF-16 units: a 4096-unit buffer less its terminating zero.
inline constexpr std::size_t IniValueLimit = 4095;

// One INI file, created for one load or one save. Section and key names match without regard to
// ASCII letter case; everything else in the file is left as it was. Text is UTF-8, or UTF-16LE
// behind its byte order mark and then written back so. Only a regular file of at most
// SettingsFileLimit bytes is read; one that cannot be read or written is left alone.
class CIniFile {
  public:
    explicit CIniFile(std::filesystem::path path);
    virtual ~CIniFile();

    // The key's value (at most IniValueLimit UTF-16 units), or empty text when the file, the
    // section or the key is missing.
    std::string GetValue(std::string_view section, std::string_view key) const;

    // Writes "key=value" into the section: in place when the key exists, else appended to the
    // section; the file (and its folder) or the section is created when missing. The new file is
    // written beside the old one and renamed over it, so a crash never leaves half a file.
    // False when the file could not be read or written; the old file is then unchanged.
    bool SetValue(std::string_view section, std::string_view key, std::string_view value) const;

    const std::filesystem::path& Path() const { return m_strPath; }

  private:
    std::filesystem::path m_strPath;
};

// "%08X" of the value; for a negative value the upper half of its 64-bit widening ("FFFFFFFF")
// stands in front.
std::string HexText(std::int32_t value);

// The folder of the running executable, with a trailing separator; empty when it cannot be
// found.
std::filesystem::path GetModuleDirectory();

}  // namespace ferlo
