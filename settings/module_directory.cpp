/*
 * Asks the operating system for the path of the running program and returns its folder. On
 * platforms other than Windows and Linux the result is empty.
 */
#include <system_error>

#include "settings/ini_file.h"

#ifdef _WIN32
#include <windows.h>

#include <vector>
#endif

namespace ferlo {

std::filesystem::path GetModuleDirectory() {
    std::filesystem::path executable;
#if defined(_WIN32)
    // The buffer grows until the whole path fits, long paths included.
    std::vector<wchar_t> buffer(512);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        // A length equal to the buffer size means the path was cut off, so only a smaller one is
        // accepted.
        if (length < buffer.size()) {
            executable.assign(buffer.data(), buffer.data() + length);
            break;
        }
        if (buffer.size() >= 32768) return {};
        buffer.resize(buffer.size() * 2);
    }
#elif defined(__linux__)
    std::error_code error;
    executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
#else
    return {};
#endif
    // Appending an empty name adds the trailing separator.
    return executable.parent_path() / "";
}

}  // namespace ferlo
