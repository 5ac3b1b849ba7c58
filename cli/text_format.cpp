/*
 * Formats numbers, padded columns and JSON strings for the printed reports.
 */
#include "cli/text_format.h"

#include "cli/json_text.h"
#include "engine/foundation/hex_text.h"

namespace ferlo::cli {

std::string Hex8(std::uint32_t value) {
    return Hex(value, 8);
}

std::string PadRight(std::string text, std::size_t width) {
    // Longer text is never cut, and the width counts bytes.
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string JsonString(std::string_view raw) {
    std::string out;
    AppendJsonString(out, raw);
    return out;
}

}  // namespace ferlo::cli
