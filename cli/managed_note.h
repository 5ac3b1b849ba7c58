#pragma once
// Normal and Hard mode decode every section as x86, as their output has always been; for a
// managed image they say first, on standard error, that its IL is no x86 code, so that the
// listing on standard output stays what it is and nobody takes it for the program's code.

#include "engine/foundation/loaded_file.h"

namespace ferlo::cli {

// "ferlo-cli: note: File N is a .NET assembly: ..." for each of the two files that has a CLR
// directory.
void NoteManagedFiles(const LoadedFile& file1, const LoadedFile& file2);

}  // namespace ferlo::cli
