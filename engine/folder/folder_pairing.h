#pragma once
// The files of two folders paired by their path relative to each folder.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/folder/folder_scan.h"

namespace ferlo::folder {

struct FilePair {
    std::string relative;               // as the first folder spells it when both have it
    std::optional<std::size_t> first;   // index into the first scan's files
    std::optional<std::size_t> second;  // index into the second scan's files
};

// True when the platform's file system takes `a` and `b` for the same name: byte for byte
// on POSIX, without regard to (ASCII) case on Windows.
bool SameRelativePath(const std::string& a, const std::string& b);

// Every file of either scan once, sorted by relative path (byte order).
std::vector<FilePair> PairByPath(const FolderScan& first, const FolderScan& second);

}  // namespace ferlo::folder
