#pragma once
// The export text layout, shared by the command line and the desktop program.

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/line_store.h"

namespace ferlo {

// Either kind of line list the export is written from, seen without a copy.
class LineList {
  public:
    LineList(const LineStore& lines) : lines_(&lines), at_(&At<LineStore>), size_(lines.size()) {}
    LineList(const std::vector<std::string>& lines)
        : lines_(&lines), at_(&At<std::vector<std::string>>), size_(lines.size()) {}

    // The list lives until the end of the call it is written in.
    LineList(std::initializer_list<std::string_view> lines)
        : lines_(lines.begin()), at_(&At<const std::string_view*>), size_(lines.size()) {}

    std::size_t size() const { return size_; }
    std::string_view operator[](std::size_t index) const { return at_(lines_, index); }

  private:
    template <typename Lines>
    static std::string_view At(const void* lines, std::size_t index) {
        if constexpr (std::is_pointer_v<Lines>) {
            return static_cast<Lines>(lines)[index];
        } else {
            return (*static_cast<const Lines*>(lines))[index];
        }
    }

    const void* lines_;
    std::string_view (*at_)(const void*, std::size_t);
    std::size_t size_;
};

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
