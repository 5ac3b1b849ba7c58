#pragma once
// Reading the process environment, in the system's own characters (UTF-16 on Windows), so
// that a value holding paths keeps every character they have.

#include <filesystem>

namespace ferlo {

// The value of the variable `name` (ASCII), empty when it is not set.
std::filesystem::path::string_type EnvironmentValue(const char* name);

}  // namespace ferlo
