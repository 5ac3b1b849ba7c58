#pragma once
// The export text layout, shared by the command line and the desktop program.

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

#include "engine/same_offset/line_list.h"

namespace ferlo {

std::string PadToWidth(std::string text, std::size_t width);

// The whole export text; every line ends in `lineEnd` ("\r\n" for the export file), and so
// does every LF inside a path, as in a file written in text mode (listing lines hold none).
// Paths are UTF-8.
std::string FormatExport(std::string_view path1, std::string_view path2, LineList lines1,
                         LineList lines2, std::string_view lineEnd);

// Writes the same text as FormatExport to `out` piece by piece, never holding it whole;
// false when the stream fails.
bool WriteExport(std::ostream& out, std::string_view path1, std::string_view path2, LineList lines1,
                 LineList lines2, std::string_view lineEnd);

// Writes FormatExport(..., "\r\n") to `out`; false when the file cannot be created or written.
bool WriteExportFile(const std::filesystem::path& out, std::string_view path1,
                     std::string_view path2, LineList lines1, LineList lines2);

}  // namespace ferlo
