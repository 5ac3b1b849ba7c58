#pragma once
// Whole-file reading and the crash-safe replacement of a file.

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

// Writes the bytes to a new file beside the target, flushes it to disk and renames it over the
// target (the target of a symbolic link, when it is one). The target is either the old file or
// the new one at every moment; on failure the new file is removed.
bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Creates and removes a file of a name not taken yet in the folder; false when it cannot.
bool CanCreateFileIn(const std::filesystem::path& dir);

}  // namespace ferlo
