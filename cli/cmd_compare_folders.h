#pragma once
// compare DIR1 DIR2: every file of two folders compared with its namesake, by Aligned mode
// unless Normal or Hard mode is asked for.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/folder/pair_compare.h"

namespace ferlo::cli {

struct FolderCompareRequest {
    std::string dir1;
    std::string dir2;
    folder::Method method = folder::Method::Aligned;
    std::uint32_t context = 0;  // Aligned mode: equal lines around each hunk on the pages
    bool json = false;
    std::string html;        // a folder for index.html and the pages; empty for none
    std::uint32_t jobs = 0;  // 0: one per core
    std::vector<std::string> include;
    std::vector<std::string> exclude;
    std::vector<std::string> symbolDirs;  // Aligned mode: folders the PDBs are looked for in too
};

// Prints the table (or the JSON document) and returns the exit status.
int RunFolderCompare(const FolderCompareRequest& request);

}  // namespace ferlo::cli
