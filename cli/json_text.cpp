#include "cli/json_text.h"

#include <cstddef>
#include <cstdint>

namespace ferlo::cli {

namespace {

// Length of the well-formed UTF-8 sequence of two to four bytes at `pos`, or 0 when there is
// none (overlong forms, surrogates and values above U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
    const auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(text[pos + k]); };
    const std::uint8_t lead = at(0);
    std::size_t length = 0;
    std::uint8_t low = 0x80;  // allowed range of the second byte
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong form
        if (lead == 0xED) high = 0x9F;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // no overlong form
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (text.size() - pos < length || at(1) < low || at(1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if ((at(k) & 0xC0) != 0x80) return 0;
    }
    return length;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view bytes) {
    constexpr char kHex[] = "0123456789ABCDEF";
    out.push_back('"');
    for (std::size_t pos = 0; pos < bytes.size();) {
        const auto c = static_cast<std::uint8_t>(bytes[pos]);
        if (c >= 0x80) {
            if (const std::size_t length = Utf8SequenceLength(bytes, pos)) {
                out.append(bytes.substr(pos, length));
                pos += length;
                continue;
            }
        }
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            out += "\\u00";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
        ++pos;
    }
    out.push_back('"');
}

}  // namespace ferlo::cli
