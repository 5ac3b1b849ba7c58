// Writes the crafted pairs the crafted-input benchmark compares, each as DIR/NAME/a.exe and
// DIR/NAME/b.exe: two images alike in shape whose bytes are drawn apart (other seeds).
//
//   crafted_images DIR                     the pairs of kCases
//   crafted_images DIR random|jump BYTES   one pair of one code section, "random-BYTES" or
//                                          "jump-BYTES": how the time grows with the size

#include "tests/support/crafted_images.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/pe_builder.h"

namespace {

using ferlo::test::JumpTableWords;
using ferlo::test::RandomBytes;

enum class Fill { Random, JumpTable };

struct Case {
    const char* name;
    std::size_t headers;  // all over the one block
    std::size_t bytes;    // of the block
    Fill fill;
};

constexpr std::size_t kMiB = 1u << 20;

constexpr Case kCases[] = {
    {"headers-8192-one-block", 8192, 512, Fill::Random},
    {"headers-65535", 65535, 512, Fill::Random},
    {"headers-24-over-1MiB", 24, kMiB, Fill::Random},
    {"headers-96-over-16MiB", 96, 16 * kMiB, Fill::Random},
    {"random-code-16MiB", 1, 16 * kMiB, Fill::Random},
    {"jump-table-words-16MiB", 1, 16 * kMiB, Fill::JumpTable},
};

void Write(const std::filesystem::path& dir, const Case& c) {
    std::filesystem::create_directories(dir / c.name);
    for (const auto& [file, seed] : {std::pair{"a.exe", 1u}, std::pair{"b.exe", 2u}}) {
        const auto bytes =
            c.fill == Fill::Random ? RandomBytes(c.bytes, seed) : JumpTableWords(c.bytes, seed);
        ferlo::test::WriteFile(dir / c.name / file,
                               ferlo::test::SharedBlockImage(c.headers, bytes));
    }
    std::printf("%s\n", c.name);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string fill = argc == 4 ? argv[2] : "";
    if (argc != 2 && !(argc == 4 && (fill == "random" || fill == "jump"))) {
        std::fprintf(stderr, "usage: crafted_images DIR [random|jump BYTES]\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    if (argc == 4) {
        const std::string name = fill + "-" + argv[3];
        Write(dir, {name.c_str(), 1, std::stoul(argv[3]),
                    fill == "random" ? Fill::Random : Fill::JumpTable});
        return 0;
    }
    for (const Case& c : kCases) Write(dir, c);
    return 0;
}
