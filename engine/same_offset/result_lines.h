#pragma once
// The result lines of Normal and Hard mode for one file, four bytes a line instead of its
// text: an instruction line is kept as the offset of its instruction in the listed bytes and
// written again on demand (listed, then cleaned up), a filler or an arrow line as a mark. The
// listed bytes belong to a file that the store keeps alive.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/line_store.h"
#include "engine/foundation/loaded_file.h"
#include "engine/same_offset/line_vocabulary.h"

namespace ferlo {

class ResultLines {
  public:
    // Appended in place of an instruction's offset: a filler line (empty once cleaned up).
    static constexpr std::uint32_t kFiller = std::numeric_limits<std::uint32_t>::max();

    // `arrow`: the text of this file's arrow line, kArrowLine1 or kArrowLine2.
    explicit ResultLines(std::string_view arrow) : arrow_(arrow) {}

    // Instructions appended from now on are listed from `bytes` (a section's bytes to the end
    // of its file; offsets count from its first byte) as ListRegion lists them. `owner` holds
    // the bytes; it may be null when the caller keeps them alive as long as the store.
    void ListFrom(std::shared_ptr<const LoadedFile> owner, std::span<const std::uint8_t> bytes,
                  std::uint32_t addressBase, std::uint32_t architecture);
    // An instruction line by its offset (below the bytes' size), or kFiller.
    void Append(std::uint32_t offset) { offsets_.push_back(offset); }
    void AppendArrow();
    // Appends every line of `other` and leaves it empty.
    void AppendLines(ResultLines&& other);

    std::size_t size() const { return offsets_.size(); }
    bool empty() const { return offsets_.empty(); }
    // Arrow lines held: one per region.
    std::size_t Regions() const { return arrows_.size(); }

    // The text of line `index`, written into `buffer` or a constant.
    std::string_view Line(std::size_t index, std::string& buffer) const;
    // Every line as text, for readers that keep the lines whole.
    LineStore Text() const;

    // Forgets every line and gives back the memory (and the files).
    void Clear();

  private:
    struct Source {
        std::size_t firstLine = 0;  // the first line listed from these bytes
        std::shared_ptr<const LoadedFile> owner;
        std::span<const std::uint8_t> bytes;
        std::uint32_t addressBase = 0;
        std::uint32_t architecture = 0;
    };

    std::string_view arrow_;
    std::vector<Source> sources_;
    std::vector<std::uint32_t> offsets_;  // by line: the instruction's offset, or kFiller
    std::vector<std::size_t> arrows_;     // the arrow lines' indexes, ascending
};

bool operator==(const ResultLines& lines, const std::vector<std::string>& text);

}  // namespace ferlo
