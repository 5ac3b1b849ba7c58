// The COFF symbol table (PointerToSymbolTable, NumberOfSymbols: 18-byte records, each
// followed by NumberOfAuxSymbols auxiliary records) and the string table right behind it
// (a 4-byte size that counts itself, then NUL-terminated long names). Unstripped mingw, gcc
// and clang images keep one; a record's Value is its offset into its section.

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/image/directory_readers.h"
#include "engine/image/sort_by_key.h"

namespace ferlo::image::detail {

namespace {

constexpr std::uint64_t kRecordSize = 18;
constexpr std::uint8_t kClassExternal = 2;
constexpr std::uint8_t kClassStatic = 3;
constexpr std::uint16_t kTypeFunction = 0x20;  // complex type "function", in bits 4-5

struct StringTable {
    ByteSpan bytes;  // the whole table, its size field included
    std::uint64_t unterminated = 0;
};

StringTable ReadStringTable(ImageReader& reader, std::uint64_t at) {
    const std::optional<std::uint32_t> size = ReadU32(reader.Bytes(), at);
    if (!size) return {};
    const ByteSpan table = ClampedSubspan(reader.Bytes(), at, *size);
    if (table.size() < *size) {
        reader.Warn("symbols: the string table's " + std::to_string(*size) +
                    " bytes run out of the file after " + std::to_string(table.size()));
    }
    return {table, 0};
}

// The long name at `offset` into the string table; cut at the table's end when unterminated.
std::optional<std::string_view> LongName(ImageReader& reader, StringTable& strings,
                                         std::uint32_t offset) {
    if (offset < 4 || offset >= strings.bytes.size()) return std::nullopt;
    const std::optional<ImageReader::ScannedName> name =
        reader.ScanName(ClampedSubspan(strings.bytes, offset, ImageReader::kMaxNameLength));
    if (!name) return std::nullopt;
    if (!name->terminated) ++strings.unterminated;
    return name->text;
}

}  // namespace

void ReadCoffSymbols(ImageReader& reader) {
    ImageModel& model = reader.Model();
    const std::uint64_t pointer = model.FieldValue("PointerToSymbolTable");
    const std::uint64_t declared = model.FieldValue("NumberOfSymbols");
    if (pointer == 0 || declared == 0) return;
    const ByteSpan records = ClampedSubspan(reader.Bytes(), pointer, declared * kRecordSize);
    const std::uint64_t count = records.size() / kRecordSize;
    if (count < declared) {
        reader.Warn("symbols: " + std::to_string(declared) + " symbols declared, " +
                    std::to_string(count) + " lie in the file");
    }
    StringTable strings = count == declared
                              ? ReadStringTable(reader, pointer + declared * kRecordSize)
                              : StringTable{};
    std::uint64_t badNames = 0;
    model.symbols.reserve(static_cast<std::size_t>(count));
    // i < count: every offset below lies in records, so it fits a size_t.
    for (std::uint64_t i = 0; i < count;
         i += 1 + records[static_cast<std::size_t>(kRecordSize * i + 17)]) {
        const ByteSpan record =
            records.subspan(static_cast<std::size_t>(kRecordSize * i), kRecordSize);
        const std::uint32_t value = *ReadU32(record, 8);
        const auto sectionNumber = static_cast<std::int16_t>(*ReadU16(record, 12));
        const std::uint16_t type = *ReadU16(record, 14);
        const std::uint8_t storageClass = record[16];
        const std::uint8_t auxCount = record[17];
        if (storageClass != kClassExternal && storageClass != kClassStatic) continue;
        const bool function = (type & 0x30) == kTypeFunction;
        // A section's own symbol: static, no type, one auxiliary record with its sizes.
        if (storageClass == kClassStatic && !function && auxCount != 0) continue;
        if (sectionNumber < 1 || static_cast<std::size_t>(sectionNumber) > model.sections.size()) {
            continue;
        }
        const std::uint64_t rva =
            std::uint64_t{
                model.sections[static_cast<std::size_t>(sectionNumber - 1)].header.virtualAddress} +
            value;
        if (rva > 0xFFFFFFFFu) continue;
        std::optional<std::string_view> name;
        if (*ReadU32(record, 0) == 0) {
            name = LongName(reader, strings, *ReadU32(record, 4));
        } else {
            const auto end = std::find(record.begin(), record.begin() + 8, std::uint8_t{0});
            name = std::string_view(reinterpret_cast<const char*>(record.data()),
                                    static_cast<std::size_t>(end - record.begin()));
        }
        if (!name) {
            ++badNames;
            continue;
        }
        model.symbols.push_back({.rva = static_cast<std::uint32_t>(rva),
                                 .name = reader.Keep(*name),
                                 .function = function});
    }
    if (badNames != 0) {
        reader.Warn("symbols: " + std::to_string(badNames) +
                    " long names lie outside the string table; left out");
    }
    if (strings.unterminated != 0) {
        reader.Warn("symbols: the string table is not terminated; " +
                    std::to_string(strings.unterminated) + " names cut at its end");
    }
    StableSortByKey(model.symbols, [](const NamedSymbol& symbol) { return symbol.rva; });
}

}  // namespace ferlo::image::detail
