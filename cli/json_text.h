#pragma once
// JSON string literals for the command line's --json documents.

#include <string>
#include <string_view>

namespace ferlo::cli {

// Appends `bytes` as a JSON string literal. Well-formed UTF-8 (paths) stays as it is; '"' and
// '\' are escaped; every byte below 0x20 and 0x7F becomes \u00NN; a byte 0xNN that is not part
// of a well-formed UTF-8 sequence (raw section names, odd file names) becomes \uDCNN, a lone
// surrogate no text holds, so "\xFF" and "\u00FF" (ÿ) stay apart and any byte string gives
// JSON a reader can turn back into the same bytes.
void AppendJsonString(std::string& out, std::string_view bytes);

}  // namespace ferlo::cli
