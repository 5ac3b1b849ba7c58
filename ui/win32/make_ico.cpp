// Writes the application icon as a Windows .ico file: make_ico FILE. Runs on the build
// machine, also when it cross-builds the Windows program.
#include <array>
#include <fstream>

#include "ui/win32/icon_raster.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    constexpr std::array<int, 6> kSizes{16, 24, 32, 48, 64, 256};
    const std::string file = ferlo::icon::IcoFile(kSizes);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    return out.good() ? 0 : 1;
}
