#pragma once
// The metadata of a managed image (ECMA-335 partition II, 24): the root with its version
// string, the streams, and the tables stream (`#~`, or `#-` with its pointer tables) read
// into row counts and column places, over the heaps `#Strings`, `#US`, `#Blob` and `#GUID`.
//
// ReadMetadata never fails: a root, a stream or a table that lies is cut where it stops
// making sense, with a line in `warnings`. Every reference a column holds is checked once
// against its heap or table, so the readers above may trust a row's value to be in range or
// zero (Value gives 0 for one that was not); heap reads stop at the heap's end.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/byte_reader.h"
#include "engine/image/clr/metadata_schema.h"

namespace ferlo::image::clr {

struct StreamHeader {
    std::string name;  // "#~", "#Strings", ...
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

// Where a table's rows are in the tables stream.
struct TableRows {
    std::uint32_t rows = 0;      // those that lie in the stream
    std::uint32_t declared = 0;  // the count the header gives
    std::uint32_t rowSize = 0;
    std::uint64_t offset = 0;  // in the tables stream
    std::array<std::uint8_t, kMaxColumns> columnOffset{};
    std::array<std::uint8_t, kMaxColumns> columnSize{};
};

// A row of a table, 1-based; row 0 is the null reference.
struct RowRef {
    Table table = Table::Module;
    std::uint32_t row = 0;
    bool operator==(const RowRef&) const = default;
};

class Metadata {
  public:
    std::uint16_t majorVersion = 0, minorVersion = 0;
    std::string version;  // "v4.0.30319"
    std::vector<StreamHeader> streams;
    bool uncompressed = false;  // "#-": the tables may go through the pointer tables
    std::uint8_t tablesMajor = 0, tablesMinor = 0;
    std::uint8_t heapSizes = 0;
    std::uint64_t valid = 0, sorted = 0;
    std::array<TableRows, kTableCount> tables{};
    // Row counts of the tables past the known ones (bit number, rows): their rows cannot be
    // laid out, and nothing after them is read.
    std::vector<std::pair<std::uint8_t, std::uint32_t>> unknownTables;
    ByteSpan tableStream, strings, userStrings, blobs, guids;
    std::vector<std::string> warnings;

    std::uint32_t Rows(Table table) const { return tables[static_cast<std::size_t>(table)].rows; }
    // Column `column` of `row` (1-based); 0 for a row or column that is not there, and for a
    // reference the reader found out of range.
    std::uint32_t Value(Table table, std::uint32_t row, std::size_t column) const;
    // A coded index taken apart; none for tag without a table, row 0 or a row out of range.
    std::optional<RowRef> Decode(Coded coded, std::uint32_t value) const;
    // The column as a reference to a row of its table (an Index or CodedIndex column).
    std::optional<RowRef> RefAt(Table table, std::uint32_t row, std::size_t column) const;

    // #Strings from `index` to the NUL, or to the heap's end.
    std::string_view String(std::uint32_t index) const;
    std::string_view StringAt(Table table, std::uint32_t row, std::size_t column) const {
        return String(Value(table, row, column));
    }
    // A #Blob entry (its compressed length read, the bytes cut at the heap's end).
    ByteSpan Blob(std::uint32_t index) const;
    // #GUID entry `index` (1-based), none for 0 or past the heap.
    std::optional<std::array<std::uint8_t, 16>> Guid(std::uint32_t index) const;
    // A #US entry as UTF-8 (its UTF-16 code units, the final flag byte left out).
    std::string UserString(std::uint32_t index) const;

    // Where the list a row owns ends: for TypeDef's FieldList and MethodList, MethodDef's
    // ParamList, EventMap's and PropertyMap's lists: [first, end) in the target table, cut
    // to its rows, never before first.
    std::pair<std::uint32_t, std::uint32_t> ListRange(Table table, std::uint32_t row,
                                                      std::size_t column) const;

    // The row `position` of a list names through its pointer table where `#-` has one.
    std::uint32_t Indirect(Table target, std::uint32_t position) const;
};

// The metadata root at the start of `root` (the CLR header's MetaData range).
Metadata ReadMetadata(ByteSpan root);

// Partition II 23.2: a compressed unsigned integer at `offset`, advancing it; none past the
// end or for the reserved first byte 0xFF... forms.
std::optional<std::uint32_t> ReadCompressed(ByteSpan bytes, std::size_t& offset);

// The MetaData token of a row: table number in the high byte.
constexpr std::uint32_t TokenOf(RowRef ref) {
    return (static_cast<std::uint32_t>(ref.table) << 24) | ref.row;
}

}  // namespace ferlo::image::clr
