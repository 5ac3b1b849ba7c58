#pragma once
// What a resource says, as the lines of a comparison show it: a version resource's fields
// (the fixed file info's versions and flags, every string of its string tables), a string
// table block's strings, a manifest's lines. Each reads a resource's bytes however they lie,
// bounded by them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/byte_reader.h"

namespace ferlo::aligned {

// (field, value) of a VS_VERSIONINFO, in its order: "FileVersion" "1.2.0.7", "ProductVersion",
// "FileFlags", "FileOS", "FileType", then "040904B0 CompanyName" and its text for each string,
// "Translation" and its words. Empty when the bytes are no version resource.
std::vector<std::pair<std::string, std::string>> VersionFields(ByteSpan bytes);

// The 16 strings of an RT_STRING block (block n holds IDs 16 (n - 1) to 16 n - 1), as UTF-8;
// missing ones empty.
std::vector<std::string> StringBlock(ByteSpan bytes);

// A manifest's lines (UTF-8, a byte order mark left out), each trimmed of spaces.
std::vector<std::string> TextLines(ByteSpan bytes);

// Text from a file as a line shows it: UTF-8 kept, control characters and bytes that are no
// UTF-8 as \xNN, the line cut at `limit` bytes with "...".
std::string ShownText(std::string_view text, std::size_t limit = 200);

}  // namespace ferlo::aligned
