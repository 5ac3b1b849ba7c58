/*
 * Turns typed text into an address and finds the row that shows it or comes closest before it.
 * ParseAddress strips the notation and leaves the digits to LineAddress. GoToAddress first settles
 * which RVA the number means, then scans the whole result for the best line on each side and picks
 * between the two.
 */
#include "ui/core/go_to.h"

#include <cctype>

namespace ferlo::core {

namespace {

struct Reading {
    std::uint64_t rva = 0;
    Side side = Side::Left;  // the file whose VA it was; File 1 for an RVA
};

// The RVA an address stands for, by the first reading that falls in a section.
std::optional<Reading> ReadingOf(const ResultModel& model, std::uint64_t address) {
    for (const Side side : {Side::Left, Side::Right}) {
        const ImageLayout& layout = model.Layout(side);
        // The comparison comes first because the subtraction would wrap for an address below the
        // image base.
        if (address >= layout.imageBase && layout.SectionOf(address - layout.imageBase)) {
            return Reading{address - layout.imageBase, side};
        }
    }
    for (const Side side : {Side::Left, Side::Right}) {
        if (model.Layout(side).SectionOf(address)) return Reading{address, Side::Left};
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> ParseAddress(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    // One notation is removed, not both: "0x10h" keeps its h, which LineAddress then rejects.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    } else if (!text.empty() && (text.back() == 'h' || text.back() == 'H')) {
        text.remove_suffix(1);
    }
    if (text.empty() || text.size() > 16) return std::nullopt;
    // LineAddress stops at the first blank, so without this test "40 1A" would be read as 40.
    if (text.find(' ') != std::string_view::npos) return std::nullopt;
    return LineAddress(text);
}

std::optional<GoToResult> GoToAddress(const ResultModel& model, std::uint64_t address) {
    const std::optional<Reading> reading = ReadingOf(model, address);
    if (!reading) return std::nullopt;
    const std::uint64_t rva = reading->rva;
    // The reading lay in a section of one of the two layouts, so one of these lookups succeeds and
    // `section` is not null below.
    const SectionPlace* section = model.Layout(Side::Left).SectionOf(rva);
    if (section == nullptr) section = model.Layout(Side::Right).SectionOf(rva);
    // Per side the first row of the nearest line at or before the address.
    struct Best {
        std::size_t row = 0;
        std::uint64_t rva = 0;
    };
    std::optional<Best> best[2];
    for (std::size_t row = 0; row < model.RowCount(); ++row) {
        for (const Side side : {Side::Left, Side::Right}) {
            if (model.SideKind(row, side) == LineKind::Filler) continue;
            const std::optional<std::uint64_t> line = LineAddress(model.Text(row, side));
            if (!line) continue;
            // Line addresses build on the listing base, which can differ from the image base used
            // to read the typed address.
            const std::uint64_t lineRva = *line - model.Layout(side).listingBase;
            if (lineRva > rva || lineRva < section->virtualAddress) continue;
            std::optional<Best>& mine = best[side == Side::Left ? 0 : 1];
            // The strict comparison keeps the first of several rows with the same address. Rows
            // need not be in address order, as every one is looked at.
            if (!mine || lineRva > mine->rva) mine = Best{row, lineRva};
        }
    }
    // The nearer of the two; on a tie the side of the file whose VA was typed.
    const Side preferred = reading->side;
    const Side other = preferred == Side::Left ? Side::Right : Side::Left;
    const std::optional<Best>& first = best[preferred == Side::Left ? 0 : 1];
    const std::optional<Best>& second = best[other == Side::Left ? 0 : 1];
    // Both candidates lie at or before the address, so the larger RVA is the nearer. For 1A22,
    // with 1A20 on the preferred side and 1A21 on the other, the other side wins and the result is
    // not exact.
    const bool takeSecond = second && (!first || second->rva > first->rva);
    const std::optional<Best>& chosen = takeSecond ? second : first;
    if (!chosen) return std::nullopt;
    return GoToResult{{chosen->row, takeSecond ? other : preferred}, chosen->rva == rva};
}

}  // namespace ferlo::core
