#include "tests/support/window_images.h"

#include "tests/support/pe_builder.h"

namespace ferlo::test {

const char* const kAllSections =
    "[DI_Ruvidad]\nCompare_Single_Section=0\nCompare_Scan_Mode=1\nAuto_Check_Update=0\n";
const char* const kSingleSection =
    "[DI_Ruvidad]\nCompare_Single_Section=1\nCompare_Scan_Mode=1\nAuto_Check_Update=0\n";

namespace {

// 64 times "mov eax, imm32", then ret; the variant goes into the 21st immediate.
std::vector<std::uint8_t> Code(std::uint8_t variant) {
    std::vector<std::uint8_t> code;
    for (std::uint8_t i = 0; i < 64; ++i) {
        const std::uint8_t imm = i == 20 ? static_cast<std::uint8_t>(0x40 + variant) : i;
        code.insert(code.end(), {0xB8, imm, 0x00, 0x00, 0x00});
    }
    code.push_back(0xC3);
    return code;
}

PeBuilder WithSections(PeBuilder builder, std::uint8_t textVariant, std::uint8_t dataVariant,
                       std::uint32_t dataAddress = 0x2000) {
    builder.AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = Code(textVariant)})
        .AddSection({.name = ".data", .virtualAddress = dataAddress, .bytes = Code(dataVariant)});
    return builder;
}

}  // namespace

std::vector<std::uint8_t> TwoSectionImage(std::uint8_t textVariant, std::uint8_t dataVariant) {
    return WithSections(PeBuilder::Pe32().ImageBase(0x400000), textVariant, dataVariant).Build();
}

std::vector<std::uint8_t> MovedDataImage(std::uint8_t textVariant) {
    return WithSections(PeBuilder::Pe32().ImageBase(0x400000), textVariant, 0, 0x3000).Build();
}

std::vector<std::uint8_t> TwoSectionImage64() {
    return WithSections(PeBuilder::Pe32Plus(), 0, 0).Build();
}

}  // namespace ferlo::test
