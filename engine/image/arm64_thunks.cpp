// The import thunks of A64 code: the three instructions a linker writes for each imported
// function called directly,
//     adrp x16, page        1 immlo:2 10000 immhi:19 10000
//     ldr  x16, [x16, #off] 1111 1001 01 imm12 10000 10000   (off = imm12 * 8)
//     br   x16              1101 0110 0001 1111 0000 0010 0000 0000
// that jump through the IAT slot at page + off. Each becomes a known start named after its
// import, as the aligned mode names the x86 thunks it finds in the listing.

#include <algorithm>
#include <string>
#include <utility>

#include "engine/foundation/machine.h"
#include "engine/image/directory_readers.h"

namespace ferlo::image::detail {

namespace {

constexpr std::uint32_t kAdrpX16Mask = 0x9F00001F, kAdrpX16 = 0x90000010;
constexpr std::uint32_t kLdrX16Mask = 0xFFC003FF, kLdrX16 = 0xF9400210;
constexpr std::uint32_t kBrX16 = 0xD61F0200;
constexpr std::uint64_t kThunkSize = 12;

// The IAT slot the three words at `rva` jump through, when they are a thunk.
std::optional<std::uint32_t> ThunkSlot(ByteSpan words, std::uint32_t rva) {
    const std::uint32_t adrp = *ReadU32(words, 0);
    const std::uint32_t ldr = *ReadU32(words, 4);
    if ((adrp & kAdrpX16Mask) != kAdrpX16 || (ldr & kLdrX16Mask) != kLdrX16 ||
        *ReadU32(words, 8) != kBrX16)
        return std::nullopt;
    const std::uint32_t pages = ((adrp >> 5) & 0x7FFFF) << 2 | ((adrp >> 29) & 3);
    // The 21-bit page count is signed.
    const std::int64_t delta = static_cast<std::int64_t>(pages ^ 0x100000) - 0x100000;
    const std::int64_t slot = static_cast<std::int64_t>(rva & ~0xFFFu) + delta * 0x1000 +
                              std::int64_t{(ldr >> 10) & 0xFFF} * 8;
    if (slot < 0 || slot > 0xFFFFFFFF) return std::nullopt;
    return static_cast<std::uint32_t>(slot);
}

// Whether the code at `rva` is A64: every executable byte of an ARM64 image, the ARM64 and
// ARM64EC ranges of a hybrid one.
bool A64At(const ImageModel& model, std::uint32_t rva) {
    if (!model.hybrid.present) return true;
    const CodeRange* range = model.hybrid.RangeAt(rva);
    return range != nullptr && range->kind != CodeRangeKind::X64;
}

}  // namespace

void FindArm64ImportThunks(ImageReader& reader) {
    const ImageModel& model = reader.Model();
    if (!model.hybrid.present && MachineCodeSet(model.machine, model.kind) != CodeSet::A64) return;
    // The IAT slots in order, each with its import's name.
    std::vector<std::pair<std::uint32_t, const ImportFunction*>> slots;
    std::vector<const ImportModule*> modules;
    for (const ImportModule& module : model.imports)
        for (const ImportFunction& function : module.functions) {
            slots.emplace_back(function.iatRva, &function);
            modules.push_back(&module);
        }
    if (slots.empty()) return;
    std::vector<std::size_t> order(slots.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return slots[a].first < slots[b].first; });
    std::vector<FunctionStart>& starts = reader.NamedStarts();
    for (const ImageSection& section : model.sections) {
        if (!section.executable) continue;
        const std::uint32_t begin = section.header.virtualAddress & ~3u;
        const std::uint64_t size =
            std::min(section.header.virtualSize != 0 ? section.header.virtualSize
                                                     : section.header.sizeOfRawData,
                     section.header.sizeOfRawData);
        const ByteSpan code = reader.ReadableAt(begin, size);
        for (std::uint64_t at = 0; at + kThunkSize <= code.size(); at += 4) {
            if (*ReadU32(code, at + 8) != kBrX16) continue;
            const auto rva = static_cast<std::uint32_t>(begin + at);
            const std::optional<std::uint32_t> slot = ThunkSlot(code.subspan(at, kThunkSize), rva);
            if (!slot || !A64At(model, rva)) continue;
            const auto found = std::lower_bound(
                order.begin(), order.end(), *slot,
                [&](std::size_t i, std::uint32_t value) { return slots[i].first < value; });
            if (found == order.end() || slots[*found].first != *slot) continue;
            const std::string name =
                ImportName(*modules[*found], *slots[*found].second) + " (thunk)";
            if (!reader.Spend(name.size())) return;
            starts.push_back({rva, FunctionSource::Import, reader.Keep(name),
                              static_cast<std::uint32_t>(rva + kThunkSize)});
            at += kThunkSize - 4;
        }
    }
}

}  // namespace ferlo::image::detail
