#pragma once
// Whole-file reading of the settings files, and whether a file may be written (the
// crash-safe replacement is foundation/replaced_file.h).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ferlo {

struct FileText {
    bool exists = false;
    std::string bytes;  // empty when the file does not exist
};

// Largest settings file read: more is no settings file of ours.
inline constexpr std::uintmax_t SettingsFileLimit = std::uintmax_t{1} << 20;

// The file's bytes; nothing when it exists but cannot be read, or is no regular file (a pipe
// would block, a device never ends) or is larger than SettingsFileLimit.
std::optional<FileText> ReadWholeFile(const std::filesystem::path& path);

// False for a file that is read-only or that this process may not write.
bool CanWriteFile(const std::filesystem::path& path);

}  // namespace ferlo
