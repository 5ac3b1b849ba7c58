#pragma once
// Whole-file reading and the crash-safe replacement of a file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ferlo {

struct FileText {
    bool exists = false;
    std::string bytes;  // empty when the file does not exist
};

// The file's bytes; nothing when it exists but cannot be read.
std::optional<FileText> ReadWholeFile(const std::filesystem::path& path);

// Writes the bytes to a new file beside the target, flushes it to disk and renames it over the
// target (the target of a symbolic link, when it is one). The target is either the old file or
// the new one at every moment; on failure the new file is removed.
bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Creates and removes a file of a name not taken yet in the folder; false when it cannot.
bool CanCreateFileIn(const std::filesystem::path& dir);

}  // namespace ferlo
