// ClassifyFile and the section accessor on arbitrary bytes, in a buffer of exactly the
// file's size so any read past the end is caught. The accessor also runs with both PE kinds
// forced, so it meets headers the classifier would refuse.
//
// Input: byte 0 picks the file name (and so the extension rule) and the shape; byte 1 cuts
// the file short. Shape 0 takes the rest as the file; shapes 1 and 2 start from a small
// PE32 / PE32+ image and apply the rest as 3-byte patches (offset low, offset high, value),
// which reaches the section table far sooner than random bytes do.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/foundation/loaded_file.h"
#include "engine/foundation/pe_image.h"

namespace {

constexpr std::array<const char*, 8> kNames{"a.exe", "a.png",  "a.jpg", "a.txt",
                                            "a.ico", "a.tiff", "noext", "dir.old/file"};

void Put32(std::vector<std::uint8_t>& image, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) image[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// MZ, e_lfanew 0x80, "PE\0\0", four section headers whose raw data fills the rest.
std::vector<std::uint8_t> Template(bool pe32Plus) {
    std::vector<std::uint8_t> image(0x800, 0xCC);
    std::memset(image.data(), 0, 0x400);
    image[0] = 'M';
    image[1] = 'Z';
    Put32(image, 0x3C, 0x80);
    Put32(image, 0x80, 0x00004550);
    image[0x86] = 4;  // NumberOfSections
    image[0x98] = 0x0B;
    image[0x99] = pe32Plus ? 0x02 : 0x01;
    const std::size_t table = 0x80 + (pe32Plus ? 264 : 248);
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::size_t h = table + 40 * i;
        image[h] = '.';
        Put32(image, h + 12, 0x1000 * (i + 1));   // VirtualAddress
        Put32(image, h + 16, 0x100);              // SizeOfRawData
        Put32(image, h + 20, 0x400 + 0x100 * i);  // PointerToRawData
    }
    return image;
}

volatile std::uint32_t sink;

void WalkSections(const ferlo::LoadedFile& file) {
    std::uint32_t sum = ferlo::ImageBaseForListing(file) + ferlo::DeclaredSectionCount(file);
    const std::uint32_t count = ferlo::UsableSectionCount(file);
    if (count > ferlo::DeclaredSectionCount(file)) __builtin_trap();
    for (std::uint32_t i = 0; i <= count; ++i) {  // one past the end must be refused
        const auto header = ferlo::ReadSectionHeader(file, i);
        if (!header) {
            if (i < count) __builtin_trap();
            break;
        }
        for (std::uint8_t byte : ferlo::SectionRawBytes(file, *header)) sum += byte;
        sum += static_cast<std::uint32_t>(ferlo::SectionName(*header).size());
    }
    sink = sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t shape = (data[0] / kNames.size()) % 3;
    std::vector<std::uint8_t> bytes;
    if (shape == 0) {
        bytes.assign(data + 2, data + size);
    } else {
        bytes = Template(shape == 2);
        for (std::size_t i = 2; i + 3 <= size; i += 3) {
            bytes[(data[i] | std::size_t{data[i + 1]} << 8) % bytes.size()] = data[i + 2];
        }
    }
    bytes.resize(bytes.size() - std::min<std::size_t>(bytes.size(), std::size_t{data[1]} * 8));

    ferlo::LoadedFile file;
    file.path = kNames[data[0] % kNames.size()];
    file.length = static_cast<std::uint32_t>(bytes.size());
    if (file.length != 0) {
        file.bytes = std::make_unique<std::uint8_t[]>(file.length);
        std::memcpy(file.bytes.get(), bytes.data(), file.length);
    }
    file.kind = ferlo::ClassifyFile(file);
    if (file.kind < ferlo::KindUnknown || file.kind > ferlo::KindPSD) __builtin_trap();
    WalkSections(file);
    for (std::int32_t kind : {ferlo::KindPE32, ferlo::KindPE32Plus}) {
        file.kind = kind;
        WalkSections(file);
    }
    return 0;
}
