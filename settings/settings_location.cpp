#include "settings/settings_location.h"

#include <cstdlib>
#include <system_error>

#include "engine/foundation/replaced_file.h"
#include "settings/file_io.h"

namespace ferlo {
namespace {

constexpr const char* SettingsFileName = "option.ini";

#ifdef _WIN32
std::filesystem::path Environment(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value ? std::filesystem::path(value) : std::filesystem::path();
}
#else
std::filesystem::path Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::filesystem::path(value) : std::filesystem::path();
}
#endif

}  // namespace

bool IsWritableDirectory(const std::filesystem::path& dir) {
    return CanCreateFileIn(dir);
}

std::filesystem::path UserSettingsFile() {
#ifdef _WIN32
    std::filesystem::path base = Environment(L"APPDATA");
#else
    // A relative XDG_CONFIG_HOME is not valid and is ignored.
    std::filesystem::path base = Environment("XDG_CONFIG_HOME");
    // An unset variable gives an empty path, which is not absolute either, so both cases fall back
    // to HOME.
    if (!base.is_absolute()) {
        const std::filesystem::path home = Environment("HOME");
        base = home.is_absolute() ? home / ".config" : std::filesystem::path();
    }
#endif
    if (!base.is_absolute()) return {};
    return base / "ferlo" / SettingsFileName;
}

std::filesystem::path LocateSettingsFile(const std::filesystem::path& moduleDir,
                                         const DirectoryProbe& isWritableDir) {
    const std::filesystem::path beside = moduleDir / SettingsFileName;
    // With an empty folder, beside is a bare file name relative to the working directory, so it is
    // used only as the last resort below.
    if (!moduleDir.empty()) {
        std::error_code error;
        // An existing file wins even in a read-only folder, and the probe is then skipped.
        if (std::filesystem::exists(beside, error) || isWritableDir(moduleDir)) return beside;
    }
    const std::filesystem::path user = UserSettingsFile();
    return user.empty() ? beside : user;
}

}  // namespace ferlo
