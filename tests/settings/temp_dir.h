/*
 * Gives a test its own folder on disk and two helpers to put exact bytes into a file and get them
 * back. The folder lives as long as its TempDir object, so files made in it must not be needed
 * after that.
 */
#pragma once
// A fresh folder for one test, removed with everything in it afterwards.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace ferlo::test {

class TempDir {
  public:
    TempDir() {
        // mkdtemp replaces the six X in place with a unique ending, so it needs a string it can
        // write to.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ferlo-settings-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        // With an error_code remove_all reports a failure there and does not throw it, as an
        // exception that leaves a destructor ends the program.
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    // A copy would remove the same folder while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

  private:
    std::filesystem::path m_path;
};

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    // The temporary stream is closed at the end of this statement, so a caller can read the file
    // right away. Older content is replaced, and binary mode keeps CR LF as written.
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace ferlo::test
