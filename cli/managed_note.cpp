/*
 * Checks both inputs for a CLR directory and writes a note to standard error for each that has
 * one, leaving standard output untouched.
 */
#include "cli/managed_note.h"

#include <iostream>

#include "engine/image/clr/clr_image.h"

namespace ferlo::cli {

void NoteManagedFiles(const LoadedFile& file1, const LoadedFile& file2) {
    const LoadedFile* files[] = {&file1, &file2};
    for (int i = 0; i < 2; ++i) {
        if (!image::clr::HasClrDirectory(FileBytes(*files[i]))) continue;
        // The addition binds before <<, so the files are numbered 1 and 2.
        std::cerr << "ferlo-cli: note: File " << i + 1
                  << " is a .NET assembly: its IL and metadata are no x86 code, and this mode "
                     "lists them as x86 all the same; compare --aligned compares its methods\n";
    }
}

}  // namespace ferlo::cli
