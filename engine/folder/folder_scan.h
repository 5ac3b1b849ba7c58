#pragma once
// The files under one folder, by their path relative to it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ferlo::folder {

struct ScanFilters {
    std::vector<std::string> include;  // empty: every file; else a file must match one
    std::vector<std::string> exclude;  // a file or folder matching one is left out
};

struct FolderFile {
    std::string relative;  // '/'-separated, as the platform spells the names (UTF-8)
    std::filesystem::path path;
    std::uint64_t size = 0;
};

enum class SkipReason : std::uint8_t {
    Unreadable,    // could not be listed or looked at
    LinkOutside,   // a symbolic link that leads out of the folder
    LinkLoop,      // a link back into a folder already walked, or one that loops on itself
    LinkDangling,  // a link to nothing
    NotRegular,    // a device, pipe or socket: never opened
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

// Walks `root` and everything under it. Symbolic links are followed only while they lead
// to somewhere inside `root` that the walk has not entered yet, so no link takes the walk
// out of the folder or round in a loop. Anything that cannot be read is put in `skipped`
// and the walk goes on.
FolderScan ScanFolder(const std::filesystem::path& root, const ScanFilters& filters);

}  // namespace ferlo::folder
