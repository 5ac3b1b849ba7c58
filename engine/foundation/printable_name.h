#pragma once
// Names read from a file (section names, exports, imports, symbols) are raw bytes; this is
// how every view shows them.

#include <string>
#include <string_view>

namespace ferlo {

// Printable ASCII stays, '\' becomes "\\", every other byte becomes \xNN.
std::string PrintableName(std::string_view raw);

// Text that is meant to be UTF-8 (file names in the folder table and the HTML pages):
// well-formed UTF-8, printable ASCII and tab stay; every other byte (control characters, DEL,
// bytes of no well-formed sequence) becomes \xNN, so no name starts a line or reaches a
// terminal as a command.
std::string PrintableText(std::string_view raw);

}  // namespace ferlo
