#pragma once
// Shell-style patterns over relative paths, as --include and --exclude take them.

#include <string_view>

namespace ferlo::folder {

// `*` is any run of characters but '/', `**` any run including '/', `?` one character but
// '/', `[abc]` / `[a-z]` / `[!a]` one character of (or not of) the set; anything else stands
// for itself. A pattern without '/' is matched against the last part of `path` (the file
// or folder name); one with '/' against the whole relative path ('/'-separated).
bool GlobMatches(std::string_view pattern, std::string_view path);

}  // namespace ferlo::folder
