// ferlo-cli compare DIR1 DIR2 [--normal | --hard] [--context N] [--json] [--html OUT] [-j N]
//           [--include GLOB]... [--exclude GLOB]... [--symbols DIR]...
// Pairs are compared on -j threads; each pair's result is reduced to its row (and its page
// written) before the thread takes the next, so memory grows with the threads, not with the
// folder. Rows are printed in path order as soon as every earlier one is done.

#include "cli/cmd_compare_folders.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include "cli/json_text.h"
#include "cli/process_text.h"
#include "cli/progress_bar.h"
#include "cli/symbol_options.h"
#include "engine/folder/folder_pairing.h"
#include "engine/folder/folder_scan.h"
#include "engine/foundation/printable_name.h"
#include "engine/foundation/replaced_file.h"
#include "engine/report/html/index_page.h"
#include "engine/report/html/report_files.h"
#include "engine/report/report.h"

namespace ferlo::cli {

namespace {

namespace fs = std::filesystem;
using folder::PairStatus;

// Compares two folders file by file on several threads and reports the pairs in path order.
// RunFolderCompare scans both folders and gives the scans to a FolderRun, which pairs the files
// and starts workers; each worker claims the next index, fills that pair's row, writes its HTML
// page if wanted, and then sets the pair's done flag. The calling thread polls those flags in
// order, prints finished rows as text or JSON and adds them to the totals. Once the workers are
// joined it closes the output and writes the index page, which links to the pair pages.
constexpr std::size_t kStatusWidth = 26;
constexpr std::size_t kPageNameLength = 80;

// In C++20 u8string() yields char8_t elements, which do not convert to std::string by themselves,
// so the bytes are copied one by one.
std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// href stays empty when no report was asked for, when the pair does not differ, and when its page
// could not be written.
struct PairRow {
    folder::PairOutcome outcome;
    std::string href;  // the pair's page under the report folder, when it has one
};

// "pairs/12-bin_app.dll.html": numbered in path order, so names never collide, and made of
// characters that need no escaping anywhere.
std::string PageName(std::size_t index, const std::string& relative) {
    std::string name = "pairs/" + std::to_string(index + 1) + "-";
    // The cut is at 80 bytes, not characters. It may split a UTF-8 sequence, which does no harm
    // because each byte outside the plain set becomes its own underscore: "é.dll" turns into
    // "__.dll".
    for (const char c : relative.substr(0, kPageNameLength)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        name.push_back(plain ? c : '_');
    }
    return name + ".html";
}

// Owns the pairs, their rows and the worker threads. It keeps references to the request and both
// scans, so those must outlive it. Call Start once, read a row only after Done says so, and call
// Join before the object goes away, since destroying a running std::thread terminates the program.
class FolderRun {
  public:
    // rows_ and done_ take their size from pairs_, which must therefore stay declared before them.
    // None of the three is resized later, so workers can fill different elements without a lock.
    FolderRun(const FolderCompareRequest& request, const folder::FolderScan& scan1,
              const folder::FolderScan& scan2)
        : request_(request),
          scan1_(scan1),
          scan2_(scan2),
          symbols_(SymbolSearchFor(request.symbolDirs, "")),
          pairs_(folder::PairByPath(scan1, scan2)),
          rows_(pairs_.size()),
          done_(pairs_.size()) {}

    std::size_t Size() const { return pairs_.size(); }
    const folder::FilePair& Pair(std::size_t index) const { return pairs_[index]; }
    // The acquire load pairs with the worker's release store: once this returns true, everything
    // the worker wrote to that row is visible to the caller.
    bool Done(std::size_t index) const { return done_[index].load(std::memory_order_acquire); }
    const PairRow& Row(std::size_t index) const { return rows_[index]; }
    // Meant for the progress display only. It counts finished pairs wherever they stand in the
    // order, so it can run ahead of the rows printed.
    std::size_t Finished() const { return finished_.load(std::memory_order_relaxed); }
    bool PageFailed() const { return pageFailed_.load(std::memory_order_relaxed); }

