#include "engine/foundation/printable_name.h"

#include <cstdint>
#include <cstdio>

#include "engine/foundation/utf8.h"

namespace ferlo {

std::string PrintableName(std::string_view raw) {
    std::string out;
    for (const char ch : raw) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c <= 0x7E) {
            out += static_cast<char>(c);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    return out;
}

std::string PrintableText(std::string_view raw) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(raw.size());
    for (std::size_t pos = 0; pos < raw.size();) {
        const auto c = static_cast<std::uint8_t>(raw[pos]);
        if (c >= 0x80) {
            if (const std::size_t length = Utf8SequenceLength(raw, pos)) {
                out.append(raw.substr(pos, length));
                pos += length;
                continue;
            }
        }
        if ((c >= 0x20 && c < 0x7F) || c == '\t') {
            out.push_back(static_cast<char>(c));
        } else {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
        ++pos;
    }
    return out;
}

}  // namespace ferlo
