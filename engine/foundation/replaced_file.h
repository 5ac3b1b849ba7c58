#pragma once
// A file written whole or not at all: the bytes go to a new file beside it (of its mode, where
// it has one), renamed over it only once every byte is written and synced to the disk, so a
// full disk, a failed write or a crash leaves what was there before. A symbolic link's target
// is replaced, not the link.

#include <filesystem>
#include <functional>
#include <ostream>

namespace ferlo {

// Calls `write` on a stream over the temporary file; false (and `out` untouched, the temporary
// file removed) when it cannot be created, `write` returns false, or a write, the close or the
// rename fails.
// (Not ReplaceFile: windows.h makes that name a macro.)
bool ReplaceFileAtomically(const std::filesystem::path& out,
                           const std::function<bool(std::ostream&)>& write);

// Creates and removes a file of a name not taken yet in the folder; false when it cannot.
bool CanCreateFileIn(const std::filesystem::path& dir);

}  // namespace ferlo