    void Start(std::uint32_t jobs) {
        // No more threads than pairs, and at least one: 8 jobs for 3 pairs start 3 threads, and an
        // empty list starts one that finds nothing to do and ends.
        const std::size_t count = std::max<std::size_t>(1, std::min<std::size_t>(jobs, Size()));
        try {
            for (std::size_t k = 0; k < count; ++k) workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // Fewer threads than asked for; with none at all, every pair on this one, now.
            if (workers_.empty()) Work();
        }
    }
    void Join() {
        for (std::thread& worker : workers_) worker.join();
    }

  private:
    // Runs on every worker, or on the calling thread when no thread could be started.
    void Work() {
        // fetch_add hands each index to exactly one worker. Every worker also takes one index past
        // the end before it stops, so next_ ends above Size() and the test has to be "less than".
        for (std::size_t index; (index = next_.fetch_add(1)) < Size();) {
            try {
                rows_[index] = Compare(index);
            } catch (const std::bad_alloc&) {
                // One pair too large for the memory left: its row says so, the others go on.
                rows_[index] = {folder::OutOfMemory(), {}};
            }
            // Set after the row is complete, in the out-of-memory case too. The printer waits for
            // the flags in order, so a pair left without one would hold up every row after it.
            done_[index].store(true, std::memory_order_release);
            finished_.fetch_add(1, std::memory_order_relaxed);
        }
    }

    // Runs on several threads at once, so it only reads the shared members, apart from the atomic
    // pageFailed_.
    PairRow Compare(std::size_t index) const {
        const folder::FilePair& pair = pairs_[index];
        // A file found in one folder only has nothing to be compared with: it gets its status at
        // once and never a page.
        if (!pair.first || !pair.second) return {folder::OneSided(pair.first.has_value()), {}};
        const folder::FolderFile& file1 = scan1_.files[*pair.first];
        const folder::FolderFile& file2 = scan2_.files[*pair.second];
        const bool pages = !request_.html.empty();
        folder::PairComparison result = folder::ComparePair(
            {file1.path, file2.path, file1.size, file2.size, file1.identity, file2.identity},
            {request_.method, request_.context, pages, symbols_});
        // The outcome moves into the row while the bulky detail stays behind in result, to be
        // freed when this function returns.
        PairRow row{std::move(result.outcome), {}};
        if (pages && row.outcome.status == PairStatus::Differs) {
            std::string href = PageName(index, pair.relative);
            // The same relative name serves as the file's place below the report folder and as the
            // link in the index.
            if (WritePage(PathFromUtf8(request_.html) / href, Utf8(file1.path), Utf8(file2.path),
                          result.detail)) {
                row.href = std::move(href);
            } else {
                // One page that cannot be written does not stop the others. The row is left
                // without a link, and the flag turns the final exit status into 2.
                pageFailed_.store(true, std::memory_order_relaxed);
            }
        }
        return row;
    }

    // The method decides which part of the detail is read: aligned for Aligned mode, lines1 and
    // lines2 otherwise. It must be the method the pair was compared with.
    bool WritePage(const fs::path& out, const std::string& path1, const std::string& path2,
                   const folder::PairDetail& detail) const {
        // Pages lie in "pairs/", one level below the index, so the way back goes up one folder.
        constexpr std::string_view kBack = "../index.html";
        if (request_.method == folder::Method::Aligned)
            return html::WriteAlignedReport(out, path1, path2, detail.aligned, kBack);
        return html::WriteListingReport(out, path1, path2, request_.method == folder::Method::Hard,
                                        detail.lines1, detail.lines2, kBack);
    }

