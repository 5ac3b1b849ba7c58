#include "ui/core/go_to.h"

#include <cctype>

namespace ferlo::core {

namespace {

// The RVA an address stands for, by the first reading that falls in a section.
std::optional<std::uint64_t> RvaOf(const ResultModel& model, std::uint64_t address) {
    for (const Side side : {Side::Left, Side::Right}) {
        const ImageLayout& layout = model.Layout(side);
        if (address >= layout.imageBase && layout.SectionOf(address - layout.imageBase)) {
            return address - layout.imageBase;
        }
    }
    for (const Side side : {Side::Left, Side::Right}) {
        if (model.Layout(side).SectionOf(address)) return address;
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
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    } else if (!text.empty() && (text.back() == 'h' || text.back() == 'H')) {
        text.remove_suffix(1);
    }
    if (text.empty() || text.size() > 16) return std::nullopt;
    if (text.find(' ') != std::string_view::npos) return std::nullopt;
    return LineAddress(text);
}

std::optional<GoToResult> GoToAddress(const ResultModel& model, std::uint64_t address) {
    const std::optional<std::uint64_t> rva = RvaOf(model, address);
    if (!rva) return std::nullopt;
    const SectionPlace* section = model.Layout(Side::Left).SectionOf(*rva);
    if (section == nullptr) section = model.Layout(Side::Right).SectionOf(*rva);
    std::optional<GoToResult> best;
    std::uint64_t bestRva = 0;
    for (std::size_t row = 0; row < model.RowCount(); ++row) {
        for (const Side side : {Side::Left, Side::Right}) {
            if (model.SideKind(row, side) == LineKind::Filler) continue;
            const std::optional<std::uint64_t> line = LineAddress(model.Text(row, side));
            if (!line) continue;
            const std::uint64_t lineRva = *line - model.Layout(side).listingBase;
            if (lineRva > *rva || lineRva < section->virtualAddress) continue;
            if (lineRva == *rva) return GoToResult{{row, side}, true};
            if (!best || lineRva > bestRva) {
                best = GoToResult{{row, side}, false};
                bestRva = lineRva;
            }
        }
    }
    return best;
}

}  // namespace ferlo::core
