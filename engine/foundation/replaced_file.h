#pragma once
// A file written whole or not at all: the bytes go to a temporary file beside it, renamed over
// it only once every byte is written and flushed, so a full disk or a failed write leaves what
// was there before.

#include <filesystem>
#include <functional>
#include <ostream>

namespace ferlo {

// Calls `write` on a stream over the temporary file; false (and `out` untouched, the temporary
// file removed) when it cannot be created, `write` returns false, or a write, the close or the
// rename fails.
bool ReplaceFile(const std::filesystem::path& out, const std::function<bool(std::ostream&)>& write);

}  // namespace ferlo
