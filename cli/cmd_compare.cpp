// ferlo-cli compare FILE1 FILE2 [--all | --section N:M] [--normal | --hard] [-o OUT] [--json]
//           [--html OUT]
//           (two folders: see cmd_compare_folders.cpp; --aligned [--context N] [--sort S]
//           [--functions]: see cmd_compare_aligned.cpp)

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "cli/cmd_compare_folders.h"
#include "cli/commands.h"
#include "cli/input_files.h"
#include "cli/json_text.h"
#include "cli/managed_note.h"
#include "cli/process_text.h"
#include "cli/progress_bar.h"
#include "engine/report/html/report_files.h"
#include "engine/report/report.h"
#include "engine/same_offset/job.h"
#include "engine/same_offset/run.h"

namespace ferlo::cli {

namespace {

// Registers the compare command's options and runs the comparison they ask for. The option parser
// fills one CompareCommand, and the callback at the end reads it: two folders go to
// RunFolderCompare, anything else to RunAlignedCompare with --aligned or to RunCompare without it.
// RunCompare opens both files into a CompareJob, lets RunWithProgress run it on a worker thread,
// and only after that thread has ended turns the job's line lists into the HTML report, the JSON
// document, the export file or the console listing. Each path ends in an exit status: 0 for no
// difference, 1 for differences, 2 for trouble.
constexpr const char* kNoDifference = "No difference found.";

struct CompareCommand {
    std::string file1;
    std::string file2;
    std::string sectionPair;  // "N:M", empty for all sections
    bool all = false;         // the default; only excludes --section
    bool hard = false;
    // RunCompare never reads this, since anything but hard is already normal there. It matters for
    // two folders, where it replaces the Aligned default.
    bool normal = false;
    std::string out;
    bool json = false;
    bool aligned = false;
    std::uint32_t context = 0;
    std::string html;
    std::vector<std::string> symbolDirs;
    std::string pdb1;
    std::string pdb2;
    std::string sort;              // Aligned mode, two files: "size", "name" or "address"
    bool functions = false;        // Aligned mode, two files: the function table only
    FolderCompareRequest folders;  // the options only folders take
};

// Both indexes count from 0 and are never negative, because ParseIndex accepts digits only.
struct SectionPair {
    std::int32_t index1;
    std::int32_t index2;
};

// Takes plain decimal digits only: a sign, a space or an empty text gives nullopt. Leading zeros
// are allowed as long as the text stays within 10 characters.
std::optional<std::int32_t> ParseIndex(const std::string& text) {
    // Ten digits reach at most 9999999999, which fits the 64-bit value, so the loop cannot
    // overflow and the range test can wait until after it. "2147483647" passes that test and
    // "2147483648" does not.
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Splits at the first colon and leaves the rest to ParseIndex: "2:3" gives 2 and 3, while "1:2:3"
// fails because "2:3" is left as the second index and its colon is no digit. A missing side, as in
// ":3", fails as an empty text.
std::optional<SectionPair> ParseSectionPair(const std::string& text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const auto index1 = ParseIndex(text.substr(0, colon));
    const auto index2 = ParseIndex(text.substr(colon + 1));
    if (!index1 || !index2) return std::nullopt;
    return SectionPair{*index1, *index2};
}

// Runs the comparison on a worker thread, as the window does, and polls its status word.
std::int32_t RunWithProgress(CompareJob& job) {
    using namespace std::chrono_literals;
    // Set to CmpRunning before the thread exists, so the polling loop cannot mistake a worker that
    // has not begun for one that has finished.
    StatusWord status{CmpRunning};
    std::thread worker;
    try {
        worker = std::thread([&job, &status] { CompareThreadProc(job, status); });
    } catch (const std::system_error&) {
        // The constructor threw, so no worker is using the job, and running it here cannot compare
        // it twice.
        CompareThreadProc(job, status);  // no thread to be had: without a progress bar
        return status.load(std::memory_order_acquire);
    }
    const bool terminal = StderrIsTerminal();
    const auto started = std::chrono::steady_clock::now();
    std::optional<ProgressBar> bar;
    // While the worker runs, this loop touches only the status and the two atomic progress
    // counters. The job's results are left alone until the thread has been joined.
    while (status.load(std::memory_order_acquire) == CmpRunning) {
        std::this_thread::sleep_for(20ms);
        // The bar appears only after half a second, so a quick comparison never flashes one, and
        // it is not drawn when stderr goes to a file or a pipe.
        if (terminal && std::chrono::steady_clock::now() - started > 500ms) {
            if (!bar) bar.emplace();
            const std::uint32_t range = job.progressRange.load(std::memory_order_relaxed);
            const std::uint32_t pos = job.progressPos.load(std::memory_order_relaxed);
            // A range of 0 means there is no total to divide by yet; it is drawn as an empty bar,
            // since 0.0 / 0.0 would be NaN.
            bar->Draw(range == 0 ? 0.0 : double(pos) / double(range));
        }
    }
    // The worker holds references to job and to the local status, so it must have ended before
    // this function returns. Destroying a thread that was not joined would also terminate the
    // program.
    worker.join();
    return status.load(std::memory_order_acquire);
}

// {"file1": …, "file2": …, "code": n or null, "message": text or null, "pairs": [[l, r], …]},
// written out a piece at a time so that a large result is never held twice.
void WriteJsonDocument(std::ostream& stream, const CompareCommand& command,
                       std::optional<std::int32_t> code, const char* message,
                       const CompareJob* job) {
    // Text is handed to the stream once 1048576 bytes have gathered. The test comes after a whole
    // pair, so a piece may exceed this by up to that pair's length.
    constexpr std::size_t kPieceBytes = 1 << 20;
    std::string out = "{\"file1\": ";
    AppendJsonString(out, command.file1);
    out += ", \"file2\": ";
    AppendJsonString(out, command.file2);
    out += ", \"code\": ";
    out += code ? std::to_string(*code) : "null";
    out += ", \"message\": ";
    if (message != nullptr) {
        AppendJsonString(out, message);
    } else {
        out += "null";
    }
    out += ", \"pairs\": [";
    // Without a job the array stays empty, so a failed comparison still yields a complete document
    // with the same members.
    if (job != nullptr) {
        // One scratch buffer serves both columns, which is why each line is appended to out before
        // the next Line call.
        std::string buffer;
        // The left list sets the count and the right one is read at the same index, so lines2 must
        // hold at least as many lines as lines1.
        for (std::size_t k = 0; k < job->lines1.size(); ++k) {
            out += k == 0 ? "\n  [" : ",\n  [";
            AppendJsonString(out, job->lines1.Line(k, buffer));
            out += ", ";
            AppendJsonString(out, job->lines2.Line(k, buffer));
            out += "]";
            if (out.size() >= kPieceBytes) {
                stream << out;
                out.clear();
            }
        }
        if (!job->lines1.empty()) out += "\n";
    }
    out += "]}\n";
    stream << out;
}

// Returns the exit status. The order of outputs matters: the HTML report comes first, so that a
// report that cannot be written ends the run before anything reaches stdout.
int RunCompare(const CompareCommand& command) {
    CompareJob job;  // fresh, so already in its reset state
    if (!command.sectionPair.empty()) {
        const std::optional<SectionPair> pair = ParseSectionPair(command.sectionPair);
        job.section1 = pair->index1;  // the option's check has accepted it
        job.section2 = pair->index2;
    }
    // section1 and section2 are filled in only when this is 1; with 0 they keep the values a fresh
    // job has.
    job.singleSection = command.sectionPair.empty() ? 0 : 1;
    job.scanMode = command.hard ? 0 : 1;
    if (!job.OpenFiles(PathFromUtf8(command.file1), PathFromUtf8(command.file2))) {
        // Even when a file cannot be opened, --json prints a document: its code is null, because
        // no comparison ran to give one.
        if (command.json) WriteJsonDocument(std::cout, command, std::nullopt, kOpenFailed, nullptr);
        ReportUnopened(command.file1, *job.file1, command.file2, *job.file2);
        return 2;
    }
    NoteManagedFiles(*job.file1, *job.file2);

    const std::int32_t code = RunWithProgress(job);
    const bool differences = code == CmpOk && !job.lines1.empty() && !job.lines2.empty();
    // The report depends on the comparison having succeeded, not on differences, so a run that
    // finds none still writes it.
    if (code == CmpOk && !command.html.empty() &&
        !html::WriteListingReport(PathFromUtf8(command.html), command.file1, command.file2,
                                  command.hard, job.lines1, job.lines2)) {
        ReportFileError(command.html, "cannot write the report");
        return 2;
    }
    // Null stands for "there are differences" here and becomes null in the JSON. ResultMessage may
    // give null as well, which is why the failure branch below tests for it before printing.
    const char* message =
        code == CmpOk ? (differences ? nullptr : kNoDifference) : ResultMessage(job, code);
    // After a failed comparison the job is withheld, so whatever lines it had gathered by then are
    // not presented as a result.
    if (command.json)
        WriteJsonDocument(std::cout, command, code, message, code == CmpOk ? &job : nullptr);
    if (code != CmpOk) {
        if (message != nullptr) {
            std::cerr << message << '\n';
        } else {
            std::cerr << "ferlo-cli: the comparison ended with result code " << code << '\n';
        }
        return 2;
    }
    // This returns before the export step, so without differences no -o file is written, and with
    // --json the message appears only inside the document.
    if (!differences) {
        if (!command.json) std::cout << message << '\n';
        return 0;
    }
    // -o and --json can be combined: the file is written here and the document has already gone to
    // stdout. The listing goes to the console only when neither is given.
    if (!command.out.empty()) {
        if (!WriteExportFile(PathFromUtf8(command.out), command.file1, command.file2, job.lines1,
                             job.lines2)) {
            ReportFileError(command.out, "cannot write the export file");
            return 2;
        }
    } else if (!command.json) {
        // Only the console copy passes the paths through ForConsole and ends lines with a bare LF;
        // the export file gets the paths as they were given.
        WriteExport(std::cout, ForConsole(command.file1), ForConsole(command.file2), job.lines1,
                    job.lines2, "\n");
    }
    return 1;
}

}  // namespace

// Only registers the command; nothing runs until the parser invokes the callback. The callback
// stores its result through the exitStatus reference, so the caller's variable must outlive the
// parsing.
void AddCompareCommand(CLI::App& app, int& exitStatus) {
    // The options are bound to this object's fields and parsed after this function has returned.
    // The callback's copy of the shared pointer keeps the object alive until then.
    auto command = std::make_shared<CompareCommand>();
    CLI::App* sub = app.add_subcommand(
        "compare",
        "Compare two PE files section by section, or every file of two folders with its namesake; "
        "exit status 0 no difference, 1 differences, "
        "2 trouble");
    sub->add_option("FILE1", command->file1, "File 1 (or folder 1)")->required();
    sub->add_option("FILE2", command->file2, "File 2 (or folder 2)")->required();
    CLI::Option* all =
        sub->add_flag("--all", command->all, "Compare all section pairs (the default)");
    sub->add_option("--section", command->sectionPair,
                    "Compare File 1's section N with File 2's section M (0-based)")
        ->type_name("N:M")
        ->check(CLI::Validator(
            [](const std::string& text) {
                // An empty string tells CLI11 that the value is accepted; any other text becomes
                // the error shown to the user.
                return ParseSectionPair(text)
                           ? std::string()
                           : "expected N:M, two section indexes counted from 0, e.g. 2:3";
            },
            ""))
        ->excludes(all);
    CLI::Option* hard =
        sub->add_flag("--hard", command->hard, "Hard mode: no cap on differences, unequal sizes");
    CLI::Option* normal =
        sub->add_flag(
               "--normal", command->normal,
               "Normal mode: the default for two files; for two folders it replaces Aligned mode")
            ->excludes(hard);
    sub->add_option("-o", command->out, "Write the export file (CR LF) here instead of stdout")
        ->type_name("OUT");
    sub->add_flag("--json", command->json, "Print one JSON document instead of the text");
    sub->add_option("--html", command->html,
                    "Write a self-contained HTML report: one file for two files, a folder "
                    "(index.html and a page per differing pair) for two folders")
        ->type_name("OUT");
    FolderCompareRequest& folders = command->folders;
    sub->add_option("-j", folders.jobs, "Two folders: pairs compared at once (default: the cores)")
        ->type_name("N")
        ->check(CLI::PositiveNumber);
    // expected(1) makes each --include take a single GLOB, so it cannot swallow the file names
    // after it, and TakeAll gathers the values of repeated options. --exclude and --symbols are
    // set up the same way.
    sub->add_option("--include", folders.include,
                    "Two folders: compare only files matching GLOB (repeatable)")
        ->type_name("GLOB")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    sub->add_option("--exclude", folders.exclude,
                    "Two folders: leave out files and folders matching GLOB (repeatable)")
        ->type_name("GLOB")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    sub->add_flag("--aligned", command->aligned,
                  "Aligned mode: functions and data matched wherever they moved; only real "
                  "changes are shown (the default for two folders)")
        ->excludes(hard)
        ->excludes(normal)
        ->excludes("--section");
    sub->add_option("--context", command->context,
                    "Aligned mode: equal lines shown before and after each hunk")
        ->type_name("N");
    sub->add_option("--symbols", command->symbolDirs,
                    "Aligned mode: look for the files' PDBs in DIR too, as a folder or a symbol "
                    "store (repeatable; _NT_SYMBOL_PATH's local folders are looked in as well)")
        ->type_name("DIR")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    sub->add_option("--pdb1", command->pdb1,
                    "Aligned mode: File 1's PDB, used whether it matches File 1 or not")
        ->type_name("FILE");
    sub->add_option("--pdb2", command->pdb2,
                    "Aligned mode: File 2's PDB, used whether it matches File 2 or not")
        ->type_name("FILE");
    CLI::Option* sort =
        sub->add_option("--sort", command->sort,
                        "Aligned mode, two files: functions and their hunks most changed first "
                        "(size, the default), by name or by address")
            ->type_name("size|name|address")
            ->check(CLI::Validator(
                [](const std::string& text) {
                    return aligned::FunctionOrderNamed(text) ? std::string()
                                                             : "expected size, name or address";
                },
                ""));
    CLI::Option* functions =
        sub->add_flag("--functions", command->functions,
                      "Aligned mode, two files: print the table of functions only")
            ->excludes("--json");
    // CLI11 looks the name up at the moment of the call, so --aligned has to be registered before
    // these two lines.
    sort->needs("--aligned");
    functions->needs("--aligned");
    sub->callback([command, &exitStatus] {
        std::error_code error;
        // The error_code overload returns false instead of throwing, so a missing path counts as
        // no folder and is left to the two-file comparison to report. A folder paired with a file
        // takes that route too.
        if (!std::filesystem::is_directory(PathFromUtf8(command->file1), error) ||
            !std::filesystem::is_directory(PathFromUtf8(command->file2), error)) {
            // The request is filled by position, so these values must stay in the order of
            // AlignedCompareRequest's fields. value_or supplies the Change order when the name
            // gives none.
            exitStatus = command->aligned
                             ? RunAlignedCompare({command->file1, command->file2, command->json,
                                                  command->out, command->context, command->html,
                                                  command->symbolDirs, command->pdb1, command->pdb2,
                                                  aligned::FunctionOrderNamed(command->sort)
                                                      .value_or(aligned::FunctionOrder::Change),
                                                  command->functions})
                             : RunCompare(*command);
            return;
        }
        // These options have no meaning for a whole folder, so they are refused with status 2
        // rather than ignored.
        if (!command->sort.empty() || command->functions || !command->pdb1.empty() ||
            !command->pdb2.empty()) {
            std::cerr << "ferlo-cli: --sort, --functions, --pdb1 and --pdb2 compare two files; "
                         "for folders give --symbols DIR\n";
            exitStatus = 2;
            return;
        }
        // The parser has already put the folder-only options (-j, --include, --exclude) into this
        // part; the lines below add the ones shared with the two-file modes.
        FolderCompareRequest request = command->folders;
        request.dir1 = command->file1;
        request.dir2 = command->file2;
        // Without a mode option folders are compared in Aligned mode, whereas two files default to
        // normal mode. That is why --aligned needs no test here.
        request.method = command->hard     ? folder::Method::Hard
                         : command->normal ? folder::Method::Normal
                                           : folder::Method::Aligned;
        request.context = command->context;
        request.json = command->json;
        request.html = command->html;
        request.symbolDirs = command->symbolDirs;
        exitStatus = RunFolderCompare(request);
    });
}

}  // namespace ferlo::cli
