#pragma once
// Where a PE image keeps what the readers take from it, under the PE/COFF names. Read by the
// PE readers alone (pe_image, the file classifier, engine/image); everyone else asks them.

#include <cstdint>

namespace ferlo::pe {

// IMAGE_DOS_HEADER: the file offset of the NT headers, which start with "PE\0\0".
inline constexpr std::uint64_t e_lfanew = 0x3C;

// A field of the COFF file header or of the optional header: its offset from the NT headers
// and its width in bytes, in the PE32 layout and in the PE32+ one (offset 0: not there).
struct NtField {
    const char* name;
    std::uint16_t pe32At;
    std::uint8_t pe32Width;
    std::uint16_t plusAt;
    std::uint8_t plusWidth;

    constexpr std::uint16_t At(bool plus) const { return plus ? plusAt : pe32At; }
    constexpr std::uint8_t Width(bool plus) const { return plus ? plusWidth : pe32Width; }
};

// clang-format off
// IMAGE_FILE_HEADER
inline constexpr NtField Machine{"Machine",                                          4, 2,   4, 2};
inline constexpr NtField NumberOfSections{"NumberOfSections",                        6, 2,   6, 2};
inline constexpr NtField TimeDateStamp{"TimeDateStamp",                              8, 4,   8, 4};
inline constexpr NtField PointerToSymbolTable{"PointerToSymbolTable",               12, 4,  12, 4};
inline constexpr NtField NumberOfSymbols{"NumberOfSymbols",                         16, 4,  16, 4};
inline constexpr NtField SizeOfOptionalHeader{"SizeOfOptionalHeader",               20, 2,  20, 2};
inline constexpr NtField Characteristics{"Characteristics",                         22, 2,  22, 2};
// IMAGE_OPTIONAL_HEADER32 and IMAGE_OPTIONAL_HEADER64
inline constexpr NtField Magic{"Magic",                                             24, 2,  24, 2};
inline constexpr NtField MajorLinkerVersion{"MajorLinkerVersion",                   26, 1,  26, 1};
inline constexpr NtField MinorLinkerVersion{"MinorLinkerVersion",                   27, 1,  27, 1};
inline constexpr NtField SizeOfCode{"SizeOfCode",                                   28, 4,  28, 4};
inline constexpr NtField SizeOfInitializedData{"SizeOfInitializedData",             32, 4,  32, 4};
inline constexpr NtField SizeOfUninitializedData{"SizeOfUninitializedData",         36, 4,  36, 4};
inline constexpr NtField AddressOfEntryPoint{"AddressOfEntryPoint",                 40, 4,  40, 4};
inline constexpr NtField BaseOfCode{"BaseOfCode",                                   44, 4,  44, 4};
inline constexpr NtField BaseOfData{"BaseOfData",                                   48, 4,   0, 0};
inline constexpr NtField ImageBase{"ImageBase",                                     52, 4,  48, 8};
inline constexpr NtField SectionAlignment{"SectionAlignment",                       56, 4,  56, 4};
inline constexpr NtField FileAlignment{"FileAlignment",                             60, 4,  60, 4};
inline constexpr NtField MajorOperatingSystemVersion{"MajorOperatingSystemVersion", 64, 2,  64, 2};
inline constexpr NtField MinorOperatingSystemVersion{"MinorOperatingSystemVersion", 66, 2,  66, 2};
inline constexpr NtField MajorImageVersion{"MajorImageVersion",                     68, 2,  68, 2};
inline constexpr NtField MinorImageVersion{"MinorImageVersion",                     70, 2,  70, 2};
inline constexpr NtField MajorSubsystemVersion{"MajorSubsystemVersion",             72, 2,  72, 2};
inline constexpr NtField MinorSubsystemVersion{"MinorSubsystemVersion",             74, 2,  74, 2};
inline constexpr NtField Win32VersionValue{"Win32VersionValue",                     76, 4,  76, 4};
inline constexpr NtField SizeOfImage{"SizeOfImage",                                 80, 4,  80, 4};
inline constexpr NtField SizeOfHeaders{"SizeOfHeaders",                             84, 4,  84, 4};
inline constexpr NtField CheckSum{"CheckSum",                                       88, 4,  88, 4};
inline constexpr NtField Subsystem{"Subsystem",                                     92, 2,  92, 2};
inline constexpr NtField DllCharacteristics{"DllCharacteristics",                   94, 2,  94, 2};
inline constexpr NtField SizeOfStackReserve{"SizeOfStackReserve",                   96, 4,  96, 8};
inline constexpr NtField SizeOfStackCommit{"SizeOfStackCommit",                    100, 4, 104, 8};
inline constexpr NtField SizeOfHeapReserve{"SizeOfHeapReserve",                    104, 4, 112, 8};
inline constexpr NtField SizeOfHeapCommit{"SizeOfHeapCommit",                      108, 4, 120, 8};
inline constexpr NtField LoaderFlags{"LoaderFlags",                                112, 4, 128, 4};
inline constexpr NtField NumberOfRvaAndSizes{"NumberOfRvaAndSizes",                116, 4, 132, 4};
// The data directories follow: one entry each, VirtualAddress then Size.
inline constexpr NtField DataDirectory{"DataDirectory",                            120, 8, 136, 8};
// clang-format on

// The Magic of the PE32+ layout; the engine reads any other Magic as PE32 (0x10B).
inline constexpr std::uint16_t MagicPE32Plus = 0x20B;

// The section table, where the engine looks for it: after an optional header with all 16
// data directories, whatever SizeOfOptionalHeader says.
inline constexpr std::uint64_t SectionTablePE32 = 248;
inline constexpr std::uint64_t SectionTablePE32Plus = 264;

// IMAGE_SECTION_HEADER
namespace section {
inline constexpr std::uint64_t Name = 0;
inline constexpr std::uint64_t NameSize = 8;
inline constexpr std::uint64_t VirtualSize = 8;
inline constexpr std::uint64_t VirtualAddress = 12;
inline constexpr std::uint64_t SizeOfRawData = 16;
inline constexpr std::uint64_t PointerToRawData = 20;
inline constexpr std::uint64_t Characteristics = 36;
inline constexpr std::uint64_t HeaderSize = 40;
// Characteristics flags: the section holds code, or may be executed.
inline constexpr std::uint32_t CntCode = 0x00000020;
inline constexpr std::uint32_t MemExecute = 0x20000000;
}  // namespace section

// IMAGE_EXPORT_DIRECTORY; the address and name tables hold 4-byte entries, the ordinal table
// 2-byte ones.
namespace export_directory {
inline constexpr std::uint64_t Name = 12;
inline constexpr std::uint64_t Base = 16;
inline constexpr std::uint64_t NumberOfFunctions = 20;
inline constexpr std::uint64_t NumberOfNames = 24;
inline constexpr std::uint64_t AddressOfFunctions = 28;
inline constexpr std::uint64_t AddressOfNames = 32;
inline constexpr std::uint64_t AddressOfNameOrdinals = 36;
inline constexpr std::uint64_t Size = 40;
inline constexpr std::uint64_t AddressSize = 4;
inline constexpr std::uint64_t NameSize = 4;
inline constexpr std::uint64_t OrdinalSize = 2;
}  // namespace export_directory

// IMAGE_DEBUG_DIRECTORY, one entry of the debug directory's table.
namespace debug_directory {
inline constexpr std::uint64_t TimeDateStamp = 4;
inline constexpr std::uint64_t Type = 12;
inline constexpr std::uint64_t SizeOfData = 16;
inline constexpr std::uint64_t AddressOfRawData = 20;
inline constexpr std::uint64_t PointerToRawData = 24;
inline constexpr std::uint64_t Size = 28;
}  // namespace debug_directory

}  // namespace ferlo::pe
