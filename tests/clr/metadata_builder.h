#pragma once
// Builds small metadata roots for the reader's tests: heaps given as bytes, tables as rows
// of column values laid out as the reader lays them out (ColumnSize over the rows given), and
// declared row counts that may lie.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/image/clr/metadata_schema.h"

namespace ferlo::test {

struct MetadataParts {
    std::string strings = std::string(1, '\0');
    std::vector<std::uint8_t> blobs{0};
    std::vector<std::uint8_t> userStrings{0};
    std::vector<std::uint8_t> guids;
    std::uint8_t heapSizes = 0;
    // Column values of each table's rows.
    std::map<image::clr::Table, std::vector<std::vector<std::uint32_t>>> rows;
    // A row count to declare instead of the rows' number.
    std::map<image::clr::Table, std::uint32_t> declared;
    std::string tablesName = "#~";
    // Bytes the tables stream is cut by at its end.
    std::size_t cutTables = 0;
};

inline void PutLE(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline std::vector<std::uint8_t> TablesStream(const MetadataParts& parts) {
    using namespace image::clr;
    std::array<std::uint32_t, kTableCount> counts{};
    std::uint64_t valid = 0;
    for (const auto& [table, rows] : parts.rows) {
        const auto t = static_cast<std::size_t>(table);
        const auto declared = parts.declared.find(table);
        counts[t] = declared != parts.declared.end() ? declared->second
                                                     : static_cast<std::uint32_t>(rows.size());
        valid |= std::uint64_t{1} << t;
    }
    std::vector<std::uint8_t> out;
    PutLE(out, 0, 4);
    out.push_back(2);
    out.push_back(0);
    out.push_back(parts.heapSizes);
    out.push_back(1);
    PutLE(out, valid, 8);
    PutLE(out, 0, 8);
    for (std::size_t t = 0; t < kTableCount; ++t)
        if (valid >> t & 1) PutLE(out, counts[t], 4);
    for (const auto& [table, rows] : parts.rows) {
        const TableLayout& layout = LayoutOf(table);
        for (const std::vector<std::uint32_t>& row : rows)
            for (std::size_t c = 0; c < layout.count; ++c)
                PutLE(out, c < row.size() ? row[c] : 0,
                      ColumnSize(layout.columns[c], parts.heapSizes, counts));
    }
    out.resize(out.size() - std::min(parts.cutTables, out.size()));
    return out;
}

// The root ("BSJB", version "v4.0.30319") and its five streams.
inline std::vector<std::uint8_t> BuildMetadata(const MetadataParts& parts) {
    const std::vector<std::uint8_t> tables = TablesStream(parts);
    const std::vector<std::uint8_t> strings(parts.strings.begin(), parts.strings.end());
    const std::vector<std::pair<std::string, const std::vector<std::uint8_t>*>> streams = {
        {parts.tablesName, &tables},
        {"#Strings", &strings},
        {"#US", &parts.userStrings},
        {"#GUID", &parts.guids},
        {"#Blob", &parts.blobs}};
    std::vector<std::uint8_t> header;
    PutLE(header, 0x424A5342, 4);
    PutLE(header, 1, 2);
    PutLE(header, 1, 2);
    PutLE(header, 0, 4);
    const std::string version = "v4.0.30319";
    PutLE(header, 12, 4);
    header.insert(header.end(), version.begin(), version.end());
    header.resize(header.size() + 2);
    PutLE(header, 0, 2);
    PutLE(header, streams.size(), 2);
    std::size_t headersSize = header.size();
    for (const auto& s : streams) headersSize += 8 + ((s.first.size() + 4) & ~std::size_t{3});
    std::vector<std::uint8_t> body;
    for (const auto& [name, bytes] : streams) {
        PutLE(header, headersSize + body.size(), 4);
        PutLE(header, bytes->size(), 4);
        header.insert(header.end(), name.begin(), name.end());
        header.resize(header.size() + 4 - name.size() % 4);
        body.insert(body.end(), bytes->begin(), bytes->end());
        body.resize((body.size() + 3) & ~std::size_t{3});
    }
    header.insert(header.end(), body.begin(), body.end());
    return header;
}

}  // namespace ferlo::test
