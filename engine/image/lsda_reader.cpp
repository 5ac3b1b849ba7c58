// The language-specific data areas the FDEs point at, as GCC's C++ personality routine reads
// them: a header (the landing pads' base, the type table's encoding and end, the call-site
// table's encoding and length), the call-site table, the action records its call sites lead
// to, the type table that ends at the header's offset and the throw lists
// behind it. 32-bit mingw-w64 links .gcc_except_table into .text, so their extents are the
// data among the code.
//
// Areas do not overlap: each is read only up to the next one, and every action record and
// throw list is read once, so the work is linear in the bytes of the areas.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/image/directory_readers.h"
#include "engine/image/dwarf_cursor.h"

namespace ferlo::image::detail {

namespace {

constexpr std::uint32_t kTableAlignment = 4;  // the compiler aligns each area to this

// The bytes the area at the start of `bytes` takes; none when it does not read as one.
std::optional<std::uint64_t> AreaSize(ByteSpan bytes, std::uint64_t va, std::uint32_t pointerSize) {
    DwarfCursor c(bytes, va, pointerSize);
    const std::uint8_t landingPadEncoding = c.U8().value_or(kEncodingOmit);
    if (landingPadEncoding != kEncodingOmit) c.Encoded(landingPadEncoding);
    const std::uint8_t typeEncoding = c.U8().value_or(kEncodingOmit);
    std::uint64_t typeEnd = 0;
    if (typeEncoding != kEncodingOmit) {
        const std::uint64_t offset = c.Uleb().value_or(~std::uint64_t{0});
        typeEnd = c.Pos() + std::min<std::uint64_t>(offset, bytes.size());
        if (typeEnd > bytes.size()) return std::nullopt;
    }
    const std::uint8_t siteEncoding = c.U8().value_or(kEncodingOmit);
    const std::uint64_t siteLength = c.Uleb().value_or(~std::uint64_t{0});
    if (c.Failed() || siteLength > bytes.size() - c.Pos()) return std::nullopt;
    const std::uint64_t actions = c.Pos() + siteLength;
    std::vector<std::uint64_t> firstActions;
    while (!c.Failed() && c.Pos() < actions) {
        c.Encoded(siteEncoding);  // start
        c.Encoded(siteEncoding);  // length
        c.Encoded(siteEncoding);  // landing pad
        const std::uint64_t action = c.Uleb().value_or(0);
        if (action != 0) firstActions.push_back(action - 1);
    }
    if (c.Failed() || c.Pos() != actions) return std::nullopt;
    std::uint64_t end = std::max(actions, typeEnd);
    // Each call site's chain of action records; a record's next is relative to its field.
    std::vector<bool> seen(bytes.size() - actions, false);
    std::vector<std::int64_t> throwLists;  // negative filters
    for (std::uint64_t at : firstActions) {
        while (at < seen.size() && !seen[static_cast<std::size_t>(at)]) {
            seen[static_cast<std::size_t>(at)] = true;
            c.Seek(actions + at);
            const std::int64_t filter = c.Sleb().value_or(0);
            const std::uint64_t nextField = c.Pos();
            const std::int64_t next = c.Sleb().value_or(0);
            if (c.Failed()) return std::nullopt;
            end = std::max(end, c.Pos());
            if (filter < 0) throwLists.push_back(filter);
            if (next == 0) break;
            at = nextField + static_cast<std::uint64_t>(next) - actions;
        }
    }
    // A throw list: type indices from typeEnd - filter - 1 on, ended by 0.
    std::sort(throwLists.begin(), throwLists.end());
    throwLists.erase(std::unique(throwLists.begin(), throwLists.end()), throwLists.end());
    std::uint64_t readUpTo = 0;  // throw lists share their tails; each byte read once
    for (auto k = throwLists.rbegin(); k != throwLists.rend() && typeEnd != 0; ++k) {
        const std::uint64_t from = typeEnd + static_cast<std::uint64_t>(-*k) - 1;
        if (from < readUpTo) continue;
        c.Seek(from);
        while (c.Uleb().value_or(0) != 0) {
        }
        readUpTo = c.Pos();
        end = std::max(end, c.Pos());
    }
    if (c.Failed()) return std::nullopt;
    // The zero bytes that align the next area belong to this one.
    while ((va + end) % kTableAlignment != 0 && end < bytes.size() && bytes[end] == 0) ++end;
    return end;
}

}  // namespace

void ReadLsdas(ImageReader& reader) {
    ImageModel& model = reader.Model();
    std::vector<std::uint32_t> areas;
    for (const FrameEntry& frame : model.frames)
        if (frame.lsda != 0) areas.push_back(frame.lsda);
    std::sort(areas.begin(), areas.end());
    areas.erase(std::unique(areas.begin(), areas.end()), areas.end());
    std::uint64_t unreadable = 0;
    std::size_t spanHint = 0;
    for (std::size_t k = 0; k < areas.size(); ++k) {
        // Up to the next area, and no further than the section's virtual size.
        std::uint64_t limit = k + 1 < areas.size() ? areas[k + 1] : 0xFFFFFFFFu;
        if (const std::optional<std::size_t> s = SectionOfRva(model, areas[k], spanHint)) {
            const SectionHeader& h = model.sections[*s].header;
            limit = std::min<std::uint64_t>(
                limit, std::uint64_t{h.virtualAddress} +
                           (h.virtualSize != 0 ? h.virtualSize : h.sizeOfRawData));
        }
        const ByteSpan bytes = reader.ReadableAt(areas[k], limit - areas[k]);
        const std::optional<std::uint64_t> size =
            AreaSize(bytes, model.imageBase + areas[k], reader.PointerSize());
        if (!size || *size == 0) {
            ++unreadable;
            continue;
        }
        model.dataTables.push_back(
            {areas[k], static_cast<std::uint32_t>(*size), DataTableKind::Lsda});
    }
    if (unreadable != 0) {
        reader.Warn("lsda: " + std::to_string(unreadable) +
                    " exception tables the FDEs point at do not read as such; left out");
    }
}

}  // namespace ferlo::image::detail
