#include "engine/report/html/html_text.h"

#include <cstdint>

#include "engine/foundation/utf8.h"

namespace ferlo::html {

void AppendText(std::string& out, std::string_view bytes) {
    constexpr char kHex[] = "0123456789ABCDEF";
    for (std::size_t pos = 0; pos < bytes.size();) {
        const auto c = static_cast<std::uint8_t>(bytes[pos]);
        if (c >= 0x80) {
            if (const std::size_t length = Utf8SequenceLength(bytes, pos)) {
                out.append(bytes.substr(pos, length));
                pos += length;
                continue;
            }
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                if ((c >= 0x20 && c < 0x7F) || c == '\t') {
                    out.push_back(static_cast<char>(c));
                } else {
                    out += "\\x";
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 0xF]);
                }
        }
        ++pos;
    }
}

std::string Text(std::string_view bytes) {
    std::string out;
    AppendText(out, bytes);
    return out;
}

}  // namespace ferlo::html
