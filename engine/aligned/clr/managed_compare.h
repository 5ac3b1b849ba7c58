#pragma once
// The managed path of Aligned mode: two IL-only images compared method by method and by
// their metadata instead of as x86; mixed-mode and ReadyToRun images get their IL compared
// beside the native path's result.

#include <optional>

#include "engine/aligned/result/aligned_result.h"
#include "engine/aligned/result/function_order.h"
#include "engine/foundation/loaded_file.h"

namespace ferlo::aligned::clr {

// Whether both files are managed and neither holds native code besides its IL: the whole
// comparison is CompareIlOnly's.
bool BothIlOnly(const LoadedFile& file1, const LoadedFile& file2);

AlignedResult CompareIlOnly(const LoadedFile& file1, const LoadedFile& file2, FunctionOrder order);

// For mixed-mode and ReadyToRun pairs: the IL's methods and the metadata added to the native
// path's result, which lists the IL and metadata among the code as data tables (bytes), with
// a warning that says so.
void AddManagedParts(const LoadedFile& file1, const LoadedFile& file2, AlignedResult& result);

}  // namespace ferlo::aligned::clr
