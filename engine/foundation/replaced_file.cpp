#include "engine/foundation/replaced_file.h"

#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace ferlo {

namespace {

// ".OUT.ferlo-1a2b3c4d" beside OUT: hidden, and unlikely to meet a file of the user's.
std::filesystem::path TemporaryBeside(const std::filesystem::path& out) {
    std::filesystem::path name = ".";
    name += out.filename();
    name += ".ferlo-";
    std::random_device random;
    constexpr char kHex[] = "0123456789abcdef";
    std::string tag;
    for (unsigned bits = random(), k = 0; k < 8; ++k, bits >>= 4) tag.push_back(kHex[bits & 0xF]);
    name += tag;
    return out.parent_path() / name;
}

}  // namespace

bool ReplaceFile(const std::filesystem::path& out,
                 const std::function<bool(std::ostream&)>& write) {
    const std::filesystem::path temporary = TemporaryBeside(out);
    bool written = false;
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) return false;
        written = write(file) && file.flush();
        file.close();
        written = written && !file.fail();
    }
    std::error_code error;
    if (written) std::filesystem::rename(temporary, out, error);
    if (!written || error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

}  // namespace ferlo
