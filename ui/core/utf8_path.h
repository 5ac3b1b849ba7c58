#pragma once
// The windows keep paths as UTF-8 text; the file system takes them through these two, on
// POSIX and Windows alike (there the text becomes the wide path).

#include <filesystem>
#include <string>
#include <string_view>

namespace ferlo::core {

std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace ferlo::core
