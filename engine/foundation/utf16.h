#pragma once
// UTF-16 text from a file (resource names, version strings) as UTF-8.

#include <string>

#include "engine/foundation/byte_reader.h"

namespace ferlo {

// Little-endian UTF-16 units as UTF-8; an unpaired surrogate becomes U+FFFD, an odd last byte
// is left out.
std::string Utf8FromUtf16(ByteSpan utf16);

}  // namespace ferlo
