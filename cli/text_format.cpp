/*
 * Formats hex numbers, padded table cells and JSON literals, each returned as a new string.
 */
#include "cli/text_format.h"

#include <cstdio>

#include "cli/json_text.h"

namespace ferlo::cli {

std::string Hex8(std::uint32_t value) {
    return Hex(value, 8);
}

std::string Hex(std::uint64_t value, int digits) {
    char text[24];
    // `digits` is a minimum width: Hex(0x1F, 4) gives "001F", while a longer value keeps all its
    // digits.
    std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

std::string PadRight(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string JsonString(std::string_view raw) {
    std::string out;
    AppendJsonString(out, raw);
    return out;
}

}  // namespace ferlo::cli
