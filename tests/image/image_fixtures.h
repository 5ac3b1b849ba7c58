#pragma once
// The mingw-built images the image tests read (tests/image/CMakeLists.txt), with the bits
// of each, and the objdump that reads it.

#include <filesystem>
#include <string>
#include <vector>

namespace ferlo::image::test {

struct Fixture {
    std::filesystem::path path;
    int bits;
    bool symbols;  // built with its COFF symbol table
};

inline std::vector<Fixture> MingwFixtures() {
    std::vector<Fixture> fixtures;
    const std::filesystem::path dir = FERLO_IMAGE_FIXTURES_DIR;
    for (const int bits : {32, 64}) {
        for (const char* name : {"ferlo_test", "ferlo_client", "sample"}) {
            for (const bool symbols : {false, true}) {
                const std::string ext = std::string(name) == "ferlo_test" ? ".dll" : ".exe";
                fixtures.push_back(
                    {dir / (name + std::to_string(bits) + (symbols ? "_sym" : "") + ext), bits,
                     symbols});
            }
        }
        for (const char* variant : {"a", "b", "c"}) {
            fixtures.push_back({std::filesystem::path(FERLO_EXAMPLES_DIR) /
                                    ("sample" + std::to_string(bits) + "_" + variant + ".exe"),
                                bits, false});
        }
    }
    return fixtures;
}

}  // namespace ferlo::image::test
