// The section table as the model keeps it, and the RVA ranges RvaToOffset searches.

#include <algorithm>
#include <string>

#include "engine/foundation/pe_layout.h"
#include "engine/image/directory_readers.h"

namespace ferlo::image {

namespace {

constexpr std::uint64_t kSymbolRecordSize = 18;

// A name longer than the header's eight bytes, as "/N": the string table's name at offset N
// (mingw names its DWARF sections so, and strip keeps the table for them). Any other name,
// or one the table does not hold, as it stands.
std::string LongName(detail::ImageReader& reader, std::string name) {
    if (name.size() < 2 || name.size() > 8 || name[0] != '/' ||
        name.find_first_not_of("0123456789", 1) != std::string::npos)
        return name;
    const ImageModel& model = reader.Model();
    const std::uint64_t symbols = model.FieldValue("PointerToSymbolTable");
    if (symbols == 0) return name;
    const std::uint64_t strings = symbols + model.FieldValue("NumberOfSymbols") * kSymbolRecordSize;
    const std::optional<std::string_view> text =
        reader.NameAtOffset(strings + std::stoull(name.substr(1)));
    return text && !text->empty() ? std::string(*text) : name;
}

// A section's virtual size; a zero VirtualSize means the raw size, as loaders take it.
std::uint64_t VirtualExtent(const SectionHeader& header) {
    return header.virtualSize != 0 ? header.virtualSize : header.sizeOfRawData;
}

}  // namespace

std::optional<std::size_t> ImageModel::SectionOfRva(std::uint32_t rva) const {
    // An index one past the last span is never a valid hint, so the lookup goes straight to the
    // binary search.
    std::size_t noHint = sectionSpans.size();
    return detail::SectionOfRva(*this, rva, noHint);
}

std::optional<std::uint32_t> ImageModel::RvaToOffset(std::uint32_t rva) const {
    std::size_t noHint = sectionSpans.size();
    const std::optional<detail::RawPlace> place = detail::FindRawPlace(*this, rva, noHint);
    if (!place) return std::nullopt;
    return place->offset;
}

namespace detail {

std::optional<std::size_t> SectionOfRva(const ImageModel& model, std::uint32_t rva,
                                        std::size_t& spanHint) {
    const std::vector<SectionSpan>& spans = model.sectionSpans;
    // The size test comes first because it guards the indexing after it. Repeated lookups within
    // one span are answered from the caller's hint without a search.
    if (spanHint >= spans.size() || rva < spans[spanHint].begin || rva >= spans[spanHint].end) {
        const auto after = std::upper_bound(
            spans.begin(), spans.end(), rva,
            [](std::uint32_t value, const SectionSpan& span) { return value < span.begin; });
        // The spans are sorted and do not overlap, so only the last one beginning at or below rva
        // can hold it. A miss leaves the hint unchanged.
        if (after == spans.begin() || rva >= (after - 1)->end) return std::nullopt;
        spanHint = static_cast<std::size_t>(after - 1 - spans.begin());
    }
    // The span's position is not the section number: spans are sorted by address and empty
    // sections have none.
    return spans[spanHint].section;
}

bool InCode(const ImageModel& model, std::uint32_t rva, std::size_t& spanHint) {
    const std::optional<std::size_t> section = SectionOfRva(model, rva, spanHint);
    return section && model.sections[*section].executable;
}

std::optional<RawPlace> FindRawPlace(const ImageModel& model, std::uint32_t rva,
                                     std::size_t& spanHint) {
    const std::uint32_t firstSection =
        model.sectionSpans.empty() ? 0xFFFFFFFFu : model.sectionSpans[0].begin;
    std::uint64_t offset = 0;
    std::uint64_t available = 0;
    // The headers are mapped at RVAs equal to their file offsets. A section that begins inside the
    // header range takes over from its first address.
    if (rva < firstSection && rva < model.sizeOfHeaders) {
        offset = rva;
        available = model.sizeOfHeaders - rva;
    } else {
        const std::optional<std::size_t> index = SectionOfRva(model, rva, spanHint);
        if (!index) return std::nullopt;
        const SectionHeader& header = model.sections[*index].header;
        // Cannot wrap, because trimming in ReadSections only moves a span's begin upward from the
        // section's virtualAddress.
        const std::uint32_t distance = rva - header.virtualAddress;
        // Memory past the raw data has no bytes in the file. With a virtual size of 0x1000 and
        // 0x200 raw bytes, distance 0x1FF has 1 byte available and 0x200 has none.
        if (distance >= header.sizeOfRawData) return std::nullopt;
        offset = std::uint64_t{header.pointerToRawData} + distance;
        available = header.sizeOfRawData - distance;
    }
    if (offset >= model.fileLength) return std::nullopt;
    return RawPlace{static_cast<std::uint32_t>(offset),
                    std::min<std::uint64_t>(available, model.fileLength - offset)};
}

void ReadSections(const LoadedFile& file, ImageReader& reader) {
    ImageModel& model = reader.Model();
    const std::uint32_t count = UsableSectionCount(file);
    if (count < DeclaredSectionCount(file)) {
        reader.Warn("sections: " + std::to_string(DeclaredSectionCount(file) - count) + " of " +
                    std::to_string(DeclaredSectionCount(file)) +
                    " section headers lie outside the file");
    }
    std::vector<SectionSpan> spans;
    for (std::uint32_t i = 0; i < count; ++i) {
        const SectionHeader header = *ReadSectionHeader(file, i);
        model.sections.push_back(
            {.header = header,
             .name = LongName(reader, SectionName(header)),
             .executable =
                 (header.characteristics & (pe::section::CntCode | pe::section::MemExecute)) != 0});
        const std::uint64_t end = std::min<std::uint64_t>(
            std::uint64_t{header.virtualAddress} + VirtualExtent(header), 0xFFFFFFFFu);
        if (end > header.virtualAddress) {
            spans.push_back({header.virtualAddress, static_cast<std::uint32_t>(end), i});
        }
    }
    std::stable_sort(spans.begin(), spans.end(),
                     [](const SectionSpan& a, const SectionSpan& b) { return a.begin < b.begin; });
    for (SectionSpan span : spans) {
        if (!model.sectionSpans.empty() && span.begin < model.sectionSpans.back().end) {
            const SectionSpan& previous = model.sectionSpans.back();
            reader.Warn("sections: " + model.sections[span.section].name + " overlaps " +
                        model.sections[previous.section].name + "; the shared addresses go to " +
                        model.sections[previous.section].name);
            span.begin = previous.end;
            if (span.begin >= span.end) continue;
        }
        model.sectionSpans.push_back(span);
    }
}

}  // namespace detail

}  // namespace ferlo::image
