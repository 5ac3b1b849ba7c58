// ferlo-cli compare --aligned FILE1 FILE2 [--json] [-o OUT] [--context N]
// Exit status 0 same (build noise aside), 1 different, 2 could not compare.

#include <fstream>
#include <iostream>

#include "cli/aligned_report.h"
#include "cli/commands.h"
#include "engine/aligned/aligned_compare.h"
#include "engine/loaded_file.h"

namespace ferlo::cli {

int RunAlignedCompare(const AlignedCompareRequest& request) {
    const std::unique_ptr<LoadedFile> file1 = LoadFile(request.file1);
    const std::unique_ptr<LoadedFile> file2 = LoadFile(request.file2);
    if (file1->length == 0 || file2->length == 0) {
        std::cerr << "Failed to open File.\n";
        return 2;
    }
    aligned::AlignedOptions options;
    options.context = request.context;
    const aligned::AlignedResult result = aligned::CompareAligned(*file1, *file2, options, nullptr);
    if (result.code != aligned::AlignedCode::Ok) {
        std::cerr << aligned::AlignedMessage(result.code) << '\n';
        return 2;
    }
    if (request.json) std::cout << AlignedJson(request.file1, request.file2, result);
    if (!request.out.empty()) {
        std::ofstream out(request.out, std::ios::binary | std::ios::trunc);
        out << AlignedText(request.file1, request.file2, result, "\r\n");
        if (!out.flush()) {
            std::cerr << "ferlo-cli: cannot write " << request.out << '\n';
            return 2;
        }
    } else if (!request.json) {
        std::cout << AlignedText(request.file1, request.file2, result, "\n");
    }
    return result.Same() ? 0 : 1;
}

}  // namespace ferlo::cli
