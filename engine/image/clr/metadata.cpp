/*
 * Parses a metadata root into streams, table layouts and range-checked access to rows and heaps.
 * ReadMetadata runs ReadRoot, PlaceStreams, LayOutTables and CheckReferences in that order, since
 * each needs what the earlier ones stored in the Metadata: stream headers, then heap bytes, then
 * row counts. The member functions answer from that state: Value reads a cell, Decode and RefAt
 * make it a table and row, ListRange and Indirect find child rows. Rows count from 1, and 0 is the
 * null reference. Damaged input leads to warnings and to cut or null results.
 */
#include "engine/image/clr/metadata.h"

namespace ferlo::image::clr {

namespace {

constexpr std::uint32_t kRootSignature = 0x424A5342;  // "BSJB"
constexpr std::uint32_t kMaxVersionLength = 255;      // partition II 24.2.1
constexpr std::uint32_t kMaxStreamName = 32;
constexpr std::uint16_t kMaxStreams = 64;

// 5 becomes 8 and 8 stays 8. Values near the 32-bit limit would wrap to 0; the callers pass at
// most 256.
std::uint32_t AlignUp4(std::uint32_t value) {
    return (value + 3u) & ~3u;
}

// A code point as UTF-8; a lone surrogate as U+FFFD.
void AppendUtf8(std::string& text, std::uint32_t cp) {
    // Surrogates are halves of a UTF-16 pair and have no valid UTF-8 form, so they are replaced
    // before the length is chosen.
    if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;
    if (cp < 0x80) {
        text += static_cast<char>(cp);
    } else if (cp < 0x800) {
        text += static_cast<char>(0xC0 | cp >> 6);
        text += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Six bits go into each trailing byte, the rest into the lead byte: U+20AC becomes E2 82
        // AC.
        text += static_cast<char>(0xE0 | cp >> 12);
        text += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | cp >> 18);
        text += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The stream's bytes, cut to the root; a warning when it reaches past it.
ByteSpan StreamBytes(ByteSpan root, const StreamHeader& stream,
                     std::vector<std::string>& warnings) {
    if (!InBounds(root, stream.offset, stream.size)) {
        warnings.push_back("metadata stream " + stream.name + " reaches past the metadata (" +
                           std::to_string(stream.size) + " bytes at " +
                           std::to_string(stream.offset) + "); cut");
    }
    return ClampedSubspan(root, stream.offset, stream.size);
}

// Reads the root and the stream headers; false when there is no metadata root at all.
bool ReadRoot(ByteSpan root, Metadata& md) {
    // A root under 4 bytes reads as no value and is refused here as well.
    if (ReadU32(root, 0) != kRootSignature) {
        md.warnings.push_back("no metadata root (BSJB) at the CLR header's MetaData");
        return false;
    }
    md.majorVersion = ReadU16(root, 4).value_or(0);
    md.minorVersion = ReadU16(root, 6).value_or(0);
    std::uint32_t length = ReadU32(root, 12).value_or(0);
    if (length > kMaxVersionLength + 1) {
        md.warnings.push_back("metadata version string of " + std::to_string(length) +
                              " bytes; cut to 256");
        // The stream headers are then sought after 256 bytes of text, whatever length was
        // declared. The cap also keeps AlignUp4 from wrapping.
        length = kMaxVersionLength + 1;
    }
    const ByteSpan text = ClampedSubspan(root, 16, length);
    // The stored length includes padding, so the text ends at the first NUL, or at the cut when
    // there is none.
    std::size_t end = 0;
    while (end < text.size() && text[end] != 0) ++end;
    md.version.assign(reinterpret_cast<const char*>(text.data()), end);
    // Two bytes of flags come before the stream count. With a length of 12, `at` is 28, the count
    // is at 30 and the first stream header at 32.
    std::uint64_t at = 16 + static_cast<std::uint64_t>(AlignUp4(length));
    const std::optional<std::uint16_t> count = ReadU16(root, at + 2);
    if (!count) {
        md.warnings.push_back("metadata root ends before its stream count");
        return false;
    }
    std::uint16_t streams = *count;
    if (streams > kMaxStreams) {
        md.warnings.push_back("metadata root names " + std::to_string(streams) + " streams; read " +
                              std::to_string(kMaxStreams));
        streams = kMaxStreams;
    }
    at += 4;
    for (std::uint16_t i = 0; i < streams; ++i) {
        // A stream header is an offset from the root, a size, and a NUL-terminated name padded to
        // 4 bytes.
        const std::optional<std::uint32_t> offset = ReadU32(root, at);
        const std::optional<std::uint32_t> size = ReadU32(root, at + 4);
        if (!offset || !size) {
            md.warnings.push_back("metadata stream headers end past the metadata; " +
                                  std::to_string(i) + " of " + std::to_string(streams) + " read");
            break;
        }
        const ByteSpan name = ClampedSubspan(root, at + 8, kMaxStreamName);
        std::size_t n = 0;
        while (n < name.size() && name[n] != 0) ++n;
        // Where the name ends decides where the next header starts, so without a NUL nothing
        // further can be located. The headers already read are kept.
        if (n == name.size()) {
            md.warnings.push_back("metadata stream name without a NUL; headers read up to it");
            break;
        }
        StreamHeader stream{std::string(reinterpret_cast<const char*>(name.data()), n), *offset,
                            *size};
        // The NUL counts towards the padded length: "#~" takes 8 + 4 bytes, "#Strings" 8 + 12.
        at += 8 + AlignUp4(static_cast<std::uint32_t>(n + 1));
        md.streams.push_back(std::move(stream));
    }
    return true;
}

// Finds each heap; the first of a name counts, as the runtime takes it.
void PlaceStreams(ByteSpan root, Metadata& md) {
    struct Known {
        const char* name;
        // A pointer to member, so that one loop can fill whichever heap the name belongs to.
        ByteSpan Metadata::*bytes;
    };
    static constexpr Known kKnown[] = {
        {"#~", &Metadata::tableStream},   {"#-", &Metadata::tableStream},
        {"#Strings", &Metadata::strings}, {"#US", &Metadata::userStrings},
        {"#Blob", &Metadata::blobs},      {"#GUID", &Metadata::guids},
    };
    std::array<bool, std::size(kKnown)> seen{};
    for (const StreamHeader& stream : md.streams) {
        for (std::size_t k = 0; k < std::size(kKnown); ++k) {
            if (stream.name != kKnown[k].name) continue;
            const bool tables = kKnown[k].bytes == &Metadata::tableStream;
            // `seen` catches a repeated name. "#~" and "#-" are different names for one target, so
            // the second test keeps one from replacing the other; an empty first one does not
            // block it.
            if (seen[k] || (tables && !md.tableStream.empty())) {
                md.warnings.push_back("metadata stream " + stream.name +
                                      " given twice; the first kept");
                break;
            }
            seen[k] = true;
            md.*kKnown[k].bytes = StreamBytes(root, stream, md.warnings);
            if (stream.name == "#-") md.uncompressed = true;
        }
    }
    // Only a warning, because String stops at the heap's end when no NUL comes.
    if (!md.strings.empty() && md.strings.back() != 0)
        md.warnings.push_back("the #Strings heap does not end in a NUL");
}

// The stream is a 24-byte header, one 32-bit row count for each bit set in `valid`, then the rows,
// table after table in bit order. No offset is stored for a table, so each one follows from the
// sizes of those before it.
void LayOutTables(Metadata& md) {
    const ByteSpan s = md.tableStream;
    if (s.empty()) {
        md.warnings.push_back("no tables stream (#~ or #-)");
        return;
    }
    if (s.size() < 24) {
        md.warnings.push_back("tables stream of " + std::to_string(s.size()) +
                              " bytes, shorter than its header");
        return;
    }
    md.tablesMajor = s[4];
    md.tablesMinor = s[5];
    md.heapSizes = s[6];
    md.valid = ReadLE<std::uint64_t>(s, 8).value_or(0);
    md.sorted = ReadLE<std::uint64_t>(s, 16).value_or(0);
    std::uint64_t at = 24;
    // All counts are gathered before any width is worked out, since the width of an index column
    // depends on how many rows its target has, and the target may come later.
    std::array<std::uint32_t, kTableCount> rows{};
    for (unsigned bit = 0; bit < 64; ++bit) {
        // A clear bit has no count in the stream. With `valid` 0x5 the counts of tables 0 and 2
        // lie at 24 and 28, and the rows start at 32.
        if (!(md.valid >> bit & 1u)) continue;
        const std::optional<std::uint32_t> count = ReadU32(s, at);
        if (!count) {
            md.warnings.push_back("tables stream ends inside its row counts");
            return;
        }
        at += 4;
        if (bit < kTableCount) {
            rows[bit] = *count;
        } else {
            // The count has to be consumed even though the layout is unknown, or the first table
            // would be placed too early. Rows of these tables come after all known ones, so they
            // shift nothing.
            md.unknownTables.emplace_back(static_cast<std::uint8_t>(bit), *count);
        }
    }
    // This flag announces 4 more bytes between the counts and the rows.
    if (md.heapSizes & kExtraData) at += 4;
    for (std::size_t t = 0; t < kTableCount; ++t) {
        TableRows& table = md.tables[t];
        table.declared = rows[t];
        const TableLayout& layout = LayoutOf(static_cast<Table>(t));
        std::uint32_t size = 0;
        for (std::size_t c = 0; c < layout.count; ++c) {
            // Widths come from the declared counts, not from the rows that fit: the writer chose
            // them by the declared ones, and a cut table must not narrow the columns that point at
            // it.
            const std::uint32_t width = ColumnSize(layout.columns[c], md.heapSizes, rows);
            table.columnOffset[c] = static_cast<std::uint8_t>(size);
            table.columnSize[c] = static_cast<std::uint8_t>(width);
            size += width;
        }
        table.rowSize = size;
        table.offset = at;
        // The comparison guards an unsigned subtraction that would turn into a huge room once `at`
        // is past the end.
        const std::uint64_t room = at <= s.size() ? s.size() - at : 0;
        const std::uint64_t fit = room / size;
        // Only whole rows count: 100 bytes of room with rows of 14 hold 7, even if 10 are
        // declared.
        table.rows = static_cast<std::uint32_t>(fit < rows[t] ? fit : rows[t]);
        if (table.rows < rows[t]) {
            md.warnings.push_back(std::string("table ") + layout.name + " declares " +
                                  std::to_string(rows[t]) + " rows, " + std::to_string(table.rows) +
                                  " lie in the tables stream");
        }
        at += static_cast<std::uint64_t>(table.rows) * size;
    }
    if (!md.unknownTables.empty()) {
        md.warnings.push_back("tables stream has " + std::to_string(md.unknownTables.size()) +
                              " tables of unknown layout past GenericParamConstraint");
    }
}

// Reads a cell without judging it; a row or column that does not exist gives 0. Row 3 of a table
// at 100 with 14-byte rows and a column offset of 4 is read at 100 + 28 + 4 = 132.
std::uint32_t RawValue(const Metadata& md, Table table, std::uint32_t row, std::size_t column) {
    const TableRows& t = md.tables[static_cast<std::size_t>(table)];
    if (row == 0 || row > t.rows || column >= LayoutOf(table).count) return 0;
    const std::uint64_t at =
        t.offset + static_cast<std::uint64_t>(row - 1) * t.rowSize + t.columnOffset[column];
    return t.columnSize[column] == 2 ? ReadU16(md.tableStream, at).value_or(0)
                                     : ReadU32(md.tableStream, at).value_or(0);
}

// Whether a column's value names something that is there (0 counts: the null reference).
bool InRange(const Metadata& md, const Column& column, std::uint32_t value) {
    switch (column.kind) {
        case ColumnKind::U16:
        case ColumnKind::U32:
            return true;
        case ColumnKind::String:
            return value == 0 || value < md.strings.size();
        case ColumnKind::Blob:
            return value == 0 || value < md.blobs.size();
        case ColumnKind::Guid:
            // GUID indices count entries from 1, so the number of entries is itself valid, unlike
            // the byte offsets into the other heaps.
            return value <= md.guids.size() / 16;
        case ColumnKind::Index:
            // A list column may point one past the table's last row: the list is empty.
            return value <= md.Rows(static_cast<Table>(column.target)) + 1;
        case ColumnKind::CodedIndex: {
            const CodedLayout& coded = LayoutOf(static_cast<Coded>(column.target));
            // The low bits pick the table, the rest is the row: with 2 tag bits, 13 is tag 1, row
            // 3.
            const std::uint32_t tag = value & ((1u << coded.tagBits) - 1);
            const std::uint32_t row = value >> coded.tagBits;
            // Row 0 is null whatever the tag says, so it is accepted before the tag is looked at.
            if (row == 0) return true;
            if (tag >= coded.tables.size() || !coded.tables[tag]) return false;
            return row <= md.Rows(*coded.tables[tag]);
        }
    }
    return false;
}

// One pass over every column: references out of range counted per column, one warning
// each; Value reads them as null, so the readers above never follow them.
void CheckReferences(Metadata& md) {
    for (std::size_t t = 0; t < kTableCount; ++t) {
        std::array<std::uint32_t, kMaxColumns> bad{};
        const Table table = static_cast<Table>(t);
        const TableLayout& layout = LayoutOf(table);
        // RawValue is needed here, as Value would already have turned the bad references into 0
        // and nothing would be counted.
        for (std::uint32_t row = 1; row <= md.tables[t].rows; ++row)
            for (std::size_t c = 0; c < layout.count; ++c)
                if (!InRange(md, layout.columns[c], RawValue(md, table, row, c))) ++bad[c];
        for (std::size_t c = 0; c < layout.count; ++c) {
            if (bad[c] == 0) continue;
            md.warnings.push_back(std::string("table ") + layout.name + " column " +
                                  std::to_string(c + 1) + ": " + std::to_string(bad[c]) +
                                  " references out of range; read as null");
        }
    }
}

}  // namespace

// The range check is repeated on each call because the cells are a view of the input and are never
// rewritten. The column is tested first so that the layout is not indexed past its columns.
std::uint32_t Metadata::Value(Table table, std::uint32_t row, std::size_t column) const {
    const std::uint32_t value = RawValue(*this, table, row, column);
    if (column < LayoutOf(table).count && !InRange(*this, LayoutOf(table).columns[column], value))
        return 0;
    return value;
}

std::optional<RowRef> Metadata::Decode(Coded coded, std::uint32_t value) const {
    const CodedLayout& layout = LayoutOf(coded);
    const std::uint32_t tag = value & ((1u << layout.tagBits) - 1);
    const std::uint32_t row = value >> layout.tagBits;
    // Null, a tag without a table and a row past the table all give none, so a returned RowRef
    // names a row that is present.
    if (row == 0 || tag >= layout.tables.size() || !layout.tables[tag]) return std::nullopt;
    if (row > Rows(*layout.tables[tag])) return std::nullopt;
    return RowRef{*layout.tables[tag], row};
}

std::optional<RowRef> Metadata::RefAt(Table table, std::uint32_t row, std::size_t column) const {
    const TableLayout& layout = LayoutOf(table);
    if (column >= layout.count) return std::nullopt;
    const Column& c = layout.columns[column];
    const std::uint32_t value = Value(table, row, column);
    if (c.kind == ColumnKind::CodedIndex) return Decode(static_cast<Coded>(c.target), value);
    if (c.kind != ColumnKind::Index || value == 0) return std::nullopt;
    const Table target = static_cast<Table>(c.target);
    // Value lets an index one past the last row through for the sake of lists; as a single
    // reference it names nothing.
    if (value > Rows(target)) return std::nullopt;
    return RowRef{target, value};
}

// Returns a view into the heap, valid only as long as the bytes behind it. An index past the heap
// gives an empty view.
std::string_view Metadata::String(std::uint32_t index) const {
    if (index >= strings.size()) return {};
    std::size_t end = index;
    while (end < strings.size() && strings[end] != 0) ++end;
    return {reinterpret_cast<const char*>(strings.data()) + index, end - index};
}

ByteSpan Metadata::Blob(std::uint32_t index) const {
    std::size_t at = index;
    if (index == 0 || index >= blobs.size()) return {};
    // Moves `at` past the length prefix, so the span below starts at the content. A length
    // reaching beyond the heap is cut.
    const std::optional<std::uint32_t> length = ReadCompressed(blobs, at);
    if (!length) return {};
    return ClampedSubspan(blobs, at, *length);
}

std::optional<std::array<std::uint8_t, 16>> Metadata::Guid(std::uint32_t index) const {
    if (index == 0 || index > guids.size() / 16) return std::nullopt;
    std::array<std::uint8_t, 16> guid{};
    // Index 1 is bytes 0 to 15, index 2 bytes 16 to 31.
    for (std::size_t i = 0; i < 16; ++i) guid[i] = guids[(index - 1) * 16 + i];
    return guid;
}

std::string Metadata::UserString(std::uint32_t index) const {
    std::size_t at = index;
    if (index >= userStrings.size()) return {};
    const std::optional<std::uint32_t> length = ReadCompressed(userStrings, at);
    if (!length) return {};
    // The length counts one extra byte after the UTF-16 units, which makes it odd; clearing the
    // low bit drops that byte. "Hi" is stored with length 5 and read as 4 bytes.
    const ByteSpan units = ClampedSubspan(userStrings, at, *length & ~1u);
    std::string text;
    for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
        std::uint32_t unit = static_cast<std::uint32_t>(units[i] | units[i + 1] << 8);
        // A high surrogate joins the next unit only if that unit is complete and a low one: D83D
        // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. An unpaired half goes on alone and
        // AppendUtf8 replaces it.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < units.size()) {
            const std::uint32_t low = static_cast<std::uint32_t>(units[i + 2] | units[i + 3] << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(text, unit);
    }
    return text;
}

// A row stores only where its children begin; they end where the next row's begin, or at the
// target's end for the last row. The result is half-open: with starts 1 and 4 and 6 target rows,
// row 1 owns {1, 4} and row 2 {4, 7}. `column` must be an existing index column, as it is not
// checked here.
std::pair<std::uint32_t, std::uint32_t> Metadata::ListRange(Table table, std::uint32_t row,
                                                            std::size_t column) const {
    const Table target = static_cast<Table>(LayoutOf(table).columns[column].target);
    const std::uint32_t limit = Rows(target) + 1;
    std::uint32_t first = Value(table, row, column);
    // A null or impossible start becomes the end of the target, which makes the list empty.
    if (first == 0 || first > limit) first = limit;
    std::uint32_t end = row < Rows(table) ? Value(table, row + 1, column) : limit;
    if (end == 0 || end > limit) end = limit;
    // Starts that run backwards give an empty range, so a loop from first to end stays finite.
    if (end < first) end = first;
    return {first, end};
}

// Turns a position from ListRange into a real row. Some metadata puts a pointer table between a
// list and its target, and the position then counts rows of that table.
std::uint32_t Metadata::Indirect(Table target, std::uint32_t position) const {
    Table pointer;
    switch (target) {
        case Table::Field:
            pointer = Table::FieldPtr;
            break;
        case Table::MethodDef:
            pointer = Table::MethodPtr;
            break;
        case Table::Param:
            pointer = Table::ParamPtr;
            break;
        case Table::Event:
            pointer = Table::EventPtr;
            break;
        case Table::Property:
            pointer = Table::PropertyPtr;
            break;
        default:
            return position;
    }
    // Without pointer rows the position is already the row. Otherwise a position past the pointer
    // table comes back as 0, the null row.
    if (Rows(pointer) == 0) return position;
    return Value(pointer, position, 0);
}

// The result holds spans into `root`, so those bytes must outlive it. Without a usable root it
// returns early, with only the warnings and whatever ReadRoot had stored.
Metadata ReadMetadata(ByteSpan root) {
    Metadata md;
    if (!ReadRoot(root, md)) return md;
    PlaceStreams(root, md);
    LayOutTables(md);
    CheckReferences(md);
    return md;
}

// The top bits of the first byte give the length: 0 for one byte, 10 for two, 110 for four, with
// the high byte first. `offset` advances only on success. 03 is 3, 80 80 is 128, C0 00 40 00 is
// 0x4000.
std::optional<std::uint32_t> ReadCompressed(ByteSpan bytes, std::size_t& offset) {
    if (offset >= bytes.size()) return std::nullopt;
    const std::uint8_t first = bytes[offset];
    if ((first & 0x80) == 0) {
        ++offset;
        return first;
    }
    if ((first & 0xC0) == 0x80) {
        if (offset + 2 > bytes.size()) return std::nullopt;
        const std::uint32_t value =
            static_cast<std::uint32_t>((first & 0x3F) << 8 | bytes[offset + 1]);
        offset += 2;
        return value;
    }
    if ((first & 0xE0) == 0xC0) {
        if (offset + 4 > bytes.size()) return std::nullopt;
        const std::uint32_t value = static_cast<std::uint32_t>(first & 0x1F) << 24 |
                                    static_cast<std::uint32_t>(bytes[offset + 1]) << 16 |
                                    static_cast<std::uint32_t>(bytes[offset + 2]) << 8 |
                                    bytes[offset + 3];
        offset += 4;
        return value;
    }
    // A first byte of 0xE0 or more matches no form; callers get none and an unmoved offset.
    return std::nullopt;
}

}  // namespace ferlo::image::clr
