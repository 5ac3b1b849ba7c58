#pragma once
// Names read from a file (section names, exports, imports, symbols) are raw bytes; this is
// how every view shows them.

#include <string>
#include <string_view>

namespace ferlo {

// Printable ASCII stays, '\' becomes "\\", every other byte becomes \xNN.
std::string PrintableName(std::string_view raw);

}  // namespace ferlo
