#include "settings/ini_file.h"

#include <optional>
#include <ostream>
#include <string>

#include "engine/foundation/hex_text.h"
#include "engine/foundation/replaced_file.h"
#include "settings/file_io.h"
#include "settings/ini_text.h"
#include "settings/utf8.h"

namespace ferlo {
namespace {

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

constexpr std::string_view kUtf16LeMark = "\xFF\xFE";

// The file as UTF-8 text, and whether it is stored as UTF-16LE behind its byte order mark (as
// the Windows profile functions read and write it).
struct IniText {
    bool exists = false;
    bool utf16 = false;
    std::string text;
};

std::optional<IniText> ReadIniText(const std::filesystem::path& path) {
    std::optional<FileText> file = ReadWholeFile(path);
    if (!file) return std::nullopt;
    if (!file->bytes.starts_with(kUtf16LeMark)) return IniText{file->exists, false, file->bytes};
    std::u16string units;
    for (std::size_t k = kUtf16LeMark.size(); k + 1 < file->bytes.size(); k += 2) {
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(file->bytes[k]) |
                                              static_cast<unsigned char>(file->bytes[k + 1]) << 8));
    }
    return IniText{true, true, Utf8FromUnits(units)};
}

// The bytes that store `text` as `like` was stored.
std::string StoredBytes(const IniText& like, std::string_view text) {
    if (!like.utf16) return std::string(text);
    std::string bytes(kUtf16LeMark);
    for (const char16_t unit : Utf16Units(text)) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

}  // namespace

CIniFile::CIniFile(std::filesystem::path path) : m_strPath(std::move(path)) {}

CIniFile::~CIniFile() = default;

std::string CIniFile::GetValue(std::string_view section, std::string_view key) const {
    const std::optional<IniText> file = ReadIniText(m_strPath);
    if (!file) return {};
    std::string value = FindIniValue(file->text, section, key).value_or(std::string());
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
    // A file that exists but cannot be read is never replaced: its content would be lost; nor
    // is one that is read-only, though its folder would let a new file take its place.
    const std::optional<IniText> file = ReadIniText(m_strPath);
    if (!file || (file->exists && !CanWriteFile(m_strPath))) return false;
    std::error_code error;
    if (!file->exists && m_strPath.has_parent_path()) {
        std::filesystem::create_directories(m_strPath.parent_path(), error);
    }
    const std::string bytes = StoredBytes(*file, WithIniValue(file->text, section, key, value));
    return ReplaceFileAtomically(m_strPath, [&](std::ostream& out) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return out.good();
    });
}

std::string HexText(std::int32_t value) {
    // A negative value widens to 64 bits with its sign: 16 digits, the upper half all F.
    return Hex(static_cast<std::uint64_t>(std::int64_t{value}), 8);
}

}  // namespace ferlo
