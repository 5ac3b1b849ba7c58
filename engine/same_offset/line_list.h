#pragma once
// One view over the line lists a same-offset listing is kept in (the result lines, the line
// store, plain strings), so that the export and the summaries read any of them without a copy.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/foundation/line_store.h"
#include "engine/same_offset/result_lines.h"

namespace ferlo {

// Any kind of line list the export is written from, seen without a copy.
class LineList {
  public:
    LineList(const LineStore& lines)
        : lines_(&lines), kind_(&kKind<LineStore>), size_(lines.size()) {}
    LineList(const ResultLines& lines)
        : lines_(&lines), kind_(&kKind<ResultLines>), size_(lines.size()) {}
    LineList(const std::vector<std::string>& lines)
        : lines_(&lines), kind_(&kKind<std::vector<std::string>>), size_(lines.size()) {}

    // The list lives until the end of the call it is written in.
    LineList(std::initializer_list<std::string_view> lines)
        : lines_(lines.begin()), kind_(&kKind<const std::string_view*>), size_(lines.size()) {}

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The text of line `index`, written into `buffer` or where the list keeps it.
    std::string_view Line(std::size_t index, std::string& buffer) const {
        return kind_->line(lines_, index, buffer);
    }
    // The arrow lines (of either file) held: one per region.
    std::size_t Regions() const { return kind_->regions(lines_, size_); }

  private:
    struct Kind {
        std::string_view (*line)(const void*, std::size_t, std::string&);
        std::size_t (*regions)(const void*, std::size_t);
    };

    template <typename Lines>
    static std::string_view LineOf(const void* lines, std::size_t index, std::string& buffer) {
        if constexpr (std::is_pointer_v<Lines>) {
            return static_cast<Lines>(lines)[index];
        } else if constexpr (std::is_same_v<Lines, ResultLines>) {
            return static_cast<const ResultLines*>(lines)->Line(index, buffer);
        } else {
            return (*static_cast<const Lines*>(lines))[index];
        }
    }
    template <typename Lines>
    static std::size_t RegionsOf(const void* lines, std::size_t size) {
        if constexpr (std::is_same_v<Lines, ResultLines>) {
            return static_cast<const ResultLines*>(lines)->Regions();
        } else {
            std::size_t regions = 0;
            std::string buffer;
            for (std::size_t k = 0; k < size; ++k) {
                const std::string_view line = LineOf<Lines>(lines, k, buffer);
                if (line == kArrowLine1 || line == kArrowLine2) ++regions;
            }
            return regions;
        }
    }
    template <typename Lines>
    static constexpr Kind kKind{&LineOf<Lines>, &RegionsOf<Lines>};

    const void* lines_;
    const Kind* kind_;
    std::size_t size_;
};

}  // namespace ferlo
