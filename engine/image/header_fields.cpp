// The COFF file header and the optional header as a table: one row per field with its place
// in the PE32 and in the PE32+ layout (offsets from the "PE\0\0" signature).

#include <array>
#include <string>

#include "engine/image/directory_readers.h"

namespace ferlo::image {

namespace {

// ReadHeaders picks one offset and width pair per row according to the layout, so both layouts
// share one loop. Rows must stay in ascending offset order, because the loop stops at the first
// field that cannot be read.
struct FieldRow {
    const char* name;
    std::uint16_t pe32At;  // 0: not in this layout
    // The width selects the read: 1, 2 and 4 have their own branch, and anything else is read as 8
    // bytes.
    std::uint8_t pe32Width;
    std::uint16_t plusAt;
    std::uint8_t plusWidth;
    // Copied unchanged into HeaderField::buildNoise; set for TimeDateStamp and CheckSum.
    bool buildNoise;
};

// clang-format off
constexpr std::array<FieldRow, 37> kFields{{
    // COFF file header
    {"Machine",                      4, 2,   4, 2, false},
    {"NumberOfSections",             6, 2,   6, 2, false},
    {"TimeDateStamp",                8, 4,   8, 4, true},
    {"PointerToSymbolTable",        12, 4,  12, 4, false},
    {"NumberOfSymbols",             16, 4,  16, 4, false},
    {"SizeOfOptionalHeader",        20, 2,  20, 2, false},
    {"Characteristics",             22, 2,  22, 2, false},
    // optional header
    {"Magic",                       24, 2,  24, 2, false},
    {"MajorLinkerVersion",          26, 1,  26, 1, false},
    {"MinorLinkerVersion",          27, 1,  27, 1, false},
    {"SizeOfCode",                  28, 4,  28, 4, false},
    {"SizeOfInitializedData",       32, 4,  32, 4, false},
    {"SizeOfUninitializedData",     36, 4,  36, 4, false},
    {"AddressOfEntryPoint",         40, 4,  40, 4, false},
    {"BaseOfCode",                  44, 4,  44, 4, false},
    {"BaseOfData",                  48, 4,   0, 0, false},
    {"ImageBase",                   52, 4,  48, 8, false},
    {"SectionAlignment",            56, 4,  56, 4, false},
    {"FileAlignment",               60, 4,  60, 4, false},
    {"MajorOperatingSystemVersion", 64, 2,  64, 2, false},
    {"MinorOperatingSystemVersion", 66, 2,  66, 2, false},
    {"MajorImageVersion",           68, 2,  68, 2, false},
    {"MinorImageVersion",           70, 2,  70, 2, false},
    {"MajorSubsystemVersion",       72, 2,  72, 2, false},
    {"MinorSubsystemVersion",       74, 2,  74, 2, false},
    {"Win32VersionValue",           76, 4,  76, 4, false},
    {"SizeOfImage",                 80, 4,  80, 4, false},
    {"SizeOfHeaders",               84, 4,  84, 4, false},
    {"CheckSum",                    88, 4,  88, 4, true},
    {"Subsystem",                   92, 2,  92, 2, false},
    {"DllCharacteristics",          94, 2,  94, 2, false},
    {"SizeOfStackReserve",          96, 4,  96, 8, false},
    {"SizeOfStackCommit",          100, 4, 104, 8, false},
    {"SizeOfHeapReserve",          104, 4, 112, 8, false},
    {"SizeOfHeapCommit",           108, 4, 120, 8, false},
    {"LoaderFlags",                112, 4, 128, 4, false},
    {"NumberOfRvaAndSizes",        116, 4, 132, 4, false},
}};
// clang-format on

// The data directory table follows NumberOfRvaAndSizes.
constexpr std::uint64_t kDirectoriesPE32 = 120;
// NumberOfRvaAndSizes sits at 132 in this layout and is 4 bytes wide, so the table starts at 136;
// in PE32 it is 116 + 4 = 120.
constexpr std::uint64_t kDirectoriesPE32Plus = 136;
// A 4-byte RVA followed by a 4-byte size.
constexpr std::uint64_t kDirectoryEntrySize = 8;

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

// Needs model.kind set beforehand, since Pe32Plus() reads it. The directories and imageBase stored
// here are what later steps look up, VaToRva among them.
void ReadHeaders(ImageReader& reader, std::uint64_t ntOffset) {
    ImageModel& model = reader.Model();
    const bool plus = reader.Pe32Plus();
    for (const FieldRow& row : kFields) {
        const std::uint16_t at = plus ? row.plusAt : row.pe32At;
        const std::uint8_t width = plus ? row.plusWidth : row.pe32Width;
        // BaseOfData in PE32+ is such a row; its width of 0 would otherwise fall through to the
        // 8-byte read.
        if (at == 0) continue;
        // Added in 64 bits, so a signature offset close to 4 GiB cannot wrap round to the start of
        // the file.
        const std::uint64_t offset = ntOffset + at;
        // Converting to one optional type lets the branches share a result, and an empty narrow
        // read stays empty.
        const std::optional<std::uint64_t> value =
            width == 1 ? std::optional<std::uint64_t>(ReadLE<std::uint8_t>(reader.Bytes(), offset))
            : width == 2 ? std::optional<std::uint64_t>(ReadU16(reader.Bytes(), offset))
            : width == 4 ? std::optional<std::uint64_t>(ReadU32(reader.Bytes(), offset))
                         : ReadLE<std::uint64_t>(reader.Bytes(), offset);
        // Later rows lie further on and would fail too, so one warning is enough. Fields already
        // read are kept; those not reached read as 0 through FieldValue.
        if (!value) {
            reader.Warn(std::string("header: the file ends before field ") + row.name);
            break;
        }
        // The name points at a string literal from the table, so it stays valid in copies of the
        // model.
        model.headerFields.push_back({.name = row.name,
                                      .value = *value,
                                      .fileOffset = static_cast<std::uint32_t>(offset),
                                      .width = width,
                                      .buildNoise = row.buildNoise});
    }
    // The names must match the table's spelling exactly, as a mistyped one would quietly give 0.
    // Each cast is as wide as the field in the table, so no bits are lost.
    model.machine = static_cast<std::uint16_t>(model.FieldValue("Machine"));
    model.timeDateStamp = static_cast<std::uint32_t>(model.FieldValue("TimeDateStamp"));
    model.checkSum = static_cast<std::uint32_t>(model.FieldValue("CheckSum"));
    model.subsystem = static_cast<std::uint16_t>(model.FieldValue("Subsystem"));
    // Kept at 64 bits because the field is 8 bytes wide in PE32+.
    model.imageBase = model.FieldValue("ImageBase");
    // CollectFunctionStarts adds no entry start when this is 0, which is also the value when the
    // field is missing.
    model.entryPointRva = static_cast<std::uint32_t>(model.FieldValue("AddressOfEntryPoint"));
    model.sizeOfImage = static_cast<std::uint32_t>(model.FieldValue("SizeOfImage"));
    model.sizeOfHeaders = static_cast<std::uint32_t>(model.FieldValue("SizeOfHeaders"));

    const std::uint64_t declared = model.FieldValue("NumberOfRvaAndSizes");
    // This only warns; the loop below applies the limit itself. A count of 20 gives the warning
    // and 16 entries.
    if (declared > kDirectoryCount) {
        reader.Warn("header: NumberOfRvaAndSizes is " + std::to_string(declared) +
                    "; only the 16 defined directories are read");
    }
    // For a PE32+ signature at 0x80 the table starts at 0x80 + 136 = 0x108, and the import entry
    // (index 1) is at 0x110.
    const std::uint64_t table = ntOffset + (plus ? kDirectoriesPE32Plus : kDirectoriesPE32);
    for (std::uint32_t i = 0; i < kDirectoryCount && i < declared; ++i) {
        const std::uint64_t at = table + kDirectoryEntrySize * i;
        const std::optional<std::uint32_t> rva = ReadU32(reader.Bytes(), at);
        const std::optional<std::uint32_t> size = ReadU32(reader.Bytes(), at + 4);
        // An entry cut in half is dropped whole, so it and those after it keep present = false,
        // while earlier entries stay.
        if (!rva || !size) {
            reader.Warn(std::string("header: the file ends inside the data directory table at ") +
                        kDirectoryNames[i]);
            break;
        }
        // An entry of all zeros is marked present too: the flag says it was declared and read, not
        // that it points at anything.
        model.directories[i] = {.rva = *rva, .size = *size, .present = true};
    }
}

}  // namespace detail

}  // namespace ferlo::image
