#include "engine/aligned/tables/eh_frame_compare.h"

#include <string>

#include "engine/aligned/tables/function_entries.h"
#include "engine/foundation/hex_text.h"
#include "engine/foundation/printable_name.h"

namespace ferlo::aligned {
namespace {

using image::FrameEntry;

// An RVA the FDE refers to, 0 for none, as a line shows it.
std::string Place(std::uint32_t rva, const TableFrame& frame, bool file1) {
    if (rva == 0) return "none";
    return file1 ? frame.Place1(rva) : frame.Place2(rva);
}

bool SamePlace(std::uint32_t rva1, std::uint32_t rva2, const TableFrame& frame) {
    if (rva1 == 0 || rva2 == 0) return rva1 == rva2;
    return frame.Counterparts(rva1, rva2);
}

void CompareEntry(const FrameEntry& a, const FrameEntry& b, bool derived, const TableFrame& frame,
                  std::vector<TableChange>& out) {
    const std::string name = PrintableName(frame.names1.Describe(a.begin));
    const auto change = [&](const char* what, std::string value1, std::string value2) {
        out.push_back(Changed(TableKind::EhFrame,
                              std::string("eh_frame ") + what + " of " + name + ": ",
                              std::move(value1), std::move(value2)));
    };
    if (!SamePlace(a.personality, b.personality, frame))
        change("personality", Place(a.personality, frame, true),
               Place(b.personality, frame, false));
    const bool lsdaSame =
        derived ? (a.lsda == 0) == (b.lsda == 0) : SamePlace(a.lsda, b.lsda, frame);
    if (!lsdaSame) change("LSDA", Place(a.lsda, frame, true), Place(b.lsda, frame, false));
    if (derived) return;
    if (!SameEnd(a.begin, a.end, b.begin, b.end, frame))
        change("range", Hex(a.end - a.begin, 1) + "h bytes", Hex(b.end - b.begin, 1) + "h bytes");
    if (a.instructions != b.instructions)
        change("instructions", Hex(a.instructions & 0xFFFFFFFFu, 8),
               Hex(b.instructions & 0xFFFFFFFFu, 8));
}

}  // namespace

std::vector<TableChange> CompareFrames(const image::ImageModel& model1,
                                       const image::ImageModel& model2, const TableFrame& frame,
                                       std::span<const std::uint32_t> changed) {
    const std::vector<FrameEntry>& f1 = model1.frames;
    const std::vector<FrameEntry>& f2 = model2.frames;
    const auto begins = [](const std::vector<FrameEntry>& frames) {
        std::vector<std::uint32_t> out;
        for (const FrameEntry& f : frames) out.push_back(f.begin);
        return out;
    };
    const EntryPairing pairing = PairEntries(begins(f1), begins(f2), frame.map);
    const ChangedFunctions derived(frame.names1, changed);
    std::vector<TableChange> out;
    for (const std::size_t i : pairing.removed)
        if (!derived.Holds(f1[i].begin))
            out.push_back(
                Removed(TableKind::EhFrame, "eh_frame entry removed: ", frame.Place1(f1[i].begin)));
    for (const auto& [i, j] : pairing.pairs)
        CompareEntry(f1[i], f2[j], derived.Holds(f1[i].begin), frame, out);
    for (const auto& [j, back] : pairing.added)
        if (!derived.Holds(back))
            out.push_back(
                Added(TableKind::EhFrame, "eh_frame entry added: ", frame.Place2(f2[j].begin)));
    return out;
}

}  // namespace ferlo::aligned
