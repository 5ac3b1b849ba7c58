#pragma once
// Names for addresses: for any address of an image, the enclosing named item and the
// distance into it, as a reader wants to see it in a listing or a hunk header.
//
//   f20+1Ch                    inside a function named by an export or a COFF symbol
//   kernel32.dll!CreateFileW   an import's IAT slot (ws2_32.dll!#23 for an ordinal)
//   sub_00401500+8             inside code where only a start is known (entry, pdata, tls)
//   .rdata+120h                anywhere else inside a section
//
// The offset is left out when 0, written as one digit below 10 and otherwise as upper-case
// hexadecimal with a trailing "h". sub_ carries the start's full virtual address, at least
// eight digits. Names are the file's raw bytes; escape them for display.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image/image_model.h"

namespace ferlo::image {

enum class PlaceKind : std::uint8_t { Import, Named, Unnamed, Section, Outside };

struct Place {
    PlaceKind kind = PlaceKind::Outside;
    std::string_view name;       // import "dll!name", symbol/export name, or section name
    std::uint32_t startRva = 0;  // the item's first byte (the slot, the start, the section)
    std::uint32_t offset = 0;    // rva - startRva
};

// Built once per model (sorted tables, binary search per lookup); keeps a pointer to the
// model, which must outlive it.
class NameLookup {
  public:
    explicit NameLookup(const ImageModel& model);

    // The place of an RVA; PlaceKind::Outside when no section holds it.
    Place Find(std::uint32_t rva) const;
    // Find() written as above; an address outside every section gives its VA in hex ("h").
    std::string Describe(std::uint32_t rva) const;
    // The same for a full virtual address (image base included).
    std::string DescribeVa(std::uint64_t va) const;

  private:
    struct Item {
        std::uint32_t rva;
        PlaceKind kind;
        std::string_view name;  // into the model's name pool, or importNames_
        std::uint32_t end = 0;  // exclusive end when a source knows it (pdata), else 0
    };
    const ImageModel* model_;
    NamePool importNames_;       // the "dll!name" texts
    std::vector<Item> imports_;  // IAT slots, sorted by rva
    std::vector<Item> starts_;   // named and unnamed starts, sorted, one per rva
};

}  // namespace ferlo::image
