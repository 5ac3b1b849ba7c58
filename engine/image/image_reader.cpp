/*
 * Gives the directory readers integers, byte ranges and names from an image. Reads by RVA first
 * ask FindRawPlace for a file position and come back empty when there is none. Name scans and
 * Spend draw on one budget, and problems end up as lines in the model's warnings.
 */
#include "engine/image/image_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace ferlo::image::detail {

namespace {

// A hostile image can make every entry of a large table wrong; past this many lines the
// list says only that more were left out.
constexpr std::size_t kMaxWarnings = 100;

}  // namespace

// The budget is widened to 64 bits before multiplying; a 1000-byte file gets 4000 + 65536 = 69536
// bytes. The model shares ownership of the pool, so kept names outlive the reader.
ImageReader::ImageReader(ByteSpan bytes, ImageModel& model)
    : bytes_(bytes),
      model_(model),
      names_(std::make_shared<NamePool>()),
      nameBudget_(4 * std::uint64_t{bytes.size()} + 0x10000) {
    model_.namePool = names_;
}

// Const, yet the lookup updates spanHint_, so one reader must not be used from several threads at
// once.
std::optional<std::uint32_t> ImageReader::OffsetOf(std::uint32_t rva) const {
    const std::optional<RawPlace> place = FindRawPlace(model_, rva, spanHint_);
    if (!place) return std::nullopt;
    return place->offset;
}

std::optional<std::uint16_t> ImageReader::U16At(std::uint32_t rva) const {
    const std::optional<std::uint32_t> offset = OffsetOf(rva);
    if (!offset) return std::nullopt;
    return ReadU16(bytes_, *offset);
}

std::optional<std::uint32_t> ImageReader::U32At(std::uint32_t rva) const {
    const std::optional<std::uint32_t> offset = OffsetOf(rva);
    if (!offset) return std::nullopt;
    return ReadU32(bytes_, *offset);
}

std::optional<std::uint64_t> ImageReader::U64At(std::uint32_t rva) const {
    const std::optional<std::uint32_t> offset = OffsetOf(rva);
    if (!offset) return std::nullopt;
    return ReadLE<std::uint64_t>(bytes_, *offset);
}

ByteSpan ImageReader::ReadableAt(std::uint32_t rva, std::uint64_t size) const {
    const std::optional<RawPlace> place = FindRawPlace(model_, rva, spanHint_);
    if (!place) return {};
    // Asking for 100 bytes where 40 are available gives 40, so callers must check the size they
    // get.
    return bytes_.subspan(place->offset,
                          static_cast<std::size_t>(std::min(size, place->available)));
}

std::optional<std::uint64_t> ImageReader::PointerAt(std::uint32_t rva) const {
    if (Pe32Plus()) return U64At(rva);
    const std::optional<std::uint32_t> value = U32At(rva);
    if (!value) return std::nullopt;
    return *value;
}

std::optional<std::string_view> ImageReader::NameAt(std::uint32_t rva) {
    const std::optional<std::uint32_t> offset = OffsetOf(rva);
    if (!offset) return std::nullopt;
    return NameAtOffset(*offset);
}

// The extra byte leaves room for the NUL, so a name of exactly kMaxNameLength bytes is accepted. A
// rejected unterminated name has still been charged to the budget.
std::optional<std::string_view> ImageReader::NameAtOffset(std::uint64_t offset) {
    const std::optional<ScannedName> name =
        ScanName(ClampedSubspan(bytes_, offset, kMaxNameLength + 1));
    if (!name || !name->terminated) return std::nullopt;
    return name->text;
}

std::optional<ImageReader::ScannedName> ImageReader::ScanName(ByteSpan tail) {
    const ByteSpan scanned =
        tail.first(static_cast<std::size_t>(std::min<std::uint64_t>(tail.size(), nameBudget_)));
    const void* end = scanned.empty() ? nullptr : std::memchr(scanned.data(), 0, scanned.size());
    // The budget, not the data, ended the scan, so the name's end is unknown. With the budget at
    // zero, later scans of non-empty data stop here at once.
    if (end == nullptr && scanned.size() < tail.size()) {
        nameBudget_ = 0;
        WarnBudgetSpent();
        return std::nullopt;
    }
    const std::size_t length =
        end ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - scanned.data())
            : scanned.size();
    // The NUL is charged too: "abc" costs 4. This cannot go below zero, as the scan was no longer
    // than the budget.
    nameBudget_ -= end ? length + 1 : length;
    return ScannedName{{reinterpret_cast<const char*>(scanned.data()), length}, end != nullptr};
}

// A refusal leaves the budget as it was, so a smaller request may still succeed later.
bool ImageReader::Spend(std::uint64_t bytes) {
    if (bytes <= nameBudget_) {
        nameBudget_ -= bytes;
        return true;
    }
    WarnBudgetSpent();
    return false;
}

void ImageReader::WarnBudgetSpent() {
    if (budgetWarned_) return;
    Warn("names: more name bytes than the file could hold; further names left out");
    budgetWarned_ = true;
}

// The entry size must not be zero, as it is the divisor.
std::uint64_t ImageReader::MaxEntries(std::uint64_t entrySize) const {
    return bytes_.size() / entrySize;
}

std::optional<std::uint32_t> ImageReader::VaToRva(std::uint64_t va) const {
    // The first test keeps the subtraction from wrapping. With base 0x400000, address 0x401000
    // gives 0x1000.
    if (va < model_.imageBase || va - model_.imageBase > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(va - model_.imageBase);
}

// The closing line is itself the 101st entry, so after it neither branch matches and further text
// is dropped.
void ImageReader::Warn(std::string text) {
    std::vector<std::string>& warnings = model_.warnings;
    if (warnings.size() < kMaxWarnings) {
        warnings.push_back(std::move(text));
    } else if (warnings.size() == kMaxWarnings) {
        warnings.push_back("further warnings left out");
    }
}

}  // namespace ferlo::image::detail
