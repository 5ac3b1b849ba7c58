#pragma once
// How the VEX map files write their tables: one row per opcode with its four cells by VEX.pp
// (no prefix, 66, F3, F2), in opcode order as the manual lists them, built into the dense
// columns an OpcodeMap points at.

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

}  // namespace ferlo::decoder
