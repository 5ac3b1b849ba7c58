#pragma once
// The 32-bit RVA words of an x64 image's MSVC C++ tables, which no relocation marks: the
// exception tables (FuncInfo of __CxxFrameHandler3: unwind map actions, try blocks and
// their catch handlers, the IP-to-state map, the throw list) reached from
// the unwind entries' handler data, the unwind entries' handler fields and data words (or
// the entry a chained one continues), and the RTTI of each complete object locator (its type, class
// hierarchy, base classes). Listed as words, they are compared by what they refer to, as relocated
// words are, so that code that only moved changes none of them.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/aligned/listing/code_listing.h"
#include "engine/image/image_model.h"

namespace ferlo::aligned {

// `sections`: the image's listed bytes, by ascending rva; `readOnly`: the read-only data
// sections, scanned for complete object locators. Sorted, each place once; every count and
// table bounded.
std::vector<std::uint32_t> CxxRvaWords(std::span<const SectionBytes> sections,
                                       std::span<const RvaRange> readOnly,
                                       std::span<const image::UnwindEntry> unwind,
                                       std::span<const std::uint32_t> unwindData);

}  // namespace ferlo::aligned
