// Go's function table (the pclntab): a header, then every function's start in address order
// with an offset to its _func record, whose name offset points into the table of names. Go
// strips no binary of it, so even without symbols it names every function and, through the
// next start, says where each one ends.
//
// The header is found at the COFF symbol runtime.pclntab when the image keeps its symbols,
// else by its magic (one per layout), and is taken only when its first entry agrees with
// the record it points at. From Go 1.18 on the starts are offsets from the text base, which
// the header holds; where it holds 0 (newer linkers), the module data record gives it: the
// record that points at the header, whose next word points at the names.

#include <algorithm>
#include <array>
#include <string>

#include "engine/image/directory_readers.h"

namespace ferlo::image::detail {

namespace {

struct GoLayout {
    std::uint32_t magic;
    const char* release;  // the first Go release that writes it
    // Header words after the 8 fixed bytes (magic, two zero bytes, quantum, pointer size).
    std::uint32_t words;
    std::uint32_t textWord;     // the text base; 0: none (starts are addresses)
    std::uint32_t namesWord;    // the names' offset; 0: names are offsets from the header
    std::uint32_t entriesWord;  // the entries' offset; 0: right behind the header
    bool offsetEntries;         // entries and records hold 32-bit offsets from the text base
};

constexpr std::array<GoLayout, 4> kLayouts{{
    {0xFFFFFFFBu, "1.2", 1, 0, 0, 0, false},
    {0xFFFFFFFAu, "1.16", 7, 0, 2, 6, false},
    {0xFFFFFFF0u, "1.18", 8, 2, 3, 7, true},
    {0xFFFFFFF1u, "1.20", 8, 2, 3, 7, true},
}};

// Words of the module data record before its text base: the header pointer, six slices of
// three words (names, compile units, files, pc tables, records, entries), the find table,
// the lowest and highest pc.
constexpr std::uint32_t kModuleTextWord = 22;
constexpr std::uint32_t kModuleNamesWord = 1;

// One header as read: where its parts lie inside `table` (the bytes from the header to the
// end of its section's raw data).
struct GoTable {
    const GoLayout* layout = nullptr;
    std::uint32_t rva = 0;
    ByteSpan table;
    std::uint32_t pointer = 4;
    std::uint64_t count = 0;
    std::uint64_t textVa = 0;
    std::uint64_t names = 0;     // where names start
    std::uint64_t namesEnd = 0;  // and end
    std::uint64_t entries = 0;
    std::uint64_t records = 0;  // what entries' record offsets count from
    std::uint32_t entrySize = 0;
};

// A pointer-sized word; 0 past the bytes.
std::uint64_t WordAt(ByteSpan bytes, std::uint32_t width, std::uint64_t at) {
    return width == 8 ? ReadLE<std::uint64_t>(bytes, at).value_or(0)
                      : ReadU32(bytes, at).value_or(0);
}

std::uint64_t Word(const GoTable& t, std::uint64_t at) {
    return WordAt(t.table, t.pointer, at);
}

const GoLayout* LayoutOf(std::uint32_t magic) {
    for (const GoLayout& layout : kLayouts)
        if (layout.magic == magic) return &layout;
    return nullptr;
}

// Entry `i`'s start, as an address (older layouts) or an offset from the text base.
std::uint64_t EntryStart(const GoTable& t, std::uint64_t i) {
    const std::uint64_t at = t.entries + i * t.entrySize;
    return t.layout->offsetEntries ? ReadU32(t.table, at).value_or(0) : Word(t, at);
}

std::uint64_t EntryRecord(const GoTable& t, std::uint64_t i) {
    const std::uint64_t at = t.entries + i * t.entrySize + t.entrySize / 2;
    return t.layout->offsetEntries ? ReadU32(t.table, at).value_or(0) : Word(t, at);
}

// The record's start field and name offset, when the record lies in the table.
struct Record {
    std::uint64_t start;
    std::int32_t nameOffset;
};
std::optional<Record> RecordAt(const GoTable& t, std::uint64_t offset) {
    const std::uint64_t at = t.records + offset;
    const std::uint32_t startSize = t.layout->offsetEntries ? 4 : t.pointer;
    if (offset > t.table.size() || at + startSize + 4 > t.table.size()) return std::nullopt;
    const std::uint64_t start = t.layout->offsetEntries ? *ReadU32(t.table, at) : Word(t, at);
    return Record{start, static_cast<std::int32_t>(*ReadU32(t.table, at + startSize))};
}

// The header at `rva` when it is one of Go's layouts for this image and its parts fit in
// its section; the text base is left for later.
std::optional<GoTable> HeaderAt(ImageReader& reader, std::uint32_t rva) {
    GoTable t;
    t.table = reader.ReadableAt(rva, ~std::uint64_t{0});
    const std::optional<std::uint32_t> magic = ReadU32(t.table, 0);
    if (!magic || t.table.size() < 8) return std::nullopt;
    t.layout = LayoutOf(*magic);
    t.pointer = reader.PointerSize();
    const std::uint8_t quantum = t.table[6];
    if (t.layout == nullptr || t.table[4] != 0 || t.table[5] != 0 || t.table[7] != t.pointer ||
        (quantum != 1 && quantum != 2 && quantum != 4))
        return std::nullopt;
    const GoLayout& l = *t.layout;
    const std::uint64_t headerEnd = 8 + std::uint64_t{l.words} * t.pointer;
    if (headerEnd > t.table.size()) return std::nullopt;
    const auto word = [&](std::uint32_t index) {
        return Word(t, 8 + std::uint64_t{index} * t.pointer);
    };
    t.rva = rva;
    t.count = word(0);
    t.textVa = l.textWord != 0 ? word(l.textWord) : 0;
    t.names = l.namesWord != 0 ? word(l.namesWord) : 0;
    // The compile-unit table follows the names.
    t.namesEnd = l.namesWord != 0 ? word(l.namesWord + 1) : t.table.size();
    t.entries = l.entriesWord != 0 ? word(l.entriesWord) : headerEnd;
    t.records = l.entriesWord != 0 ? t.entries : 0;
    t.entrySize = l.offsetEntries ? 8 : 2 * t.pointer;
    const std::uint64_t size = t.table.size();
    if (t.count == 0 || t.names > t.namesEnd || t.namesEnd > size || t.entries > size ||
        t.count >= (size - t.entries) / t.entrySize)
        return std::nullopt;
    // The first entry and its record agree on where the function starts.
    const std::optional<Record> first = RecordAt(t, EntryRecord(t, 0));
    if (!first || first->start != EntryStart(t, 0)) return std::nullopt;
    return t;
}

std::optional<std::uint32_t> SymbolRva(const ImageModel& model, std::string_view name) {
    for (const NamedSymbol& symbol : model.symbols)
        if (symbol.name == name) return symbol.rva;
    return std::nullopt;
}

// The RVA of each section's raw byte at `offset` into it.
std::uint32_t RvaOfRaw(const ImageSection& section, std::size_t offset) {
    return section.header.virtualAddress + static_cast<std::uint32_t>(offset);
}

// The raw bytes of a section, as far as the file holds them.
ByteSpan RawBytes(const ImageReader& reader, const ImageSection& section) {
    return ClampedSubspan(reader.Bytes(), section.header.pointerToRawData,
                          std::min(section.header.sizeOfRawData, section.header.virtualSize == 0
                                                                     ? section.header.sizeOfRawData
                                                                     : section.header.virtualSize));
}

// The first header of the image: at runtime.pclntab, else the first magic of a layout that
// makes a header, 4-byte aligned in any section.
std::optional<GoTable> FindHeader(ImageReader& reader) {
    const ImageModel& model = reader.Model();
    if (const std::optional<std::uint32_t> rva = SymbolRva(model, "runtime.pclntab"))
        if (std::optional<GoTable> t = HeaderAt(reader, *rva)) return t;
    for (const ImageSection& section : model.sections) {
        const ByteSpan raw = RawBytes(reader, section);
        for (std::size_t at = 0; at + 8 <= raw.size(); at += 4) {
            // Every layout's magic is FFFFFFFx: its last three bytes are FF.
            if (raw[at + 3] != 0xFF || raw[at + 2] != 0xFF || raw[at + 1] != 0xFF) continue;
            if (!LayoutOf(*ReadU32(raw, at))) continue;
            if (std::optional<GoTable> t = HeaderAt(reader, RvaOfRaw(section, at))) return t;
        }
    }
    return std::nullopt;
}

// The text base of the module data record that points at `t`'s header; 0 when none does.
std::uint64_t ModuleText(ImageReader& reader, const GoTable& t) {
    const ImageModel& model = reader.Model();
    const std::uint64_t headerVa = model.imageBase + t.rva;
    const std::uint32_t width = t.pointer;
    const auto textOf = [&](ByteSpan record) -> std::uint64_t {
        if (WordAt(record, width, 0) != headerVa ||
            WordAt(record, width, kModuleNamesWord * width) != headerVa + t.names)
            return 0;
        return WordAt(record, width, kModuleTextWord * width);
    };
    if (const std::optional<std::uint32_t> rva = SymbolRva(model, "runtime.firstmoduledata"))
        if (const std::uint64_t text =
                textOf(reader.ReadableAt(*rva, (kModuleTextWord + 1) * width)))
            return text;
    for (const ImageSection& section : model.sections) {
        if (section.executable) continue;
        const ByteSpan raw = RawBytes(reader, section);
        for (std::size_t at = 0; at + (kModuleTextWord + 1) * width <= raw.size(); at += width)
            if (const std::uint64_t text = textOf(raw.subspan(at))) return text;
    }
    return 0;
}

}  // namespace

void ReadGoFunctions(ImageReader& reader) {
    std::optional<GoTable> found = FindHeader(reader);
    if (!found) return;
    GoTable& t = *found;
    ImageModel& model = reader.Model();
    const std::string where =
        std::string("go: the function table (Go ") + t.layout->release + " layout)";
    if (t.layout->offsetEntries && t.textVa == 0) t.textVa = ModuleText(reader, t);
    if (t.layout->offsetEntries && !reader.VaToRva(t.textVa)) {
        reader.Warn(where + " has no text base; left out");
        return;
    }
    const std::uint64_t textRva = t.layout->offsetEntries ? *reader.VaToRva(t.textVa) : 0;
    // An entry's start as an RVA; none outside 4 GiB of the image.
    const auto rvaOf = [&](std::uint64_t start) -> std::optional<std::uint32_t> {
        if (!t.layout->offsetEntries) return reader.VaToRva(start);
        if (textRva + start > 0xFFFFFFFFu) return std::nullopt;
        return static_cast<std::uint32_t>(textRva + start);
    };
    std::vector<FunctionStart>& starts = reader.NamedStarts();
    starts.reserve(static_cast<std::size_t>(t.count));
    std::uint64_t unnamed = 0;
    std::uint64_t outside = 0;
    std::size_t spanHint = 0;
    const ByteSpan names = t.table.subspan(static_cast<std::size_t>(t.names),
                                           static_cast<std::size_t>(t.namesEnd - t.names));
    for (std::uint64_t i = 0; i < t.count; ++i) {
        const std::uint64_t start = EntryStart(t, i);
        const std::uint64_t end = EntryStart(t, i + 1);
        const std::optional<std::uint32_t> rva = rvaOf(start);
        const std::optional<std::uint32_t> endRva = rvaOf(end);
        if (end < start || !rva || !endRva) {
            reader.Warn(where + ": entry " + std::to_string(i) +
                        " lies out of order or outside the image; cut");
            break;
        }
        if (!InCode(model, *rva, spanHint)) {
            ++outside;
            continue;
        }
        std::optional<std::string_view> name;
        const std::optional<Record> record = RecordAt(t, EntryRecord(t, i));
        if (record && record->start == start && record->nameOffset >= 0 &&
            static_cast<std::uint64_t>(record->nameOffset) < names.size()) {
            const std::optional<ImageReader::ScannedName> text = reader.ScanName(
                ClampedSubspan(names, static_cast<std::uint64_t>(record->nameOffset),
                               ImageReader::kMaxNameLength));
            if (text && text->terminated && !text->text.empty()) name = reader.Keep(text->text);
        }
        if (!name) ++unnamed;
        starts.push_back({*rva, FunctionSource::Go, name, *endRva});
    }
    if (outside != 0)
        reader.Warn(where + ": " + std::to_string(outside) +
                    " functions outside the code; left out");
    if (unnamed != 0)
        reader.Warn(
            where + ": " + std::to_string(unnamed) +
            " functions whose record disagrees or whose name lies outside the names; left unnamed");
}

}  // namespace ferlo::image::detail
