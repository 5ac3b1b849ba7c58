/*
 * Gives access by section and key to an INI file on disk, joining the text functions of ini_text
 * with the file functions of file_io. Nothing is cached: GetValue reads the file each time, and
 * SetValue reads it, edits the text in memory and replaces the file as a whole. Two writers at
 * once can therefore lose one of the changes.
 */
#include "settings/ini_file.h"

#include <cinttypes>
#include <cstdio>
#include <optional>

#include "settings/file_io.h"
#include "settings/ini_text.h"
#include "settings/utf8.h"

namespace ferlo {
namespace {

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

CIniFile::CIniFile(std::filesystem::path path) : m_strPath(std::move(path)) {}

CIniFile::~CIniFile() = default;

std::string CIniFile::GetValue(std::string_view section, std::string_view key) const {
    const std::optional<FileText> file = ReadWholeFile(m_strPath);
    if (!file) return {};
    std::string value = FindIniValue(file->bytes, section, key).value_or(std::string());
    // The limit counts UTF-16 units but resize needs bytes, hence the conversion.
    value.resize(Utf8PrefixForUnits(value, IniValueLimit));
    return value;
}

bool CIniFile::SetValue(std::string_view section, std::string_view key,
                        std::string_view value) const {
    // A name or value that would end its line early would write lines nobody asked for.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
        section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos) {
        return false;
    }
    // A file that exists but cannot be read is never replaced: its content would be lost.
    const std::optional<FileText> file = ReadWholeFile(m_strPath);
    if (!file) return false;
    std::error_code error;
    if (!file->exists && m_strPath.has_parent_path()) {
        // The error is not looked at here: without the folder the replacement below cannot create
        // its file and returns false.
        std::filesystem::create_directories(m_strPath.parent_path(), error);
    }
    return ReplaceFileAtomically(m_strPath, WithIniValue(file->bytes, section, key, value));
}

std::string HexText(std::int32_t value) {
    // Widening copies the sign, so the upper half is either 0 or FFFFFFFF: 1 gives "00000001" and
    // -1 gives sixteen F digits.
    const std::int64_t wide = value;
    const auto upper = static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide) >> 32);
    const auto lower = static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide));
    char text[24];
    if (upper != 0) {
        std::snprintf(text, sizeof text, "%" PRIX32 "%08" PRIX32, upper, lower);
    } else {
        std::snprintf(text, sizeof text, "%08" PRIX32, lower);
    }
    return text;
}

}  // namespace ferlo
