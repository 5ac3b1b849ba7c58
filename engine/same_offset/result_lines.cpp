#include "engine/same_offset/result_lines.h"

#include <algorithm>
#include <utility>

#include "engine/foundation/worker_threads.h"
#include "engine/same_offset/listing.h"

namespace ferlo {

namespace {

constexpr std::size_t kTextPieceLines = std::size_t{1} << 16;

}  // namespace

void ResultLines::ListFrom(std::shared_ptr<const LoadedFile> owner,
                           std::span<const std::uint8_t> bytes, std::uint32_t addressBase,
                           std::uint32_t architecture) {
    if (!sources_.empty()) {
        Source& last = sources_.back();
        if (last.bytes.data() == bytes.data() && last.bytes.size() == bytes.size() &&
            last.addressBase == addressBase && last.architecture == architecture) {
            return;
        }
        if (last.firstLine == size()) sources_.pop_back();  // nothing was listed from it
    }
    sources_.push_back({size(), std::move(owner), bytes, addressBase, architecture});
}

void ResultLines::AppendArrow() {
    arrows_.push_back(size());
    offsets_.push_back(kFiller);
}

void ResultLines::AppendLines(ResultLines&& other) {
    const std::size_t shift = size();
    for (Source& source : other.sources_) {
        source.firstLine += shift;
        sources_.push_back(std::move(source));
    }
    for (const std::size_t arrow : other.arrows_) arrows_.push_back(arrow + shift);
    offsets_.insert(offsets_.end(), other.offsets_.begin(), other.offsets_.end());
    other.Clear();
}

std::string_view ResultLines::Line(std::size_t index, std::string& buffer) const {
    const std::uint32_t offset = offsets_[index];
    if (offset == kFiller) {
        return std::binary_search(arrows_.begin(), arrows_.end(), index) ? arrow_
                                                                         : std::string_view();
    }
    const auto after = std::upper_bound(
        sources_.begin(), sources_.end(), index,
        [](std::size_t line, const Source& source) { return line < source.firstLine; });
    const Source& source = *(after - 1);
    DecoderRecord record{};
    record.architecture = source.architecture;
    buffer.assign(ListInstruction(source.bytes, offset, source.addressBase, record).Text());
    CleanUpLine(buffer);
    return buffer;
}

LineStore ResultLines::Text() const {
    // Written again piece by piece on several threads, the pieces joined in order.
    const std::size_t pieceCount = (size() + kTextPieceLines - 1) / kTextPieceLines;
    std::vector<LineStore> pieces(pieceCount);
    ThreadBudget budget(DefaultThreadCount());
    ParallelFor(&budget, pieceCount, [&](std::size_t index) {
        std::string buffer;
        const std::size_t from = index * kTextPieceLines;
        const std::size_t to = std::min(size(), from + kTextPieceLines);
        for (std::size_t k = from; k < to; ++k) pieces[index].Append(Line(k, buffer));
    });
    LineStore text;
    text.reserve(size());
    for (LineStore& piece : pieces) text.AppendStore(std::move(piece));
    return text;
}

void ResultLines::Clear() {
    std::vector<Source>().swap(sources_);
    std::vector<std::uint32_t>().swap(offsets_);
    std::vector<std::size_t>().swap(arrows_);
}

bool operator==(const ResultLines& lines, const std::vector<std::string>& text) {
    if (lines.size() != text.size()) return false;
    std::string buffer;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (lines.Line(k, buffer) != text[k]) return false;
    }
    return true;
}

}  // namespace ferlo
