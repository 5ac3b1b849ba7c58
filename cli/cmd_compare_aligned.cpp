// ferlo-cli compare --aligned FILE1 FILE2 [--json] [-o OUT] [--context N] [--html OUT]
//           [--symbols DIR...] [--pdb1 FILE] [--pdb2 FILE] [--sort size|name|address]
//           [--functions]
// Exit status 0 same (build noise aside), 1 different, 2 could not compare.

#include <iostream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "cli/aligned_report.h"
#include "cli/commands.h"
#include "cli/input_files.h"
#include "cli/process_text.h"
#include "cli/symbol_options.h"
#include "engine/aligned/aligned_compare.h"
#include "engine/aligned/parallel.h"
#include "engine/foundation/loaded_file.h"
#include "engine/foundation/replaced_file.h"
#include "engine/report/aligned_text.h"
#include "engine/report/function_table.h"
#include "engine/report/html/report_files.h"

namespace ferlo::cli {

int RunAlignedCompare(const AlignedCompareRequest& request) {
#if defined(__GLIBC__)
    // The comparison runs on many threads at once, each allocating and freeing large vectors:
    // with an allocator arena per thread, what each one freed would stay resident beside the
    // others' arenas. A few arenas shared by all keep the peak down and cost no time.
    mallopt(M_ARENA_MAX, 4);
#endif
    std::unique_ptr<LoadedFile> file1, file2;
    aligned::OnBothSides([&] { file1 = LoadFile(PathFromUtf8(request.file1)); },
                         [&] { file2 = LoadFile(PathFromUtf8(request.file2)); });
    if (file1->length == 0 || file2->length == 0) {
        ReportUnopened(request.file1, *file1, request.file2, *file2);
        return 2;
    }
    aligned::AlignedOptions options;
    options.context = request.context;
    options.order = request.order;
    options.symbols = {SymbolSearchFor(request.symbolDirs, request.pdb1),
                       SymbolSearchFor(request.symbolDirs, request.pdb2)};
    const aligned::AlignedResult result = aligned::CompareAligned(*file1, *file2, options, nullptr);
    if (result.code != aligned::AlignedCode::Ok) {
        std::cerr << "ferlo-cli: " << aligned::AlignedMessage(result) << '\n';
        return 2;
    }
    for (const std::string& warning : result.warnings) ReportWarning(warning);
    if (!request.html.empty() && !html::WriteAlignedReport(PathFromUtf8(request.html),
                                                           request.file1, request.file2, result)) {
        ReportFileError(request.html, "cannot write the report");
        return 2;
    }
    if (request.json) std::cout << AlignedJson(request.file1, request.file2, result);
    const auto text = [&](std::ostream& out, std::string_view path1, std::string_view path2,
                          std::string_view lineEnd) {
        if (request.functionsOnly) {
            for (const std::string& row : aligned::FunctionTable(result)) out << row << lineEnd;
            return;
        }
        for (const std::string& piece : aligned::AlignedTextPieces(path1, path2, result, lineEnd))
            out << piece;
    };
    if (!request.out.empty()) {
        const auto write = [&](std::ostream& out) {
            text(out, request.file1, request.file2, "\r\n");
            return out.good();
        };
        if (!ReplaceFileAtomically(PathFromUtf8(request.out), write)) {
            ReportFileError(request.out, "cannot write the export file");
            return 2;
        }
    } else if (!request.json) {
        text(std::cout, ForConsole(request.file1), ForConsole(request.file2), "\n");
    }
    return result.Same() ? 0 : 1;
}

}  // namespace ferlo::cli
