#include "engine/foundation/pe_image.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/byte_reader.h"
#include "engine/foundation/pe_layout.h"

namespace ferlo {

namespace {

// e_lfanew of a PE32 / PE32+ image.
std::optional<std::uint32_t> NtOffset(const LoadedFile& file) {
    if (!IsPEKind(file.kind)) return std::nullopt;
    return ReadU32(FileBytes(file), pe::e_lfanew);
}

}  // namespace

std::optional<std::uint64_t> SectionTableOffset(const LoadedFile& file) {
    const std::optional<std::uint32_t> nt = NtOffset(file);
    if (!nt) return std::nullopt;
    return std::uint64_t{*nt} +
           (file.kind == KindPE32 ? pe::SectionTablePE32 : pe::SectionTablePE32Plus);
}

std::uint32_t DeclaredSectionCount(const LoadedFile& file) {
    const std::optional<std::uint32_t> nt = NtOffset(file);
    if (!nt) return 0;
    return ReadU16(FileBytes(file), std::uint64_t{*nt} + pe::NumberOfSections.pe32At).value_or(0);
}

std::uint32_t UsableSectionCount(const LoadedFile& file) {
    const std::optional<std::uint64_t> table = SectionTableOffset(file);
    if (!table || *table >= file.length) return 0;
    const std::uint64_t whole = (file.length - *table) / pe::section::HeaderSize;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(whole, DeclaredSectionCount(file)));
}

std::optional<SectionHeader> ReadSectionHeader(const LoadedFile& file, std::uint32_t index) {
    if (index >= UsableSectionCount(file)) return std::nullopt;
    const ByteSpan bytes = FileBytes(file);
    const std::uint64_t at = *SectionTableOffset(file) + pe::section::HeaderSize * index;
    const ByteSpan raw = ClampedSubspan(bytes, at, pe::section::HeaderSize);
    if (raw.size() != pe::section::HeaderSize) return std::nullopt;
    SectionHeader header;
    std::memcpy(header.name, raw.data() + pe::section::Name, pe::section::NameSize);
    header.virtualSize = *ReadU32(raw, pe::section::VirtualSize);
    header.virtualAddress = *ReadU32(raw, pe::section::VirtualAddress);
    header.sizeOfRawData = *ReadU32(raw, pe::section::SizeOfRawData);
    header.pointerToRawData = *ReadU32(raw, pe::section::PointerToRawData);
    header.characteristics = *ReadU32(raw, pe::section::Characteristics);
    return header;
}

std::span<const std::uint8_t> SectionRawBytes(const LoadedFile& file, const SectionHeader& header) {
    return ClampedSubspan(FileBytes(file), header.pointerToRawData, header.sizeOfRawData);
}

std::uint32_t ImageBaseForListing(const LoadedFile& file) {
    if (file.kind != KindPE32) return 0;
    const std::optional<std::uint32_t> nt = NtOffset(file);
    if (!nt) return 0;
    return ReadU32(FileBytes(file), std::uint64_t{*nt} + pe::ImageBase.pe32At).value_or(0);
}

std::string SectionName(const SectionHeader& header) {
    const auto* begin = header.name;
    const auto* end = std::find(begin, begin + pe::section::NameSize, std::uint8_t{0});
    return std::string(begin, end);
}

}  // namespace ferlo
