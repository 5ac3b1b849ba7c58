#pragma once
// The thunk arrays both import directories share: a lookup table of pointer-sized entries,
// each an ordinal (high bit set) or a pointer to a hint/name entry, and the IAT the loader
// fills beside it.

#include <cstdint>
#include <string_view>

#include "engine/image/image_reader.h"

namespace ferlo::image::detail {

struct ThunkTable {
    std::uint32_t lookupRva = 0;  // the names: the import name table, or the IAT itself
    std::uint32_t iatRva = 0;     // the slots code reads
    bool vaBased = false;         // hint/name pointers are virtual addresses (old delay loads)
};

// Appends the module's functions, stopping at the zero entry or where the table stops making
// sense (with a warning naming `directory`). `budget` is the number of thunks all modules of
// one directory may still read; it keeps descriptors that share one table linear.
void ReadThunks(ImageReader& reader, std::string_view directory, const ThunkTable& table,
                ImportModule& module, std::uint64_t& budget);

}  // namespace ferlo::image::detail
