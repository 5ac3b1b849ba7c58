#pragma once
// One file as the aligned comparison reads it: its image model and what the stages take
// from it, in the plain forms they take: the address space with its IAT entries, the
// relocated places, the known function starts, the ranges compared apart, the sections.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/aligned/listing/code_listing.h"
#include "engine/aligned/listing/data_listing.h"
#include "engine/aligned/listing/functions.h"
#include "engine/aligned/result/aligned_result.h"
#include "engine/foundation/loaded_file.h"
#include "engine/image/image_model.h"
#include "engine/image/name_lookup.h"
#include "engine/image/pdb/pdb_search.h"

namespace ferlo::aligned {

struct SideSection {
    std::string name;
    std::uint32_t rva = 0;
    std::uint32_t virtualSize = 0;  // at least the listed size
    std::uint32_t span = 0;         // to the next section's start: addresses in the slack count too
    SectionBytes bytes;
    bool code = false;
    bool apart = false;  // compared through the model's tables, or debug data: not listed
    bool debug = false;  // debug data (DWARF): compared by its bytes only
    // More than half of its bytes are listed sections' before it (RepeatedRanges): compared
    // by its bytes only, listed where they were first.
    bool repeated = false;
    // The tables it holds, by its name or the directories that start in it: an apart
    // section differs where they do.
    std::vector<TableKind> tables;
};

struct ImageSide {
    image::ImageModel model;
    std::unique_ptr<image::NameLookup> lookup;
    AddressSpace space;
    std::vector<ImportSlot> imports;
    std::vector<std::uint32_t> relocRvas;
    std::vector<std::uint8_t> relocWidths;
    std::vector<NamedStart> starts;
    std::vector<RvaRange> skipped;  // sorted, not overlapping
    std::vector<SideSection> sections;
    std::vector<RvaRange> codeRanges;        // the code sections, sorted
    std::vector<RvaRange> codeTables;        // data among the code (exception tables), sorted
    std::vector<std::uint32_t> codePointed;  // code the relocated words of data point at, sorted
    std::vector<CodePointer> codePointers;   // those words, by place
    std::vector<std::uint32_t> rvaWords;     // words of data that hold RVAs (resources, C++ tables)
    // Places the code and the relocated words refer to, sorted; filled by the comparison
    // once the code is listed.
    std::vector<std::uint32_t> objectStarts;
    // What the comparison of this side should say it could not do well, in words.
    std::vector<std::string> warnings;

    RelocationView Relocations() const { return {relocRvas, relocWidths}; }
    DataContext Data() const {
        return {Relocations(), skipped, objectStarts, codeRanges, rvaWords};
    }
    // Names the unnamed import thunks of `functions` (cut out of `listing`) by their import:
    // "KERNEL32.dll!CreateFileW (thunk)", source "import".
    void NameThunks(std::vector<Function>& functions, const Listing& listing) const;
    // Adds the targets of `listing`'s slots and of every relocated word to objectStarts.
    void AddObjectStarts(const Listing& listing);
    // The relocated words' and the RVA words' targets (and, of the words of data, those in
    // code into codePointed); call once, after the sections are read.
    void AddRelocatedTargets();
    void SortObjectStarts();
};

// `file` must outlive the side: section bytes point into it. The PDB `symbols` finds gives
// the model its names.
std::unique_ptr<ImageSide> ReadImageSide(const LoadedFile& file,
                                         const image::SymbolSearch& symbols);

}  // namespace ferlo::aligned
