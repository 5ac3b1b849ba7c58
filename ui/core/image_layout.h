#pragma once
// Where a file's sections lie, so that a listing line's address can be shown as the file's
// own VA, as an RVA or as a file offset, and an address typed by the user found.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferlo {
struct LoadedFile;
}

namespace ferlo::core {

struct SectionPlace {
    std::string name;
    std::uint32_t virtualAddress = 0;
    std::uint32_t virtualSize = 0;
    std::uint32_t pointerToRawData = 0;
    std::uint32_t sizeOfRawData = 0;
};

struct ImageLayout {
    std::uint64_t imageBase = 0;    // the file's own
    std::uint64_t listingBase = 0;  // what its listing lines' addresses build on
    std::vector<SectionPlace> sections;

    // The section holding an RVA, if any.
    const SectionPlace* SectionOf(std::uint64_t rva) const;
    std::optional<std::uint64_t> FileOffset(std::uint64_t rva) const;
};

// The layout of a loaded image; lines of both files build on File 1's listing base.
ImageLayout LayoutOf(const LoadedFile& file, std::uint64_t listingBase);
// The same for lines that build on the file's own image base (Aligned mode).
ImageLayout OwnLayoutOf(const LoadedFile& file);

enum class AddressForm : std::uint8_t { VA, RVA, FileOffset };

// The leading hexadecimal address of a listing line ("00401000 nop"), if it has one.
std::optional<std::uint64_t> LineAddress(std::string_view line);

// The text of a line's address in the chosen form ("00401000", "00001000"), empty when it
// has none there (no address, or an offset outside every section's raw bytes).
std::string AddressText(std::uint64_t lineAddress, const ImageLayout& layout, AddressForm form);

}  // namespace ferlo::core
