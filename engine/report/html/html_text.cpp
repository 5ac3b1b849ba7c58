/*
 * Turns raw bytes into HTML character data: PrintableText first makes them printable, then its
 * result is escaped one character at a time.
 */
#include "engine/report/html/html_text.h"

#include "engine/foundation/printable_name.h"

namespace ferlo::html {

void AppendText(std::string& out, std::string_view bytes) {
    // Escaping runs on PrintableText's result, not on the raw input. `out` is only appended to:
    // "a<b" adds "a&lt;b".
    for (const char c : PrintableText(bytes)) {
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
                out.push_back(c);
        }
    }
}

std::string Text(std::string_view bytes) {
    std::string out;
    AppendText(out, bytes);
    return out;
}

}  // namespace ferlo::html
