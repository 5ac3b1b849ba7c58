#include "cli/json_text.h"

#include <cstddef>
#include <cstdint>

#include "engine/foundation/utf8.h"

namespace ferlo::cli {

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
        if (c >= 0x80) {  // a byte of no well-formed sequence: U+DC80..U+DCFF, as it was
            out += "\\uDC";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        } else if (c == '"' || c == '\\') {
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
