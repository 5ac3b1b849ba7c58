#pragma once
// The files under one folder, by their path relative to it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/file_identity.h"

namespace ferlo::folder {

struct ScanFilters {
    std::vector<std::string> include;  // empty: every file; else a file must match one
    std::vector<std::string> exclude;  // a file or folder matching one is left out
};

struct FolderFile {
    std::string relative;  // '/'-separated, as the platform spells the names (UTF-8)
    std::filesystem::path path;
    std::uint64_t size = 0;
    std::optional<FileIdentity> identity;  // the file the walk saw: a read checks it is the same
};

enum class SkipReason : std::uint8_t {
    Unreadable,    // could not be listed or looked at
    LinkOutside,   // a symbolic link that leads out of the folder
    LinkLoop,      // a link back into a folder it lies in, or one that loops on itself
    LinkDangling,  // a link to nothing
    NotRegular,    // a device, pipe or socket: never opened
    LinkSeen,      // a link to a folder the walk lists under another name
};
// "cannot be read", "link leads out of the folder", ...
const char* SkipReasonText(SkipReason reason);

struct SkippedEntry {
    std::string relative;
    SkipReason reason = SkipReason::Unreadable;
};

struct FolderScan {
    bool readable = false;              // the folder itself could be listed
    std::vector<FolderFile> files;      // sorted by `relative`, byte order
    std::vector<SkippedEntry> skipped;  // sorted by `relative`
};

// Walks `root` and everything under it, each folder once (by its identity, not its path):
// the folders themselves first, then the symbolic links, which are followed only to files
// and folders inside `root` that the walk has not listed yet, so no link takes the walk out
// of the folder, round in a loop or through the same folder twice. Anything that cannot be
// read is put in `skipped` and the walk goes on.
FolderScan ScanFolder(const std::filesystem::path& root, const ScanFilters& filters);

}  // namespace ferlo::folder
