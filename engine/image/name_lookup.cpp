#include "engine/image/name_lookup.h"

#include <algorithm>

#include "engine/foundation/hex_text.h"
#include "engine/image/demangle/demangle.h"

namespace ferlo::image {

namespace {

// "" for 0, one digit below 10, else upper-case hex with "h": the distance after a "+".
std::string OffsetText(std::uint32_t offset) {
    if (offset == 0) return "";
    return "+" + Hex(offset, 1) + (offset < 10 ? "" : "h");
}

std::string HexAddress(std::uint64_t va) {
    return Hex(va, 8);
}

// The last item at or below `rva`, or end.
template <typename Items>
auto LastAtOrBelow(const Items& items, std::uint32_t rva) {
    // upper_bound gives the first item above rva, so the one before it is the answer: among starts
    // 0x10, 0x20 and 0x30, 0x25 yields 0x20. Of several items at one RVA, the last is returned.
    auto after =
        std::upper_bound(items.begin(), items.end(), rva,
                         [](std::uint32_t value, const auto& item) { return value < item.rva; });
    return after == items.begin() ? items.end() : after - 1;
}

}  // namespace

NameLookup::NameLookup(const ImageModel& model) : model_(&model) {
    for (const ImportModule& module : model.imports) {
        for (const ImportFunction& function : module.functions) {
            // ImportName returns a temporary string, so its text is copied into importNames_ and
            // the item views that copy.
            imports_.push_back({function.iatRva, PlaceKind::Import,
                                importNames_.Add(ImportName(module, function))});
        }
    }
    std::stable_sort(imports_.begin(), imports_.end(),
                     [](const Item& a, const Item& b) { return a.rva < b.rva; });

    // Named items first, so that of one address the name is what the unique pass keeps.
    for (const NamedSymbol& symbol : model.symbols) {
        starts_.push_back({symbol.rva, PlaceKind::Named, symbol.name, 0});
    }
    // Only this source can supply an end; symbols and exports go in with 0, meaning unknown.
    for (const FunctionStart& start : model.functions) {
        starts_.push_back({start.rva, start.name ? PlaceKind::Named : PlaceKind::Unnamed,
                           start.name.value_or(std::string_view()), start.endRva});
    }
    for (const ExportEntry& entry : model.exports.entries) {
        // A forwarder's RVA points at the text naming its target, not at code or data of this
        // image.
        if (entry.name && !entry.forwarder) {
            starts_.push_back({entry.rva, PlaceKind::Named, *entry.name, 0});
        }
    }
    // Named precedes Unnamed in PlaceKind, so it sorts first at a shared address. Between equal
    // kinds the stable sort keeps insertion order: symbol, then function start, then export.
    std::stable_sort(starts_.begin(), starts_.end(), [](const Item& a, const Item& b) {
        return a.rva != b.rva ? a.rva < b.rva : a.kind < b.kind;
    });
    // One item per address: the first (named) one, with the end any of them knows.
    std::size_t kept = 0;
    // Compacts in place. A named symbol at 0x1000 with end 0 and an unnamed start there with end
    // 0x1040 become one named item ending at 0x1040.
    for (std::size_t i = 0; i < starts_.size(); ++i) {
        if (kept != 0 && starts_[kept - 1].rva == starts_[i].rva) {
            starts_[kept - 1].end = std::max(starts_[kept - 1].end, starts_[i].end);
        } else {
            if (kept != i) starts_[kept] = std::move(starts_[i]);
            ++kept;
        }
    }
    starts_.resize(kept);
}

Place NameLookup::Find(std::uint32_t rva) const {
    const std::optional<std::size_t> section = model_->SectionOfRva(rva);
    if (!section) return {.kind = PlaceKind::Outside, .name = {}, .startRva = rva, .offset = 0};
    const std::uint32_t slotWidth = model_->kind == KindPE32Plus ? 8 : 4;
    // A slot owns all its bytes: in PE32 a slot at 0x2000 covers 0x2000 to 0x2003, and 0x2004
    // falls through to the starts.
    if (const auto slot = LastAtOrBelow(imports_, rva);
        slot != imports_.end() && rva - slot->rva < slotWidth) {
        return {.kind = PlaceKind::Import,
                .name = slot->name,
                .startRva = slot->rva,
                .offset = rva - slot->rva};
    }
    // The nearest start must share the section and, if its end is known, lie before that end. With
    // a start at 0x1000 ending at 0x1040, address 0x1050 is given relative to its section.
    if (const auto start = LastAtOrBelow(starts_, rva);
        start != starts_.end() && model_->SectionOfRva(start->rva) == section &&
        (start->end == 0 || rva < start->end)) {
        return {.kind = start->kind,
                .name = start->name,
                .startRva = start->rva,
                .offset = rva - start->rva};
    }
    const ImageSection& holder = model_->sections[*section];
    return {.kind = PlaceKind::Section,
            .name = holder.name,
            .startRva = holder.header.virtualAddress,
            .offset = rva - holder.header.virtualAddress};
}

std::string NameLookup::Describe(std::uint32_t rva) const {
    const Place place = Find(rva);
    switch (place.kind) {
        case PlaceKind::Named:
            return ReadableName(place.name) + OffsetText(place.offset);
        case PlaceKind::Import:
        case PlaceKind::Section:
            return std::string(place.name) + OffsetText(place.offset);
        case PlaceKind::Unnamed:
            return "sub_" + HexAddress(model_->imageBase + place.startRva) +
                   OffsetText(place.offset);
        case PlaceKind::Outside:
            break;
    }
    return HexAddress(model_->imageBase + rva) + "h";
}

std::string NameLookup::DescribeVa(std::uint64_t va) const {
    // The first test keeps the subtraction from wrapping; the second rejects distances that do not
    // fit a 32-bit RVA.
    if (va < model_->imageBase || va - model_->imageBase > 0xFFFFFFFFu) {
        return HexAddress(va) + "h";
    }
    return Describe(static_cast<std::uint32_t>(va - model_->imageBase));
}

}  // namespace ferlo::image