    const FolderCompareRequest& request_;
    const folder::FolderScan& scan1_;
    const folder::FolderScan& scan2_;
    const image::SymbolSearch symbols_;
    std::vector<folder::FilePair> pairs_;
    std::vector<PairRow> rows_;            // each written by one worker before its flag
    std::vector<std::atomic<bool>> done_;  // release by the worker, acquire by the printer
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> finished_{0};
    // Mutable because Compare is const and still has to record a failed page.
    mutable std::atomic<bool> pageFailed_{false};
    std::vector<std::thread> workers_;
};

// The status is padded to kStatusWidth so that the paths line up in a column; the summary, if
// there is one, follows after two spaces.
std::string TextRow(const std::string& relative, const folder::PairOutcome& outcome) {
    std::string line = PadToWidth(folder::PairStatusText(outcome.status), kStatusWidth);
    line += PrintableText(relative);
    if (!outcome.summary.empty()) line += "  " + outcome.summary;
    return line + "\n";
}

// A differing pair's counts as an object, by its method:
//   {"regions": n, "lines": n}
//   {"functions": {"changed": n, "added": n, "removed": n, "moved": n},
//    "sections": {"differ": n, "added": n, "removed": n}, "bytes": n, "headers": n}
// any other status' text (a message, "identical" / "differs" for files that are no PE), or
// null when the status says it all.
void AppendCount(std::string& out, const char* key, std::uint64_t value) {
    // The key is written without escaping, so it must be plain text with no quotes or backslashes.
    // The key "lines" with the value 7 gives "lines": 7.
    out += '"';
    out += key;
    out += "\": " + std::to_string(value);
}

// Used when the outcome holds no counts. The two overloads below ignore the text, because their
// numbers replace it.
void AppendCounts(std::string& out, std::monostate, const std::string& text) {
    if (text.empty()) {
        out += "null";
    } else {
        AppendJsonString(out, text);
    }
}

void AppendCounts(std::string& out, const folder::ListingCounts& counts, const std::string&) {
    out += '{';
    AppendCount(out, "regions", counts.regions);
    out += ", ";
    AppendCount(out, "lines", counts.lines);
    out += '}';
}

void AppendCounts(std::string& out, const aligned::ResultCounts& counts, const std::string&) {
    using aligned::FunctionStatus;
    using aligned::SectionStatus;
    out += "{\"functions\": {";
    for (const FunctionStatus status : {FunctionStatus::Changed, FunctionStatus::Added,
                                        FunctionStatus::Removed, FunctionStatus::Moved}) {
        // Changed comes first in the list and so gets no comma before it; putting another status
        // first means changing this test as well.
        if (status != FunctionStatus::Changed) out += ", ";
        AppendCount(out, aligned::FunctionStatusName(status), counts.Functions(status));
    }
    out += "}, \"sections\": {";
    AppendCount(out, "differ", counts.Sections(SectionStatus::Differs));
    out += ", ";
    AppendCount(out, "added", counts.Sections(SectionStatus::Added));
    out += ", ";
    AppendCount(out, "removed", counts.Sections(SectionStatus::Removed));
    out += "}, ";
    AppendCount(out, "bytes", counts.bytesChanged);
    out += ", ";
    AppendCount(out, "headers", counts.headers);
    out += '}';
}

void AppendSummaryJson(std::string& out, const folder::PairOutcome& outcome) {
    // The visit picks the AppendCounts overload for whichever type of counts the outcome holds. A
    // further type there needs its own overload, or this will not compile.
    std::visit([&](const auto& counts) { AppendCounts(out, counts, outcome.summary); },
               outcome.counts);
}

// The comma belongs to the start of a row, so a row can be printed before it is known whether
// another follows. Only the first row goes without.
std::string JsonRow(const std::string& relative, const folder::PairOutcome& outcome, bool first) {
    std::string out = first ? "\n  {\"path\": " : ",\n  {\"path\": ";
    AppendJsonString(out, relative);
    out += ", \"status\": \"";
    out += folder::PairStatusKey(outcome.status);
    out += "\", \"summary\": ";
    AppendSummaryJson(out, outcome);
    return out + "}";
}

// "12 pairs: 3 identical, 1 same but for build noise, ..." with every status.
std::string TotalsText(const folder::FolderTotals& totals) {
    std::string line = std::to_string(totals.Pairs()) + " pairs:";
    // The loop turns numbers into statuses, so PairStatus must run from 0 to kPairStatusCount - 1
    // without gaps and match the positions in byStatus.
    for (std::size_t k = 0; k < folder::kPairStatusCount; ++k) {
        line += k == 0 ? " " : ", ";
        line += std::to_string(totals.byStatus[k]) + " ";
        line += folder::PairStatusText(static_cast<PairStatus>(k));
    }
    return line;
}

// Skipped entries were never paired, so they stand beside the number of pairs and are not part of
// it.
std::string TotalsJson(const folder::FolderTotals& totals, std::size_t skipped) {
    std::string out = "{\"pairs\": " + std::to_string(totals.Pairs());
    for (std::size_t k = 0; k < folder::kPairStatusCount; ++k) {
        out += ", \"";
        out += folder::PairStatusKey(static_cast<PairStatus>(k));
        out += "\": " + std::to_string(totals.byStatus[k]);
    }
    return out + ", \"skipped\": " + std::to_string(skipped) + "}";
}

// entry points into a scan's own list, so the scan must stay alive and unchanged while this is in
// use.
struct Skipped {
    int folder;  // 1 or 2
    const folder::SkippedEntry* entry;
};

std::vector<Skipped> AllSkipped(const folder::FolderScan& scan1, const folder::FolderScan& scan2) {
    std::vector<Skipped> all;
    for (const folder::SkippedEntry& entry : scan1.skipped) all.push_back({1, &entry});
    for (const folder::SkippedEntry& entry : scan2.skipped) all.push_back({2, &entry});
    return all;
}

std::string SkippedJson(const std::vector<Skipped>& skipped) {
    std::string out = "[";
    for (std::size_t k = 0; k < skipped.size(); ++k) {
        out += k == 0 ? "\n  {\"folder\": " : ",\n  {\"folder\": ";
        out += std::to_string(skipped[k].folder) + ", \"path\": ";
        AppendJsonString(out, skipped[k].entry->relative);
        out += ", \"reason\": ";
        AppendJsonString(out, folder::SkipReasonText(skipped[k].entry->reason));
        out += "}";
    }
    // An empty list closes on the same line as "[]"; otherwise the bracket goes on a line of its
    // own.
    return out + (skipped.empty() ? "]" : "\n ]");
}

const char* MethodName(folder::Method method) {
    // Indexed by the enum's value, so the names must keep the order of folder::Method. The array
    // is local, but the returned pointers are to string literals, which live as long as the
    // program.
    constexpr const char* kNames[] = {"Normal", "Hard", "Aligned"};
    return kNames[static_cast<std::size_t>(method)];
}

// Reads every row without looking at its done flag, so it may run only after FolderRun::Join.
bool WriteIndex(const FolderCompareRequest& request, const FolderRun& run,
                const folder::FolderTotals& totals) {
    std::vector<html::IndexRow> rows;
    rows.reserve(run.Size());
    for (std::size_t k = 0; k < run.Size(); ++k) {
        const PairRow& row = run.Row(k);
        rows.push_back({run.Pair(k).relative, folder::PairStatusText(row.outcome.status),
                        folder::PairStatusKey(row.outcome.status), row.outcome.summary, row.href});
    }
    return ReplaceFileAtomically(PathFromUtf8(request.html) / "index.html", [&](std::ostream& out) {
        return html::WriteIndexPage(
            out, {request.dir1, request.dir2, MethodName(request.method), {TotalsText(totals)}},
            rows);
    });
}

}  // namespace

// Returns 2 before printing any result if a folder cannot be read or the report folder cannot be
// created; otherwise the status comes from the totals, unless writing the report fails at the end.
int RunFolderCompare(const FolderCompareRequest& request) {
    const folder::ScanFilters filters{request.include, request.exclude};
    const folder::FolderScan scan1 = folder::ScanFolder(PathFromUtf8(request.dir1), filters);
    const folder::FolderScan scan2 = folder::ScanFolder(PathFromUtf8(request.dir2), filters);
    // The pairs hold pointers so that the scans and their file lists are not copied just to be
    // checked.
    for (const auto& [scan, dir] : {std::pair{&scan1, &request.dir1}, {&scan2, &request.dir2}}) {
        if (!scan->readable) {
            ReportFileError(*dir, "cannot read the folder");
            return 2;
        }
    }
    if (!request.html.empty()) {
        std::error_code error;
        // Done before the workers start, because they write their pages into this folder. A folder
        // that already exists is not an error.
        fs::create_directories(PathFromUtf8(request.html) / "pairs", error);
        if (error) {
            ReportFileError(request.html, "cannot create the report folder");
            return 2;
        }
    }
    const std::vector<Skipped> skipped = AllSkipped(scan1, scan2);
    for (const Skipped& entry : skipped) {
        ReportFileError(
            (entry.folder == 1 ? request.dir1 : request.dir2) + "/" + entry.entry->relative,
            std::string(folder::SkipReasonText(entry.entry->reason)) + ", skipped");
    }

    FolderRun run(request, scan1, scan2);
    // hardware_concurrency() may return 0 when the number of cores is unknown; the run then uses
    // one thread.
    const std::uint32_t jobs =
        request.jobs != 0 ? request.jobs : std::max(1u, std::thread::hardware_concurrency());
    run.Start(jobs);

    using namespace std::chrono_literals;
    const bool terminal = StderrIsTerminal();
    ProgressBar bar;
    folder::FolderTotals totals;
    if (request.json) {
        // The document is written in parts: its head here, the rows as they finish, the rest after
        // the join. There is no return in between, so a document once begun also gets its end.
        std::cout << "{\"dir1\": ";
        std::string paths;
        AppendJsonString(paths, request.dir1);
        paths += ", \"dir2\": ";
        AppendJsonString(paths, request.dir2);
        std::cout << paths << ", \"method\": \"" << MethodName(request.method)
                  << "\",\n \"pairs\": [";
    }
    for (std::size_t printed = 0; printed < run.Size();) {
        std::string text;
        // Takes the unbroken run of finished pairs from the current position. If pairs 0, 1 and 3
        // are done, it prints 0 and 1 and stops; 3 waits until 2 is done.
        for (; printed < run.Size() && run.Done(printed); ++printed) {
            const folder::PairOutcome& outcome = run.Row(printed).outcome;
            totals.Add(outcome);
            const std::string& relative = run.Pair(printed).relative;
            text += request.json ? JsonRow(relative, outcome, printed == 0)
                                 : ForConsole(TextRow(relative, outcome));
            if (outcome.status == PairStatus::Unreadable)
                std::cerr << "ferlo-cli: " << ForConsole(outcome.summary) << '\n';
        }
        if (!text.empty()) {
            // The bar is removed first so that the rows do not end up on its line; the flush then
            // lets a reader at the end of a pipe see them at once.
            bar.Clear();
            std::cout << text << std::flush;
        }
        // Leaves without another wait or another bar once the last row is out.
        if (printed == run.Size()) break;
        std::this_thread::sleep_for(20ms);
        if (terminal) {
            const std::size_t finished = run.Finished();
            // Size() cannot be 0 here, since with no pairs the loop is never entered.
            bar.Draw(double(finished) / double(run.Size()),
                     std::to_string(finished) + "/" + std::to_string(run.Size()) + " pairs");
        }
    }
    // All rows are done by now, but a worker may still be on its way out of its loop, and the
    // threads must be joined before run is destroyed.
    run.Join();
    bar.Clear();

    if (request.json) {
        // With no pairs the array closes right after its opening bracket; otherwise the bracket
        // goes on a new line below the last row.
        std::cout << (run.Size() == 0 ? "],\n" : "\n ],\n")
                  << " \"skipped\": " << SkippedJson(skipped)
                  << ",\n \"totals\": " << TotalsJson(totals, skipped.size()) << "}\n";
    } else {
        std::cout << '\n' << TotalsText(totals) << '\n';
    }
    // A failed page already settles the status, so the index is then not written at all. The rows
    // and totals have been printed by this point and remain valid although the status is 2.
    if (!request.html.empty() && (run.PageFailed() || !WriteIndex(request, run, totals))) {
        ReportFileError(request.html, "cannot write the report");
        return 2;
    }
    return totals.ExitStatus();
}

}  // namespace ferlo::cli
