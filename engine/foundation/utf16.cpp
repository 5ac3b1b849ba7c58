#include "engine/foundation/utf16.h"

namespace ferlo {

std::string Utf8FromUtf16(ByteSpan utf16) {
    std::string out;
    const auto put = [&out](std::uint32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    for (std::size_t k = 0; k + 1 < utf16.size(); k += 2) {
        const std::uint32_t unit = utf16[k] | std::uint32_t{utf16[k + 1]} << 8;
        if (unit >= 0xD800 && unit < 0xDC00 && k + 3 < utf16.size()) {
            const std::uint32_t low = utf16[k + 2] | std::uint32_t{utf16[k + 3]} << 8;
            if (low >= 0xDC00 && low < 0xE000) {
                put(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                k += 2;
                continue;
            }
        }
        put(unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
    }
    return out;
}

}  // namespace ferlo
