#pragma once
// One difference region listed in both files and paired, split at fixed offsets into pieces
// that are listed and matched on several threads and joined in order. The pieces do not
// depend on the number of threads, so neither does the result.

#include <cstdint>
#include <span>

#include "engine/foundation/worker_threads.h"
#include "engine/same_offset/job.h"

namespace ferlo {

// Each piece lists the instructions that start in its own 16 KiB of the window.
inline constexpr std::uint32_t kRegionPieceBytes = 16 * 1024;

struct RegionStops {
    std::uint32_t stop1;  // where File 1's listing stopped
    std::uint32_t stop2;
};

// Appends to the job's result lists, as records of lines listed from `bytes1` and `bytes2`
// (held by the job's files, if it has them), what ListRegion for File 1, ListRegion for
// File 2 and PairListings give as text for the window [start, stop); returns the two
// listings' stop offsets. Both files
// are decoded with `architecture` 64 or 0. Lines are matched by their offsets: the address
// column makes lines at different offsets of one listing differ, so a line can only equal
// the other listing's line at its own offset.
RegionStops ListAndPairRegion(CompareJob& job, std::span<const std::uint8_t> bytes1,
                              std::span<const std::uint8_t> bytes2, std::uint32_t start,
                              std::uint32_t stop, std::uint32_t addressBase,
                              std::uint32_t architecture, ThreadBudget* budget,
                              std::uint32_t pieceBytes = kRegionPieceBytes);

}  // namespace ferlo
