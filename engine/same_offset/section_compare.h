#pragma once
// The byte walk over one section pair: difference regions, their listings, the running
// total of region bytes and the progress values.

#include <cstdint>
#include <span>

#include "engine/same_offset/job.h"

namespace ferlo {

// A run of this many agreeing bytes ends a difference region; a region's listing starts this
// many bytes before it.
inline constexpr std::uint32_t ResyncLength = 16;
// Normal mode stops a comparison once diffTotal is greater than this.
inline constexpr std::uint32_t NormalModeLimit = 0xC000;

// First offset in [from, to) where the two buffers differ, or `to` (also when from >= to).
std::uint64_t FirstMismatch(const std::uint8_t* a, const std::uint8_t* b, std::uint64_t from,
                            std::uint64_t to);
// First offset in [from, to) where the two buffers agree, or `to` (also when from >= to).
std::uint64_t FirstMatch(const std::uint8_t* a, const std::uint8_t* b, std::uint64_t from,
                         std::uint64_t to);
// End of the difference region that starts at `start`: just past the first run of
// ResyncLength agreeing bytes after it that lies wholly below `count`, else `count`.
std::uint64_t RegionEnd(const std::uint8_t* a, const std::uint8_t* b, std::uint64_t start,
                        std::uint64_t count);

// `bytes1` and `bytes2` run from each section's first byte to the end of its file; the walk
// covers the first `count` bytes of both (never more than either holds). `architecture` 1
// decodes 64-bit code, kA64Architecture A64 code (each region from a whole word on),
// anything else 32-bit code. Returns 0, -1 (Normal-mode limit) or 1.
std::int32_t CompareSectionBytes(CompareJob& job, std::span<const std::uint8_t> bytes1,
                                 std::span<const std::uint8_t> bytes2, std::uint32_t addressBase,
                                 std::uint32_t count, std::int32_t architecture);

}  // namespace ferlo
