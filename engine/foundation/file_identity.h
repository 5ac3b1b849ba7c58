#pragma once
// What makes a file or folder the same one whatever path names it: the device and inode on
// POSIX, the volume serial number and file index on Windows.

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace ferlo {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

// The identity of what `path` names, links followed; nothing when it cannot be looked at.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

#ifdef _WIN32
// The identity of an open handle (a HANDLE); nothing when the system cannot tell it.
std::optional<FileIdentity> IdentityOfHandle(void* handle);
#endif

}  // namespace ferlo
