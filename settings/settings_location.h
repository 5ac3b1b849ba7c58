#pragma once
// Where option.ini lives: beside the executable (portable use) when the file is there or that
// folder is writable; otherwise in the user's configuration folder.

#include <filesystem>
#include <functional>

namespace ferlo {

using DirectoryProbe = std::function<bool(const std::filesystem::path&)>;

// True when a file can be created in the folder (tried, then removed): the one answer that also
// holds for privileged users, for whom permission bits say nothing.
bool IsWritableDirectory(const std::filesystem::path& dir);

// $XDG_CONFIG_HOME/ferlo/option.ini, else ~/.config/ferlo/option.ini; %APPDATA%\ferlo\option.ini
// on Windows. Empty when the environment names no such folder.
std::filesystem::path UserSettingsFile();

// The settings file for an executable in moduleDir.
std::filesystem::path LocateSettingsFile(const std::filesystem::path& moduleDir,
                                         const DirectoryProbe& isWritableDir = IsWritableDirectory);

}  // namespace ferlo
