#include "engine/folder/pair_compare.h"

#include <cstring>
#include <memory>

#include "engine/aligned/aligned_compare.h"
#include "engine/folder/build_noise.h"
#include "engine/folder/pair_summary.h"
#include "engine/foundation/out_of_memory.h"
#include "engine/same_offset/job.h"
#include "engine/same_offset/run.h"

namespace ferlo::folder {

namespace {

bool SameBytes(const LoadedFile& file1, const LoadedFile& file2) {
    // Comparing the lengths first keeps memcmp inside both buffers. The empty case stops before
    // memcmp, which needs valid pointers even for a length of zero.
    return file1.length == file2.length &&
           (file1.length == 0 ||
            std::memcmp(file1.bytes.get(), file2.bytes.get(), file1.length) == 0);
}

PairOutcome Outcome(PairStatus status, bool differs, std::string summary) {
    return {status, differs, std::move(summary), {}};
}

// A read failure of a non-empty file; an empty one stands for itself.
std::unique_ptr<LoadedFile> Read(const std::filesystem::path& path, std::uint64_t size,
                                 const std::optional<FileIdentity>& identity) {
    if (size == 0) return std::make_unique<LoadedFile>();
    return LoadFile(path, identity);
}

PairComparison CompareListings(std::unique_ptr<LoadedFile> file1, std::unique_ptr<LoadedFile> file2,
                               const PairOptions& options) {
    CompareJob job;
    job.singleSection = 0;
    job.scanMode = options.method == Method::Hard ? 0 : 1;
    job.path1 = file1->path;
    job.path2 = file2->path;
    job.info1 = std::make_unique<PEBaseInfo>(file1.get());
    job.info2 = std::make_unique<PEBaseInfo>(file2.get());
    job.file1 = std::move(file1);
    job.file2 = std::move(file2);
    StatusWord status{CmpRunning};
    CompareThreadProc(job, status);
    const std::int32_t code = status.load(std::memory_order_acquire);
    PairComparison result;
    if (code != CmpOk) {
        const char* message = ResultMessage(job, code);
        result.outcome = Outcome(PairStatus::NotComparable, true,
                                 message ? message : "result code " + std::to_string(code));
        return result;
    }
    const ListingCounts counts = CountListing(job.lines1);
    result.outcome = Outcome(PairStatus::Differs, true, ListingSummary(counts));
    result.outcome.counts = counts;
    if (options.keepDetail) {
        result.detail.lines1 = std::move(job.lines1);
        result.detail.lines2 = std::move(job.lines2);
    }
    return result;
}

// Same (build noise aside) is the noise status: identical bytes never get this far.
PairComparison CompareAligned(const LoadedFile& file1, const LoadedFile& file2,
                              const PairOptions& options) {
    aligned::AlignedResult aligned = aligned::CompareAligned(
        file1, file2, {.context = options.context, .symbols = {options.symbols, options.symbols}},
        nullptr);
    PairComparison result;
    if (aligned.code != aligned::AlignedCode::Ok) {
        result.outcome = Outcome(PairStatus::NotComparable, true, aligned::AlignedMessage(aligned));
        return result;
    }
    if (aligned.Same()) {
        result.outcome = Outcome(PairStatus::BuildNoise, false, "");
        return result;
    }
    const aligned::ResultCounts counts = aligned::CountResult(aligned);
    result.outcome = Outcome(PairStatus::Differs, true, AlignedSummary(counts));
    result.outcome.counts = counts;
    if (options.keepDetail) result.detail.aligned = std::move(aligned);
    return result;
}

}  // namespace

PairOutcome OneSided(bool first) {
    return Outcome(first ? PairStatus::OnlyFirst : PairStatus::OnlySecond, true, "");
}

PairOutcome OutOfMemory() {
    return Outcome(PairStatus::NotComparable, true, kOutOfMemoryMessage);
}

PairComparison ComparePair(const PairInputs& files, const PairOptions& options) {
    std::unique_ptr<LoadedFile> file1 = Read(files.path1, files.size1, files.identity1);
    std::unique_ptr<LoadedFile> file2 = Read(files.path2, files.size2, files.identity2);
    const bool unread1 = files.size1 != 0 && file1->length == 0;
    if (unread1 || (files.size2 != 0 && file2->length == 0)) {
        const std::u8string path = (unread1 ? files.path1 : files.path2).u8string();
        return {Outcome(PairStatus::Unreadable, false,
                        "cannot read " + std::string(path.begin(), path.end())),
                {}};
    }
    const bool same = SameBytes(*file1, *file2);
    if (!IsPEKind(file1->kind) && !IsPEKind(file2->kind))
        return {Outcome(PairStatus::NotPe, !same, same ? "identical" : "differs"), {}};
    if (same) return {Outcome(PairStatus::Identical, false, ""), {}};
    if (OnlyBuildNoiseDiffers(*file1, *file2))
        return {Outcome(PairStatus::BuildNoise, false, ""), {}};
    if (options.method == Method::Aligned) return CompareAligned(*file1, *file2, options);
    return CompareListings(std::move(file1), std::move(file2), options);
}

}  // namespace ferlo::folder
