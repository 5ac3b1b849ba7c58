/*
 * Asks the C runtime for a variable and copies the answer, so unset and set-but-empty variables
 * look the same to callers.
 */
#include "engine/foundation/environment.h"

#include <cstdlib>
#include <string>

namespace ferlo {

std::filesystem::path::string_type EnvironmentValue(const char* name) {
#ifdef _WIN32
    const std::wstring wide(name, name + std::char_traits<char>::length(name));
    const wchar_t* value = _wgetenv(wide.c_str());
#else
    const char* value = std::getenv(name);
#endif
    return value ? value : std::filesystem::path::string_type();
}

}  // namespace ferlo
