#pragma once
// The small text helpers the subcommands' tables and documents share.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ferlo::cli {

// "%08X": eight upper-case hex digits (engine/foundation/hex_text.h has the rest).
std::string Hex8(std::uint32_t value);
std::string PadRight(std::string text, std::size_t width);
// A JSON string literal of raw bytes (cli/json_text.h).
std::string JsonString(std::string_view raw);

}  // namespace ferlo::cli
