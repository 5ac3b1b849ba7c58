#pragma once
// JSON string literals for the command line's --json documents.

#include <string>
#include <string_view>

namespace ferlo::cli {

// Appends `bytes` as a JSON string literal. Well-formed UTF-8 (paths) stays as it is; '"' and
// '\' are escaped; every byte below 0x20, 0x7F, and every byte that is not part of a
// well-formed UTF-8 sequence (raw section names) becomes \u00NN, so any byte string gives
// valid JSON.
void AppendJsonString(std::string& out, std::string_view bytes);

}  // namespace ferlo::cli
