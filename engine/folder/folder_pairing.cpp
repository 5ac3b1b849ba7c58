/*
 * Joins two folder scans into one list by gathering their files in a map under a comparison key,
 * first one scan, then the other. A file found in one scan alone keeps the other index empty.
 */
#include "engine/folder/folder_pairing.h"

#include <algorithm>
#include <map>

namespace ferlo::folder {

namespace {

// The key two names share when the file system takes them for one.
std::string PathKey(const std::string& relative) {
#ifdef _WIN32
    // Only ASCII letters are folded: "Bin/A.dll" becomes "bin/a.dll", while other UTF-8 bytes stay
    // as they are.
    std::string key = relative;
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
#else
    return relative;
#endif
}

}  // namespace

bool SameRelativePath(const std::string& a, const std::string& b) {
    return PathKey(a) == PathKey(b);
}

std::vector<FilePair> PairByPath(const FolderScan& first, const FolderScan& second) {
    std::map<std::string, FilePair> byKey;
    for (std::size_t k = 0; k < first.files.size(); ++k) {
        FilePair& pair = byKey[PathKey(first.files[k].relative)];
        pair.relative = first.files[k].relative;
        pair.first = k;
    }
    for (std::size_t k = 0; k < second.files.size(); ++k) {
        FilePair& pair = byKey[PathKey(second.files[k].relative)];
        if (!pair.first) pair.relative = second.files[k].relative;
        pair.second = k;
    }
    std::vector<FilePair> pairs;
    pairs.reserve(byKey.size());
    for (auto& [key, pair] : byKey) pairs.push_back(std::move(pair));
    // The map is ordered by key, which on Windows puts "a" before "B"; byte order of the spelled
    // names is the reverse.
    std::sort(pairs.begin(), pairs.end(),
              [](const FilePair& a, const FilePair& b) { return a.relative < b.relative; });
    return pairs;
}

}  // namespace ferlo::folder
