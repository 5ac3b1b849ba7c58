// ClassifyFile and the section accessor on arbitrary bytes. The first input byte picks the
// file name (and so the extension rule); the rest is the file, in a buffer of exactly its
// size so any read past the end is caught. The accessor also runs with both PE kinds
// forced, so it is exercised on headers the classifier would refuse.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/loaded_file.h"
#include "engine/pe_image.h"

namespace {

constexpr std::array<const char*, 8> kNames{"a.exe", "a.png",  "a.jpg", "a.txt",
                                            "a.ico", "a.tiff", "noext", "dir.old/file"};

volatile std::uint32_t sink;

void WalkSections(const ferlo::LoadedFile& file) {
    std::uint32_t sum = ferlo::ImageBaseForListing(file) + ferlo::DeclaredSectionCount(file);
    const std::uint32_t count = ferlo::UsableSectionCount(file);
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
    if (size == 0) return 0;
    ferlo::LoadedFile file;
    file.path = kNames[data[0] % kNames.size()];
    file.length = static_cast<std::uint32_t>(size - 1);
    if (file.length != 0) {
        file.bytes = std::make_unique<std::uint8_t[]>(file.length);
        std::memcpy(file.bytes.get(), data + 1, file.length);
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
