/*
 * Turns arbitrary bytes into a JSON string literal in one pass, copying well-formed UTF-8
 * sequences whole and escaping what JSON or a reader could not take as it is.
 */
#include "cli/json_text.h"

#include <cstddef>
#include <cstdint>

#include "engine/foundation/hex_text.h"
#include "engine/foundation/utf8.h"

namespace ferlo::cli {

void AppendJsonString(std::string& out, std::string_view bytes) {
    out.push_back('"');
    for (std::size_t pos = 0; pos < bytes.size();) {
        // Unsigned, because a signed char would make bytes from 0x80 up negative and fail the
        // tests below.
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
            AppendHex(out, c, 2);
        } else if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            out += "\\u00";
            AppendHex(out, c, 2);
        }
        ++pos;
    }
    out.push_back('"');
}

}  // namespace ferlo::cli
