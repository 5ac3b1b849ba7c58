#pragma once
// How the VEX and EVEX map files write their tables: one row per opcode with its four cells by
// VEX.pp / EVEX.pp (no prefix, 66, F3, F2), in opcode order as the manual lists them, built
// into the dense columns an OpcodeMap points at. An EVEX cell names its instruction for W0 and
// W1 (the same one where W is ignored).

#include <cstddef>
#include <cstdint>

#include "engine/decoder/opcode_table.h"

namespace ferlo::decoder {

struct VectorRow {
    std::uint8_t opcode;
    Entry pp[4];  // none, 66, F3, F2
};

struct VectorMapCells {
    Entry column[4][256];
};

template <std::size_t N>
constexpr bool InOpcodeOrder(const VectorRow (&rows)[N]) {
    for (std::size_t i = 1; i < N; ++i)
        if (rows[i].opcode <= rows[i - 1].opcode) return false;
    return true;
}

template <std::size_t N>
constexpr VectorMapCells BuildVectorMap(const VectorRow (&rows)[N]) {
    VectorMapCells cells{};
    for (const VectorRow& row : rows)
        for (std::size_t p = 0; p < 4; ++p) cells.column[p][row.opcode] = row.pp[p];
    return cells;
}

constexpr OpcodeMap MapOf(const VectorMapCells& cells) {
    return {{cells.column[0], cells.column[1], cells.column[2], cells.column[3]}};
}

// An EVEX cell: the instruction with W0 and with W1.
struct WCell {
    Entry w0;
    Entry w1;
};
constexpr WCell W0(Entry e) {
    return {e, X};
}
constexpr WCell W1(Entry e) {
    return {X, e};
}
constexpr WCell Wig(Entry e) {
    return {e, e};
}
constexpr WCell ByW(Entry w0, Entry w1) {
    return {w0, w1};
}
inline constexpr WCell XX = {X, X};

struct EvexRow {
    std::uint8_t opcode;
    WCell pp[4];  // none, 66, F3, F2
};

template <std::size_t N>
constexpr bool InOpcodeOrder(const EvexRow (&rows)[N]) {
    for (std::size_t i = 1; i < N; ++i)
        if (rows[i].opcode <= rows[i - 1].opcode) return false;
    return true;
}

template <std::size_t N>
constexpr EvexMap BuildEvexMap(const EvexRow (&rows)[N]) {
    EvexMap map{};
    for (const EvexRow& row : rows) {
        for (std::size_t p = 0; p < 4; ++p) {
            map.cell[0][p][row.opcode] = row.pp[p].w0;
            map.cell[1][p][row.opcode] = row.pp[p].w1;
        }
    }
    return map;
}

}  // namespace ferlo::decoder
