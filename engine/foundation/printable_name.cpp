#include "engine/foundation/printable_name.h"

#include <cstdint>

#include "engine/foundation/hex_text.h"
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
            out += "\\x";
            AppendHex(out, c, 2);
        }
    }
    return out;
}

std::string PrintableText(std::string_view raw) {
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
            AppendHex(out, c, 2);
        }
        ++pos;
    }
    return out;
}

}  // namespace ferlo
