#pragma once
// Text for an HTML page: every byte string from a file becomes character data that can
// never be markup.

#include <string>
#include <string_view>

namespace ferlo::html {

// Appends `bytes` as text for element content or a quoted attribute value: & < > " ' become
// character references; well-formed UTF-8 stays; control characters and bytes that are not
// part of well-formed UTF-8 are shown as \xNN.
void AppendText(std::string& out, std::string_view bytes);
std::string Text(std::string_view bytes);

}  // namespace ferlo::html
