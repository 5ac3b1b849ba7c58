// The import directory: 20-byte descriptors (OriginalFirstThunk, TimeDateStamp,
// ForwarderChain, Name, FirstThunk) up to an all-zero one.

#include <string>

#include "engine/image/directory_readers.h"
#include "engine/image/import_thunks.h"

namespace ferlo::image::detail {

namespace {

constexpr std::uint64_t kDescriptorSize = 20;

}  // namespace

void ReadImports(ImageReader& reader) {
    const DataDirectory& dir = reader.Model().directories[DirImport];
    if (!dir.present || dir.rva == 0) return;
    // Declared outside the loop because every ReadThunks call draws on the same count; a fresh
    // budget per descriptor would let many descriptors that share one long table each read it in
    // full.
    std::uint64_t thunkBudget = reader.MaxEntries(reader.PointerSize());
    const std::uint64_t maxDescriptors = reader.MaxEntries(kDescriptorSize);
    for (std::uint64_t i = 0; i < maxDescriptors; ++i) {
        const std::uint64_t at = dir.rva + kDescriptorSize * i;
        // The sum is 64-bit, so a descriptor reaching past the 32-bit range yields nullopt instead
        // of wrapping to a low address.
        const std::optional<std::uint32_t> nameTable =
            at + kDescriptorSize <= 0xFFFFFFFFu ? reader.U32At(static_cast<std::uint32_t>(at))
                                                : std::nullopt;
        // Called only when nameTable has a value, which means the range check passed and at +
        // offset fits in 32 bits.
        const auto field = [&](std::uint32_t offset) {
            return reader.U32At(static_cast<std::uint32_t>(at + offset));
        };
        const std::optional<std::uint32_t> stamp = nameTable ? field(4) : std::nullopt;
        const std::optional<std::uint32_t> nameRva = nameTable ? field(12) : std::nullopt;
        const std::optional<std::uint32_t> iat = nameTable ? field(16) : std::nullopt;
        if (!nameTable || !stamp || !nameRva || !iat) {
            reader.Warn("imports: the descriptor table runs out of the file after " +
                        std::to_string(i) + " descriptors");
            return;
        }
        // Only Name and FirstThunk decide the end, so a leftover stamp or lookup address does not
        // keep the table going.
        if (*nameRva == 0 && *iat == 0) return;
        const std::optional<std::string_view> dll = reader.NameAt(*nameRva);
        if (!dll) {
            reader.Warn("imports: the DLL name of descriptor " + std::to_string(i) +
                        " points into nowhere; descriptor skipped");
            continue;
        }
        ImportModule module{.dll = std::string(*dll), .delay = false, .functions = {}};
        // Binding overwrites the IAT in the file with resolved addresses, so without a name table
        // there is nothing to read names from. The module is still recorded, with no functions.
        if (*nameTable == 0 && *stamp != 0) {
            reader.Warn("imports: " + module.dll +
                        " is bound and has no name table; its functions are unknown");
        } else {
            const ThunkTable table{
                .lookupRva = *nameTable != 0 ? *nameTable : *iat, .iatRva = *iat, .vaBased = false};
            ReadThunks(reader, "imports", table, module, thunkBudget);
        }
        reader.Model().imports.push_back(std::move(module));
    }
    // Reached only when maxDescriptors entries passed without a terminator; modules read so far
    // stay in the model.
    reader.Warn("imports: no end to the descriptor table; cut");
}

}  // namespace ferlo::image::detail
