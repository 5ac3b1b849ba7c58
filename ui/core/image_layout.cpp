/*
 * Turns a file's image model into a small section table and uses it to convert addresses. A line's
 * leading hexadecimal number is parsed, reduced to an RVA by the listing's base, and then shown as
 * a VA, an RVA or a file offset.
 */
#include "ui/core/image_layout.h"

#include <algorithm>

#include "engine/foundation/hex_text.h"
#include "engine/foundation/loaded_file.h"
#include "engine/image/image_model.h"

namespace ferlo::core {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

ImageLayout LayoutOfModel(const image::ImageModel& model, std::uint64_t listingBase) {
    ImageLayout layout;
    layout.imageBase = model.imageBase;
    layout.listingBase = listingBase;
    for (const image::ImageSection& section : model.sections) {
        const SectionHeader& header = section.header;
        layout.sections.push_back({section.name, header.virtualAddress, header.virtualSize,
                                   header.pointerToRawData, header.sizeOfRawData});
    }
    return layout;
}

}  // namespace

// The pointer refers into the sections vector, so it is valid only while that vector is unchanged.
const SectionPlace* ImageLayout::SectionOf(std::uint64_t rva) const {
    for (const SectionPlace& section : sections) {
        const std::uint64_t size = std::max(section.virtualSize, section.sizeOfRawData);
        // Testing the lower bound first keeps the unsigned subtraction from wrapping.
        if (rva >= section.virtualAddress && rva - section.virtualAddress < size) return &section;
    }
    return nullptr;
}

std::optional<std::uint64_t> ImageLayout::FileOffset(std::uint64_t rva) const {
    const SectionPlace* section = SectionOf(rva);
    if (section == nullptr) return std::nullopt;
    const std::uint64_t into = rva - section->virtualAddress;
    // The part of a section beyond its raw data exists only in memory: with 0x600 raw bytes,
    // position 0x800 has no file offset.
    if (into >= section->sizeOfRawData) return std::nullopt;
    return std::uint64_t{section->pointerToRawData} + into;
}

ImageLayout LayoutOf(const LoadedFile& file, std::uint64_t listingBase) {
    return LayoutOfModel(image::ReadImageModel(file), listingBase);
}

ImageLayout OwnLayoutOf(const LoadedFile& file) {
    const image::ImageModel model = image::ReadImageModel(file);
    // With the image's own base as listing base too, the VA form gives back the line's address.
    return LayoutOfModel(model, model.imageBase);
}

std::optional<std::uint64_t> LineAddress(std::string_view line) {
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; digits < line.size() && line[digits] != ' '; ++digits) {
        const int digit = HexDigit(line[digits]);
        // A 17th digit is refused, since shifting it in would push the first out of the 64 bits.
        if (digit < 0 || digits == 16) return std::nullopt;
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    if (digits == 0) return std::nullopt;
    return value;
}

std::string AddressText(std::uint64_t lineAddress, const ImageLayout& layout, AddressForm form) {
    // With listing base 0x400000 and image base 0x10000000, line address 0x401000 gives RVA 0x1000
    // and VA 0x10001000.
    const std::uint64_t rva = lineAddress - layout.listingBase;
    std::optional<std::uint64_t> shown;
    switch (form) {
        case AddressForm::VA:
            shown = layout.imageBase + rva;
            break;
        case AddressForm::RVA:
            shown = rva;
            break;
        case AddressForm::FileOffset:
            shown = layout.FileOffset(rva);
            break;
    }
    if (!shown) return {};
    return AddressHex(*shown);
}

}  // namespace ferlo::core
