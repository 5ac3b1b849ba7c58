// The TLS directory's AddressOfCallBacks (a virtual address, at offset 12 in PE32 and 24 in
// PE32+): a zero-terminated array of callback virtual addresses.

#include <string>

#include "engine/image/directory_readers.h"

namespace ferlo::image::detail {

void ReadTlsCallbacks(ImageReader& reader) {
    ImageModel& model = reader.Model();
    const DataDirectory& dir = model.directories[DirTls];
    if (!dir.present || dir.rva == 0) return;
    const std::uint32_t width = reader.PointerSize();
    // Three pointer-sized fields come before AddressOfCallBacks, hence 3 * width.
    const std::optional<std::uint64_t> list = reader.PointerAt(dir.rva + 3 * width);
    if (!list) {
        reader.Warn("tls: the directory lies outside the file");
        return;
    }
    // A zero pointer just means there are no callbacks, so no warning is given.
    if (*list == 0) return;
    const std::optional<std::uint32_t> listRva = reader.VaToRva(*list);
    if (!listRva) {
        reader.Warn("tls: AddressOfCallBacks lies outside the image");
        return;
    }
    // Limits the walk when the closing zero is missing.
    const std::uint64_t maxCallbacks = reader.MaxEntries(width);
    for (std::uint64_t i = 0; i < maxCallbacks; ++i) {
        // Computed in 64 bits so that a list near 4 GiB is reported as running out rather than
        // wrapping to low addresses.
        const std::uint64_t at = *listRva + i * width;
        const std::optional<std::uint64_t> va =
            at <= 0xFFFFFFFFu ? reader.PointerAt(static_cast<std::uint32_t>(at)) : std::nullopt;
        if (!va) {
            reader.Warn("tls: the callback list runs out of the file after " + std::to_string(i) +
                        " callbacks");
            return;
        }
        if (*va == 0) return;
        const std::optional<std::uint32_t> rva = reader.VaToRva(*va);
        // A bad target does not affect the slots after it, so the walk goes on; an unreadable slot
        // above ends it.
        if (!rva) {
            reader.Warn("tls: callback " + std::to_string(i) + " lies outside the image; skipped");
            continue;
        }
        reader.CodeStarts().push_back({*rva, 0, FunctionSource::Tls});
    }
    // Callbacks added before the cut remain in CodeStarts.
    reader.Warn("tls: no end to the callback list; cut");
}

}  // namespace ferlo::image::detail
