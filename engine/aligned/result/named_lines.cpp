#include "engine/aligned/result/named_lines.h"

#include <array>

namespace ferlo::aligned {

std::string NamedLine(std::string line, ItemKind kind, std::span<const Slot> slots,
                      const PlaceNames& names, std::uint64_t imageBase) {
    if (slots.empty() || (kind != ItemKind::Instruction && kind != ItemKind::DataWord)) return line;
    std::array<HexToken, 8> tokens;
    const std::size_t count = FindHexTokens(line, tokens);
    // From the last number to the first, so that the earlier ones stay where they are.
    for (std::size_t k = count; k-- > 0;) {
        const HexToken& token = tokens[k];
        for (const Slot& slot : slots) {
            const bool named =
                kind == ItemKind::DataWord
                    ? slot.role == SlotRole::Word
                    : slot.import && slot.role == SlotRole::Memory && token.inBrackets;
            if (!named || token.value != imageBase + slot.target) continue;
            const std::string name = names.TargetName(slot.target);
            if (!name.empty()) line.replace(token.begin, token.end - token.begin, name);
            break;
        }
    }
    return line;
}

std::string PointerNote(std::span<const Slot> slots, const PlaceNames& names) {
    std::string note;
    for (const Slot& slot : slots) {
        if (slot.role != SlotRole::Word) continue;
        const std::string name = names.TargetName(slot.target);
        if (name.empty()) continue;
        note += note.empty() ? "; " : ", ";
        note += name;
    }
    return note;
}

}  // namespace ferlo::aligned
