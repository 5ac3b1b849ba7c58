#pragma once
// One pair of a folder comparison: read, classified by its bytes, then compared by the
// chosen method.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/aligned/result/aligned_result.h"
#include "engine/folder/pair_status.h"
#include "engine/foundation/file_identity.h"
#include "engine/image/pdb/pdb_search.h"
#include "engine/same_offset/result_lines.h"

namespace ferlo::folder {

enum class Method : std::uint8_t { Normal, Hard, Aligned };

struct PairOptions {
    Method method = Method::Aligned;
    std::uint32_t context = 0;    // Aligned mode: equal lines kept before and after each hunk
    bool keepDetail = false;      // keep the method's result of a differing pair (for its page)
    image::SymbolSearch symbols;  // Aligned mode: where both files' PDBs are looked for
};

// The method's result for a differing pair, kept only when asked for (a report page shows
// it); empty otherwise.
struct PairDetail {
    ResultLines lines1{kArrowLine1};  // Normal / Hard: the result lines, side by side with lines2
    ResultLines lines2{kArrowLine2};
    aligned::AlignedResult aligned;  // Aligned mode
};

struct PairComparison {
    PairOutcome outcome;
    PairDetail detail;
};

struct PairInputs {
    std::filesystem::path path1;
    std::filesystem::path path2;
    std::uint64_t size1 = 0;  // as the walk found them: an empty file is read as no bytes
    std::uint64_t size2 = 0;
    // The files the walk saw: a path that names another file by the time it is read (a
    // link swapped meanwhile) is not read. Nothing: read whatever the path names.
    std::optional<FileIdentity> identity1;
    std::optional<FileIdentity> identity2;
};

// Reads both files (each opened once) and compares them; never fails as a whole (a file
// that cannot be read, or is no longer the one the walk saw, gives PairStatus::Unreadable
// and a summary naming it).
PairComparison ComparePair(const PairInputs& files, const PairOptions& options);

// The outcome of a file that only one folder holds (`first`: the first one).
PairOutcome OneSided(bool first);

// The outcome of a pair whose comparison, or what was made of it, did not fit in the memory:
// not comparable, with the message every mode gives a result larger than the memory.
PairOutcome OutOfMemory();

}  // namespace ferlo::folder
