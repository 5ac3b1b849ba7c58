// The delay-load import directory: 32-byte descriptors (Attributes, DllNameRVA,
// ModuleHandleRVA, ImportAddressTableRVA, ImportNameTableRVA, BoundImportAddressTableRVA,
// UnloadInformationTableRVA, TimeDateStamp) up to one without a name. Attributes bit 0 clear
// marks the old layout whose fields are virtual addresses.

#include <array>
#include <string>

#include "engine/image/directory_readers.h"
#include "engine/image/import_thunks.h"

namespace ferlo::image::detail {

namespace {

constexpr std::uint64_t kDescriptorSize = 32;
constexpr std::uint32_t kRvaBased = 1;

}  // namespace

void ReadDelayImports(ImageReader& reader) {
    const DataDirectory& dir = reader.Model().directories[DirDelayImport];
    // The directory's size is not consulted; the table's end is found from its contents.
    if (!dir.present || dir.rva == 0) return;
    // Declared outside the loop so that all modules draw on one budget, instead of each descriptor
    // starting with a fresh one.
    std::uint64_t thunkBudget = reader.MaxEntries(reader.PointerSize());
    const std::uint64_t maxDescriptors = reader.MaxEntries(kDescriptorSize);
    for (std::uint64_t i = 0; i < maxDescriptors; ++i) {
        // Computed in 64 bits, since an RVA near 4 GiB would wrap in 32. The check below runs
        // before the value is narrowed for U32At.
        const std::uint64_t at = dir.rva + kDescriptorSize * i;
        std::array<std::uint32_t, 5> fields{};  // Attributes, DllName, ModuleHandle, IAT, INT
        bool readable = at + kDescriptorSize <= 0xFFFFFFFFu;
        // A failed read clears readable, which also ends this loop. Of the eight descriptor fields
        // only the first five are fetched.
        for (std::uint32_t f = 0; readable && f < fields.size(); ++f) {
            const std::optional<std::uint32_t> value =
                reader.U32At(static_cast<std::uint32_t>(at + 4 * f));
            readable = value.has_value();
            fields[f] = value.value_or(0);
        }
        if (!readable) {
            reader.Warn("delay imports: the descriptor table runs out of the file after " +
                        std::to_string(i) + " descriptors");
            return;
        }
        const std::uint32_t attributes = fields[0];
        const std::uint32_t nameField = fields[1];
        const std::uint32_t iatField = fields[3];
        const std::uint32_t namesField = fields[4];
        // The regular end of the table; leaving here avoids the warning after the loop.
        if (nameField == 0) return;
        const bool vaBased = (attributes & kRvaBased) == 0;
        // Brings both layouts to RVAs. With an image base of 0x400000, an old-layout field of
        // 0x403010 becomes 0x3010; an address that cannot be converted gives nullopt.
        const auto toRva = [&](std::uint32_t value) -> std::optional<std::uint32_t> {
            if (!vaBased) return value;
            return reader.VaToRva(value);
        };
        const std::optional<std::uint32_t> nameRva = toRva(nameField);
        const std::optional<std::string_view> dll =
            nameRva ? reader.NameAt(*nameRva) : std::nullopt;
        const std::optional<std::uint32_t> iat = toRva(iatField);
        const std::optional<std::uint32_t> names = toRva(namesField);
        // A zero name table needs its own test because the RVA layout passes zero through
        // unchanged. A bad descriptor does not affect its neighbours, so the walk goes on.
        if (!dll || !iat || !names || *names == 0) {
            reader.Warn("delay imports: descriptor " + std::to_string(i) +
                        " points into nowhere; descriptor skipped");
            continue;
        }
        ImportModule module{.dll = std::string(*dll), .delay = true, .functions = {}};
        // The layout is passed on because in the old one the thunks hold virtual addresses too.
        const ThunkTable table{.lookupRva = *names, .iatRva = *iat, .vaBased = vaBased};
        ReadThunks(reader, "delay imports", table, module, thunkBudget);
        reader.Model().imports.push_back(std::move(module));
    }
    // Reached only when maxDescriptors entries went by without a terminator.
    reader.Warn("delay imports: no end to the descriptor table; cut");
}

}  // namespace ferlo::image::detail
