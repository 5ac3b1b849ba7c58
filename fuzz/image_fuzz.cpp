// ReadImageModel and NameLookup on images whose data directories the input describes, in a
// buffer of exactly the file's size so any read past the end is caught.
//
// Input: byte 0 picks PE32 / PE32+ (bit 0), a second section over the same raw data (bit 1;
// named .eh_frame, so its FDEs and the LSDAs they point at are read too) and whether it
// overlaps the first one's addresses (bit 2); bytes 1-64 are the 16 data
// directories as (offset into the data, size) pairs of 16-bit values; bytes 65-68 place a
// COFF symbol table (offset into the data, count); the rest is the data: the raw bytes of a
// code section at RVA 0x1000, where every directory points, so the tables' contents come
// straight from the input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/foundation/loaded_file.h"
#include "engine/image/image_model.h"
#include "engine/image/name_lookup.h"

namespace {

constexpr std::size_t kHeaderBytes = 69;
constexpr std::uint32_t kDataOffset = 0x400;
constexpr std::uint32_t kDataRva = 0x1000;

void Put(std::vector<std::uint8_t>& image, std::size_t at, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
        image[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t U16(const std::uint8_t* data, std::size_t at) {
    return static_cast<std::uint32_t>(data[at] | data[at + 1] << 8);
}

std::vector<std::uint8_t> Image(const std::uint8_t* data, std::size_t size) {
    const bool plus = (data[0] & 1) != 0;
    const std::uint32_t dataSize = static_cast<std::uint32_t>(size - kHeaderBytes);
    std::vector<std::uint8_t> image(kDataOffset + dataSize, 0);
    std::memcpy(image.data() + kDataOffset, data + kHeaderBytes, dataSize);
    image[0] = 'M';
    image[1] = 'Z';
    const std::size_t nt = 0x80;
    const std::size_t optional = nt + 24;
    Put(image, 0x3C, nt, 4);
    Put(image, nt, 0x00004550, 4);
    Put(image, nt + 4, plus ? 0x8664 : 0x14C, 2);
    Put(image, nt + 6, 2, 2);                             // NumberOfSections
    Put(image, nt + 12, kDataOffset + U16(data, 65), 4);  // PointerToSymbolTable
    Put(image, nt + 16, U16(data, 67), 4);                // NumberOfSymbols
    Put(image, nt + 20, plus ? 240 : 224, 2);
    Put(image, optional, plus ? 0x20B : 0x10B, 2);
    Put(image, optional + 16, kDataRva + U16(data, 1), 4);  // AddressOfEntryPoint
    Put(image, optional + (plus ? 24 : 28), plus ? 0x140000000ull : 0x400000ull, plus ? 8 : 4);
    Put(image, optional + 60, kDataOffset, 4);  // SizeOfHeaders
    Put(image, optional + (plus ? 108 : 92), 16, 4);
    for (std::size_t d = 0; d < 16; ++d) {
        const std::size_t at = optional + (plus ? 112 : 96) + 8 * d;
        Put(image, at, kDataRva + U16(data, 1 + 4 * d), 4);
        Put(image, at + 4, U16(data, 3 + 4 * d), 4);
    }
    const std::size_t table = optional + (plus ? 240 : 224);
    const std::uint32_t secondRva =
        (data[0] & 4) != 0 ? kDataRva + dataSize / 2 : kDataRva + ((dataSize + 0xFFF) & ~0xFFFu);
    for (std::size_t s = 0; s < ((data[0] & 2) != 0 ? 2u : 1u); ++s) {
        const std::size_t h = table + 40 * s;
        std::memcpy(image.data() + h, s == 0 ? "." : ".eh_fram", s == 0 ? 1 : 8);
        Put(image, h + 8, dataSize, 4);
        Put(image, h + 12, s == 0 ? kDataRva : secondRva, 4);
        Put(image, h + 16, dataSize, 4);
        Put(image, h + 20, kDataOffset, 4);
        Put(image, h + 36, s == 0 ? 0x60000020 : 0xC0000040, 4);
    }
    if ((data[0] & 2) == 0) Put(image, nt + 6, 1, 2);
    return image;
}

template <typename T, typename Less>
void TrapUnlessSorted(const std::vector<T>& items, Less less) {
    if (!std::is_sorted(items.begin(), items.end(), less)) __builtin_trap();
}

volatile std::size_t sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeaderBytes || size > kHeaderBytes + 0x20000) return 0;
    const std::vector<std::uint8_t> bytes = Image(data, size);
    ferlo::LoadedFile file;
    file.path = "a.exe";
    file.length = static_cast<std::uint32_t>(bytes.size());
    file.bytes = std::make_unique<std::uint8_t[]>(file.length);
    std::memcpy(file.bytes.get(), bytes.data(), file.length);
    file.kind = ferlo::ClassifyFile(file);

    const ferlo::image::ImageModel model = ferlo::image::ReadImageModel(file);
    TrapUnlessSorted(model.relocations.rvas, std::less<>());
    if (model.relocations.rvas.size() != model.relocations.widths.size()) __builtin_trap();
    TrapUnlessSorted(model.functions, [](const auto& a, const auto& b) { return a.rva < b.rva; });
    TrapUnlessSorted(model.symbols, [](const auto& a, const auto& b) { return a.rva < b.rva; });
    for (std::size_t i = 1; i < model.sectionSpans.size(); ++i) {
        if (model.sectionSpans[i].begin < model.sectionSpans[i - 1].end) __builtin_trap();
    }
    if (model.warnings.size() > 101) __builtin_trap();

    const ferlo::image::NameLookup lookup(model);
    std::size_t total = 0;
    for (std::uint32_t rva = 0; rva < kDataRva + 2 * file.length; rva += 7) {
        total += lookup.Describe(rva).size();
        if (const auto offset = model.RvaToOffset(rva); offset && *offset >= file.length)
            __builtin_trap();
    }
    for (const auto& f : model.functions) total += lookup.Describe(f.rva + 1).size();
    sink = total;
    return 0;
}
