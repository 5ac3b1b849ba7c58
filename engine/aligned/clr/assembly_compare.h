#pragma once
// Aligned mode for managed images: methods paired by their full name and signature (then by
// the hash of their bodies, for renames), their IL aligned line by line, every difference a
// hunk with its explanation ("constant 5 → 7", "call target A::f → A::g", "string "x" → "y""),
// types, members, attributes, references and resources compared as metadata facts, and the
// fields that record the build (MVID, time stamp, PDB GUID, strong-name signature) marked as
// build noise. Tokens and RVAs that only moved are no difference.

#include "engine/aligned/result/aligned_result.h"
#include "engine/foundation/loaded_file.h"
#include "engine/image/clr/assembly.h"

namespace ferlo::aligned::clr {

struct ManagedSide {
    const image::ImageModel& model;
    const image::clr::Assembly& assembly;
};

// Adds the comparison of the two assemblies to `result`: methods as functions, their hunks,
// metadata facts as table changes, build noise as header changes.
void CompareAssemblies(const ManagedSide& a, const ManagedSide& b, AlignedResult& result);

}  // namespace ferlo::aligned::clr
