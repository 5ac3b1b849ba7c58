#pragma once
// The code sections of real binaries on the machine: x86-64 ELF files (section headers) and
// PE images (section table), read with every offset checked against the file's size.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ferlo::diff {

struct CodeSection {
    std::string name;
    std::uint64_t address = 0;  // where the section's first byte is loaded
    std::vector<std::uint8_t> bytes;
};

struct CodeImage {
    bool is64 = false;
    std::vector<CodeSection> sections;
};

// Reads the executable sections of an x86-64 ELF file or an x86 / x86-64 PE image, each cut
// to at most `maxSectionBytes`; nullopt when the file is none of these or is malformed.
std::optional<CodeImage> ReadCodeImage(const std::string& path, std::size_t maxSectionBytes);

}  // namespace ferlo::diff
