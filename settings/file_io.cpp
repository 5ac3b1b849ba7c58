/*
 * Reads small files whole and tests whether a file may be written. Both functions report failure
 * through their result, using the error_code overloads for file queries.
 */
#include "settings/file_io.h"

#include <fstream>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace ferlo {

std::optional<FileText> ReadWholeFile(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // Tested before error, which may also be set for a missing path.
    if (status.type() == std::filesystem::file_type::not_found) return FileText{};
    if (error || !std::filesystem::is_regular_file(status)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > SettingsFileLimit) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // No more than the limit, even when the file grew since its size was taken.
    FileText text{true, {}};
    char chunk[4096];
    // The last, short read fails yet still delivers bytes, hence gcount: 5000 bytes arrive as
    // 4096, then 904.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (text.bytes.size() > SettingsFileLimit) return std::nullopt;
    }
    if (in.bad()) return std::nullopt;
    return text;
}

bool CanWriteFile(const std::filesystem::path& path) {
    using std::filesystem::perms;
    std::error_code error;
    const perms mode = std::filesystem::status(path, error).permissions();
    // Refuses mode 0444 even where a privileged process would pass access below.
    if (error ||
        (mode & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none) {
        return false;
    }
#ifdef _WIN32
    return true;
#else
    // Mode 0644 passes the test above for everyone; this asks about the calling user.
    return access(path.c_str(), W_OK) == 0;
#endif
}

}  // namespace ferlo
