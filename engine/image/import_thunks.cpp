/*
 * Walks one module's lookup table and its IAT in step and turns each non-zero entry into an
 * ImportFunction holding the slot's RVA plus either an ordinal or a hint and name. Entries are
 * read only through the lookup table; the IAT side just supplies addresses. Two allowances limit
 * the work, the caller's thunk budget and the name bytes charged through Spend. Whatever ends the
 * walk, functions already appended stay in the module.
 */
#include "engine/image/import_thunks.h"

#include <string>

namespace ferlo::image::detail {

void ReadThunks(ImageReader& reader, std::string_view directory, const ThunkTable& table,
                ImportModule& module, std::uint64_t& budget) {
    const std::uint32_t width = reader.PointerSize();
    const std::uint64_t ordinalFlag = reader.Pe32Plus() ? 1ull << 63 : 1ull << 31;
    const std::string where = std::string(directory) + ": " + module.dll;
    for (std::uint64_t i = 0;; ++i) {
        if (budget == 0) {
            reader.Warn(where + ": more thunks than the file could hold; cut");
            return;
        }
        // Charged before the entry is read, so the closing zero costs one as well: a table of 3
        // functions uses 4.
        --budget;
        // With 4-byte entries from RVA 0xFFFFFFFC, i = 1 gives 0x100000000, which the check below
        // refuses; in 32 bits it would wrap to 0.
        const std::uint64_t lookup = table.lookupRva + i * width;
        const std::uint64_t slot = table.iatRva + i * width;
        if (lookup > 0xFFFFFFFFu || slot > 0xFFFFFFFFu) {
            reader.Warn(where + ": the thunk table runs past 4 GiB; cut");
            return;
        }
        const std::optional<std::uint64_t> value =
            reader.PointerAt(static_cast<std::uint32_t>(lookup));
        if (!value) {
            reader.Warn(where + ": the name table runs out of the file; cut after " +
                        std::to_string(i) + " functions");
            return;
        }
        if (*value == 0) return;
        // Every function's full name repeats its DLL's: charged like a name, so a long DLL
        // name with a million thunks cannot make the names a million times its length.
        if (!reader.Spend(module.dll.size())) {
            reader.Warn(where + ": more name bytes than the file could hold; cut after " +
                        std::to_string(i) + " functions");
            return;
        }
        ImportFunction function;
        function.iatRva = static_cast<std::uint32_t>(slot);
        // In PE32 the entry 0x80000017 has bit 31 set and becomes ordinal 23, with neither hint
        // nor name.
        if ((*value & ordinalFlag) != 0) {
            function.ordinal = static_cast<std::uint16_t>(*value & 0xFFFF);
            module.functions.push_back(std::move(function));
            continue;
        }
        std::optional<std::uint32_t> hintRva;
        if (table.vaBased) {
            hintRva = reader.VaToRva(*value);
        } else if (*value <= 0x7FFFFFFFu) {
            // An RVA uses 31 bits. A larger value leaves hintRva empty, which carries through to
            // the missing-name warning.
            hintRva = static_cast<std::uint32_t>(*value);
        }
        const std::optional<std::uint16_t> hint =
            hintRva ? reader.U16At(*hintRva) : std::optional<std::uint16_t>();
        // The name starts right after the 2-byte hint.
        const std::optional<std::string_view> name =
            hint ? reader.NameAt(*hintRva + 2) : std::nullopt;
        if (!name) {
            reader.Warn(where + ": the name of function " + std::to_string(i) +
                        " points into nowhere; cut");
            return;
        }
        function.hint = *hint;
        function.name = std::string(*name);
        module.functions.push_back(std::move(function));
    }
}

}  // namespace ferlo::image::detail
