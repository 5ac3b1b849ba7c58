// The COFF file header and the optional header as a table of their fields, each placed in the
// PE32 and in the PE32+ layout by engine/foundation/pe_layout.h, and the data directories
// after them.

#include <array>
#include <string>

#include "engine/foundation/pe_layout.h"
#include "engine/image/directory_readers.h"

namespace ferlo::image {

namespace {

struct FieldRow {
    const pe::NtField& field;
    // Copied unchanged into HeaderField::buildNoise; set for TimeDateStamp and CheckSum.
    bool buildNoise;
};

// In header order: the COFF file header, then the optional header.
constexpr std::array<FieldRow, 37> kFields{{
    {pe::Machine, false},
    {pe::NumberOfSections, false},
    {pe::TimeDateStamp, true},
    {pe::PointerToSymbolTable, false},
    {pe::NumberOfSymbols, false},
    {pe::SizeOfOptionalHeader, false},
    {pe::Characteristics, false},
    {pe::Magic, false},
    {pe::MajorLinkerVersion, false},
    {pe::MinorLinkerVersion, false},
    {pe::SizeOfCode, false},
    {pe::SizeOfInitializedData, false},
    {pe::SizeOfUninitializedData, false},
    {pe::AddressOfEntryPoint, false},
    {pe::BaseOfCode, false},
    {pe::BaseOfData, false},
    {pe::ImageBase, false},
    {pe::SectionAlignment, false},
    {pe::FileAlignment, false},
    {pe::MajorOperatingSystemVersion, false},
    {pe::MinorOperatingSystemVersion, false},
    {pe::MajorImageVersion, false},
    {pe::MinorImageVersion, false},
    {pe::MajorSubsystemVersion, false},
    {pe::MinorSubsystemVersion, false},
    {pe::Win32VersionValue, false},
    {pe::SizeOfImage, false},
    {pe::SizeOfHeaders, false},
    {pe::CheckSum, true},
    {pe::Subsystem, false},
    {pe::DllCharacteristics, false},
    {pe::SizeOfStackReserve, false},
    {pe::SizeOfStackCommit, false},
    {pe::SizeOfHeapReserve, false},
    {pe::SizeOfHeapCommit, false},
    {pe::LoaderFlags, false},
    {pe::NumberOfRvaAndSizes, false},
}};

// Indexed by directory number, so the order must match DirectoryIndex. An entry left out at the
// end would become a null pointer, which ReadHeaders would then append to a warning string.
constexpr std::array<const char*, kDirectoryCount> kDirectoryNames{
    "Export", "Import",       "Resource",   "Exception", "Certificate", "Base Relocation",
    "Debug",  "Architecture", "Global Ptr", "TLS",       "Load Config", "Bound Import",
    "IAT",    "Delay Import", "CLR",        "Reserved"};

}  // namespace

// The index is unsigned, so one comparison covers every bad value: 15 gives "Reserved", 16 gives
// nullptr. Callers with an unchecked index must test the result.
const char* DirectoryName(std::uint32_t index) {
    return index < kDirectoryNames.size() ? kDirectoryNames[index] : nullptr;
}

// A linear scan comparing text, not pointers. The result points into headerFields, so it is good
// only until that vector grows or the model goes away.
const HeaderField* ImageModel::FindField(std::string_view name) const {
    for (const HeaderField& field : headerFields) {
        if (name == field.name) return &field;
    }
    return nullptr;
}

// A result of 0 can mean a missing field or a stored zero; use FindField where the difference
// matters.
std::uint64_t ImageModel::FieldValue(std::string_view name) const {
    const HeaderField* field = FindField(name);
    return field ? field->value : 0;
}

namespace detail {

void ReadHeaders(ImageReader& reader, std::uint64_t ntOffset) {
    ImageModel& model = reader.Model();
    const bool plus = reader.Pe32Plus();
    for (const FieldRow& row : kFields) {
        const std::uint16_t at = row.field.At(plus);
        const std::uint8_t width = row.field.Width(plus);
        if (at == 0) continue;
        const std::uint64_t offset = ntOffset + at;
        const std::optional<std::uint64_t> value =
            width == 1 ? std::optional<std::uint64_t>(ReadLE<std::uint8_t>(reader.Bytes(), offset))
            : width == 2 ? std::optional<std::uint64_t>(ReadU16(reader.Bytes(), offset))
            : width == 4 ? std::optional<std::uint64_t>(ReadU32(reader.Bytes(), offset))
                         : ReadLE<std::uint64_t>(reader.Bytes(), offset);
        if (!value) {
            reader.Warn(std::string("header: the file ends before field ") + row.field.name);
            break;
        }
        model.headerFields.push_back({.name = row.field.name,
                                      .value = *value,
                                      .fileOffset = static_cast<std::uint32_t>(offset),
                                      .width = width,
                                      .buildNoise = row.buildNoise});
    }
    model.machine = static_cast<std::uint16_t>(model.FieldValue("Machine"));
    model.timeDateStamp = static_cast<std::uint32_t>(model.FieldValue("TimeDateStamp"));
    model.checkSum = static_cast<std::uint32_t>(model.FieldValue("CheckSum"));
    model.subsystem = static_cast<std::uint16_t>(model.FieldValue("Subsystem"));
    model.imageBase = model.FieldValue("ImageBase");
    model.entryPointRva = static_cast<std::uint32_t>(model.FieldValue("AddressOfEntryPoint"));
    model.sizeOfImage = static_cast<std::uint32_t>(model.FieldValue("SizeOfImage"));
    model.sizeOfHeaders = static_cast<std::uint32_t>(model.FieldValue("SizeOfHeaders"));

    const std::uint64_t declared = model.FieldValue("NumberOfRvaAndSizes");
    if (declared > kDirectoryCount) {
        reader.Warn("header: NumberOfRvaAndSizes is " + std::to_string(declared) +
                    "; only the 16 defined directories are read");
    }
    const std::uint64_t table = ntOffset + pe::DataDirectory.At(plus);
    const std::uint64_t entrySize = pe::DataDirectory.Width(plus);
    for (std::uint32_t i = 0; i < kDirectoryCount && i < declared; ++i) {
        const std::uint64_t at = table + entrySize * i;
        const std::optional<std::uint32_t> rva = ReadU32(reader.Bytes(), at);
        const std::optional<std::uint32_t> size = ReadU32(reader.Bytes(), at + 4);
        if (!rva || !size) {
            reader.Warn(std::string("header: the file ends inside the data directory table at ") +
                        kDirectoryNames[i]);
            break;
        }
        model.directories[i] = {.rva = *rva,
                                .size = *size,
                                .present = true,
                                .entryOffset = static_cast<std::uint32_t>(at)};
    }
}

}  // namespace detail

}  // namespace ferlo::image
