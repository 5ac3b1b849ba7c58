// Two byte strings through the aligned comparison: as they are, or as the code section of a
// small PE32 / PE32+ image, so that short runs reach the listing and the alignment too.
//
// Input: one options byte, a 16-bit split, then the bytes. Options: bit 0 File 2 is File 1
// patched by the remaining bytes taken as (16-bit offset, value) triples instead of the
// remaining bytes themselves; bit 1 the bytes go into an image's .text section (bit 2: a
// PE32+ image) with a relocation table made of the split's low bits; bit 3 with it, the
// export, import, resource, exception, debug and delay-import directories point into that
// code too, each at an offset its first twelve bytes give, so the tables the comparison reads
// and compares come straight from the input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#include "engine/aligned/aligned_compare.h"
#include "fuzz/fuzz_input.h"

namespace {

void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// The directories bit 3 points into the code.
constexpr std::uint32_t kTableDirectories[] = {0, 1, 2, 3, 6, 13};

// Headers, a .text section holding `code` at RVA 0x1000 and a .reloc section of one block
// with one HIGHLOW / DIR64 entry per 16 bytes of code; `tables`: the directories above point
// into the code.
std::vector<std::uint8_t> Image(std::span<const std::uint8_t> code, bool pe32Plus, bool tables) {
    constexpr std::size_t kNt = 0x80, kHeaders = 0x200;
    const std::size_t optional = pe32Plus ? 240 : 224;
    const std::size_t table = kNt + 24 + optional;
    const auto codeSize = static_cast<std::uint32_t>(std::min<std::size_t>(code.size(), 0x4000));
    const std::uint32_t codeRaw = (codeSize + 0x1FF) & ~0x1FFu;
    std::vector<std::uint16_t> entries;
    for (std::uint32_t at = 0; at + 8 <= codeSize; at += 16)
        entries.push_back(static_cast<std::uint16_t>((pe32Plus ? 0xA000 : 0x3000) | at));
    const auto relocSize = static_cast<std::uint32_t>(8 + 2 * entries.size());
    std::vector<std::uint8_t> b(kHeaders + codeRaw + 0x200 * (1 + relocSize / 0x200), 0);
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3C, kNt);
    Put32(b, kNt, 0x4550);
    Put16(b, kNt + 4, pe32Plus ? 0x8664 : 0x14C);
    Put16(b, kNt + 6, 2);
    Put16(b, kNt + 20, static_cast<std::uint32_t>(optional));
    Put16(b, kNt + 24, pe32Plus ? 0x20B : 0x10B);
    Put32(b, kNt + 40, 0x1000);  // AddressOfEntryPoint
    if (pe32Plus) {
        Put32(b, kNt + 48, 0x40000000);  // ImageBase 0x140000000
        Put32(b, kNt + 52, 1);
    } else {
        Put32(b, kNt + 52, 0x400000);
    }
    Put32(b, kNt + 56, 0x1000);
    Put32(b, kNt + 60, 0x200);
    Put32(b, kNt + 80, 0x3000 + ((relocSize + 0xFFF) & ~0xFFFu));  // SizeOfImage
    Put32(b, kNt + 84, kHeaders);
    const std::size_t directories = kNt + 24 + (pe32Plus ? 112 : 96);
    Put32(b, kNt + 24 + (pe32Plus ? 108 : 92), 16);
    Put32(b, directories + 5 * 8, 0x1000 + ((codeSize + 0xFFF) & ~0xFFFu));
    Put32(b, directories + 5 * 8 + 4, relocSize);
    if (tables && codeSize >= 2 * std::size(kTableDirectories)) {
        for (std::size_t k = 0; k < std::size(kTableDirectories); ++k) {
            const std::uint32_t offset =
                (code[2 * k] | std::uint32_t{code[2 * k + 1]} << 8) % codeSize;
            Put32(b, directories + 8 * kTableDirectories[k], 0x1000 + offset);
            Put32(b, directories + 8 * kTableDirectories[k] + 4, codeSize - offset);
        }
    }
    const std::uint32_t relocRva = 0x1000 + ((codeSize + 0xFFF) & ~0xFFFu);
    const struct {
        const char* name;
        std::uint32_t rva, size, raw, characteristics;
    } sections[2] = {{".text", 0x1000, codeSize, kHeaders, 0x60000020},
                     {".reloc", relocRva, relocSize, static_cast<std::uint32_t>(kHeaders + codeRaw),
                      0x42000040}};
    for (std::size_t k = 0; k < 2; ++k) {
        const std::size_t at = table + 40 * k;
        for (std::size_t c = 0; sections[k].name[c] != '\0'; ++c)
            b[at + c] = static_cast<std::uint8_t>(sections[k].name[c]);
        Put32(b, at + 8, sections[k].size);
        Put32(b, at + 12, sections[k].rva);
        Put32(b, at + 16, (sections[k].size + 0x1FF) & ~0x1FFu);
        Put32(b, at + 20, sections[k].raw);
        Put32(b, at + 36, sections[k].characteristics);
    }
    std::copy(code.begin(), code.begin() + codeSize, b.begin() + kHeaders);
    const std::size_t reloc = kHeaders + codeRaw;
    Put32(b, reloc, 0x1000);
    Put32(b, reloc + 4, relocSize);
    for (std::size_t k = 0; k < entries.size(); ++k) Put16(b, reloc + 8 + 2 * k, entries[k]);
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::uint8_t options = data[0];
    const std::uint32_t split = std::uint32_t{data[1]} | std::uint32_t{data[2]} << 8;
    const std::span<const std::uint8_t> rest(data + 3, size - 3);
    const std::size_t length1 = std::min<std::size_t>(split, rest.size());
    std::vector<std::uint8_t> bytes1(rest.begin(),
                                     rest.begin() + static_cast<std::ptrdiff_t>(length1));
    std::vector<std::uint8_t> bytes2 =
        (options & 1) ? ferlo::fuzz::Patched(bytes1, rest.subspan(length1))
                      : std::vector<std::uint8_t>(
                            rest.begin() + static_cast<std::ptrdiff_t>(length1), rest.end());
    if (options & 2) {
        bytes1 = Image(bytes1, (options & 4) != 0, (options & 8) != 0);
        bytes2 = Image(bytes2, (options & 4) != 0, (options & 8) != 0);
    }
    const auto file1 = ferlo::fuzz::MakeFile(bytes1);
    const auto file2 = ferlo::fuzz::MakeFile(bytes2);
    ferlo::aligned::AlignedOptions settings;
    settings.context = options >> 5;
    const ferlo::aligned::AlignedResult result =
        ferlo::aligned::CompareAligned(*file1, *file2, settings, nullptr);
    for (const ferlo::aligned::AlignedHunk& hunk : result.hunks)
        if (hunk.file1.start > hunk.file1.end || hunk.file2.start > hunk.file2.end) std::abort();
    if (result.code == ferlo::aligned::AlignedCode::Ok && result.Same() && bytes1 == bytes2 &&
        !result.hunks.empty())
        std::abort();
    return 0;
}
