#include "settings/utf8.h"

#include <cstdint>

#include "engine/foundation/utf8.h"

namespace ferlo {
namespace {

struct CodePoint {
    char32_t value;
    std::size_t length;  // bytes taken
};

// The sequence starting at pos; an invalid one takes a single byte and stands for that byte.
CodePoint DecodeAt(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[pos + i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    const std::size_t length = Utf8SequenceLength(text, pos);
    if (length == 0) return {lead, 1};
    // The lead byte keeps 7 - length value bits, each further byte 6.
    char32_t value = lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) value = (value << 6) | (byte(i) & 0x3Fu);
    return {value, length};
}

std::size_t UnitCount(char32_t value) {
    return value > 0xFFFF ? 2 : 1;
}

}  // namespace

std::u16string Utf16Units(std::string_view text, std::size_t maxUnits) {
    std::u16string units;
    for (std::size_t pos = 0; pos < text.size() && units.size() < maxUnits;) {
        const CodePoint cp = DecodeAt(text, pos);
        pos += cp.length;
        if (UnitCount(cp.value) == 1) {
            units.push_back(static_cast<char16_t>(cp.value));
            continue;
        }
        // U+1F600 gives offset 0xF600 and so the pair 0xD83D, 0xDE00. When only one unit of room
        // is left, the first half is stored alone.
        const char32_t offset = cp.value - 0x10000;
        units.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
        if (units.size() < maxUnits)
            units.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
    }
    return units;
}

std::size_t Utf8PrefixForUnits(std::string_view text, std::size_t maxUnits) {
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const CodePoint cp = DecodeAt(text, pos);
        if (units + UnitCount(cp.value) > maxUnits) break;
        units += UnitCount(cp.value);
        pos += cp.length;
    }
    return pos;
}

std::string Utf8FromUnits(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t k = 0; k < units.size(); ++k) {
        char32_t value = units[k];
        if (value >= 0xD800 && value < 0xDC00 && k + 1 < units.size() && units[k + 1] >= 0xDC00 &&
            units[k + 1] < 0xE000) {
            value = 0x10000 + ((value - 0xD800) << 10) + (char32_t{units[++k]} - 0xDC00);
        } else if (value >= 0xD800 && value < 0xE000) {
            value = 0xFFFD;
        }
        if (value < 0x80) {
            out.push_back(static_cast<char>(value));
        } else if (value < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (value >> 6)));
            out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
        } else if (value < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (value >> 12)));
            out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (value >> 18)));
            out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
        }
    }
    return out;
}

}  // namespace ferlo
