// CodeView symbol records: RecordLen (the bytes after itself), RecordKind, then the kind's
// fields. The kinds that place code or data are read by a table of where their fields lie;
// every other kind (scopes, locals, frame data, references) is stepped over by its length.

#include <array>

#include "engine/image/pdb/pdb_streams.h"

namespace ferlo::image::pdb::detail {

namespace {

// Where a kind's fields lie, counted from behind RecordKind; lengthWidth 0 for none.
struct Layout {
    std::uint16_t recordKind;
    SymbolKind kind;
    bool global;
    std::uint8_t offsetAt;
    std::uint8_t sectionAt;
    std::uint8_t lengthAt;
    std::uint8_t lengthWidth;
    std::uint8_t nameAt;
};

constexpr Layout Procedure(std::uint16_t recordKind, bool global) {
    return {recordKind, SymbolKind::Procedure, global, 28, 32, 12, 4, 35};
}
constexpr Layout Data(std::uint16_t recordKind, SymbolKind kind, bool global) {
    return {recordKind, kind, global, 4, 8, 0, 0, 10};
}

constexpr std::array<Layout, 10> kLayouts{{
    Procedure(0x110F, false),                               // S_LPROC32
    Procedure(0x1110, true),                                // S_GPROC32
    Procedure(0x1146, false),                               // S_LPROC32_ID
    Procedure(0x1147, true),                                // S_GPROC32_ID
    Procedure(0x1155, false),                               // S_LPROC32_DPC
    Procedure(0x1156, false),                               // S_LPROC32_DPC_ID
    {0x1102, SymbolKind::Thunk, false, 12, 16, 18, 2, 21},  // S_THUNK32
    Data(0x110C, SymbolKind::Data, false),                  // S_LDATA32
    Data(0x110D, SymbolKind::Data, true),                   // S_GDATA32
    Data(0x110E, SymbolKind::Public, true),                 // S_PUB32
}};

constexpr std::uint32_t kPublicCode = 1;
constexpr std::uint32_t kPublicFunction = 2;

const Layout* LayoutOf(std::uint16_t recordKind) {
    for (const Layout& layout : kLayouts)
        if (layout.recordKind == recordKind) return &layout;
    return nullptr;
}

}  // namespace

namespace {

// Each record of `records` that names code or data, as (its layout, its fields, whether
// those were copied out of the stream), in order;
// a record that does not fit ends the walk and one too short for its fields is left out,
// each with a warning.
template <typename Visit>
void WalkRecords(Warnings& warnings, const StreamView& records, std::uint32_t module, Visit visit) {
    std::vector<std::uint8_t> scratch;
    std::size_t run = 0;
    const auto where = [module] {
        return module == kNoModule ? std::string("symbol records")
                                   : "module " + std::to_string(module);
    };
    std::uint64_t at = 0;
    while (at + 4 <= records.Size()) {
        const ByteSpan header = records.Bytes(at, 4, scratch, run);
        const std::uint16_t length = *ReadU16(header, 0);
        const std::uint16_t recordKind = *ReadU16(header, 2);
        if (length < 2 || at + 2 + length > records.Size()) {
            warnings.Add(where() + ": a record of length " + std::to_string(length) + " at " +
                         std::to_string(at) + " does not fit; the rest left out");
            break;
        }
        const std::uint64_t fieldsAt = at + 4;
        at += 2 + std::uint64_t{length};
        const Layout* layout = LayoutOf(recordKind);
        if (layout == nullptr) continue;
        if (length - 2u < layout->nameAt) {
            warnings.Add(where() + ": a record of kind " + std::to_string(recordKind) +
                         " too short for its fields; left out");
            continue;
        }
        const ByteSpan fields = records.Bytes(fieldsAt, length - 2u, scratch, run);
        visit(*layout, fields, fields.data() == scratch.data());
    }
}

}  // namespace

std::size_t CountSymbolRecords(const StreamView& records) {
    Warnings ignored;
    std::size_t count = 0;
    WalkRecords(ignored, records, kNoModule, [&](const Layout&, ByteSpan, bool) { ++count; });
    return count;
}

void ReadSymbolRecords(PdbReader& reader, const StreamView& records, std::uint32_t module,
                       Symbol* out) {
    std::uint64_t unterminated = 0;
    WalkRecords(
        reader.warnings, records, module, [&](const Layout& layout, ByteSpan fields, bool copied) {
            Symbol& symbol = *out++;
            symbol.kind = layout.kind;
            symbol.global = layout.global;
            symbol.recordKind = layout.recordKind;
            symbol.module = module;
            symbol.offset = *ReadU32(fields, layout.offsetAt);
            symbol.section = *ReadU16(fields, layout.sectionAt);
            symbol.length = layout.lengthWidth == 4   ? *ReadU32(fields, layout.lengthAt)
                            : layout.lengthWidth == 2 ? *ReadU16(fields, layout.lengthAt)
                                                      : 0;
            symbol.function = layout.kind == SymbolKind::Procedure ||
                              layout.kind == SymbolKind::Thunk ||
                              (layout.kind == SymbolKind::Public &&
                               (*ReadU32(fields, 0) & (kPublicCode | kPublicFunction)) != 0);
            const CName name = NameAt(fields, layout.nameAt);
            if (!name.terminated) ++unterminated;
            symbol.name = copied ? reader.names.Add(name.text) : name.text;
        });
    if (unterminated != 0) {
        reader.warnings.Add((module == kNoModule ? std::string("symbol records")
                                                 : "module " + std::to_string(module)) +
                            ": " + std::to_string(unterminated) +
                            " names run to their record's end unterminated; cut there");
    }
}

}  // namespace ferlo::image::pdb::detail
