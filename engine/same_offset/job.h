#pragma once
// The comparison job, its result codes and the status word that hands the result over.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/foundation/loaded_file.h"
#include "engine/foundation/pe_image.h"
#include "engine/foundation/worker_threads.h"
#include "engine/same_offset/result_lines.h"

namespace ferlo {

enum ResultCode : std::int32_t {
    CmpRunning = 16,
    CmpOk = 0,
    CmpDisasmFailed = 1,
    CmpDifferentVA = 2,
    CmpDifferentFileType = 3,
    CmpEmptyFile = 4,
    CmpDifferentSectionSize = 5,
    CmpBadSectionIndex = 6,
    CmpOutOfMemory = 7,        // the result lists outgrew the memory (Hard mode has no cap)
    CmpCancelled = 8,          // the caller asked the run to stop; it shows no message
    CmpMachineNotDecoded = 9,  // an image of a processor these modes do not decode (job.refusal)
    CmpTooManyDifferences = -1,
};

// The message shown for a result code, or nullptr for codes that show nothing (16, 0, others).
const char* ResultMessage(std::int32_t code);

struct CompareJob;
// The message shown for `job`'s result code: ResultMessage's, or the job's refusal that names
// the machine for CmpMachineNotDecoded. Valid while the job lives and is not run again.
const char* ResultMessage(const CompareJob& job, std::int32_t code);

// Written once by the worker (release), read by the window or the CLI (acquire).
using StatusWord = std::atomic<std::int32_t>;

struct CompareJob {
    CompareJob();
    ~CompareJob();
    CompareJob(const CompareJob&) = delete;
    CompareJob& operator=(const CompareJob&) = delete;

    std::int32_t singleSection = 1;
    std::int32_t scanMode = 1;
    std::filesystem::path path2;
    std::filesystem::path path1;
    ResultLines lines1{kArrowLine1};  // ASCII listing lines of File 1
    ResultLines lines2{kArrowLine2};  // same length as lines1
    std::uint32_t diffTotal = 0;
    std::string refusal;  // why Run refused the files with CmpMachineNotDecoded, in words
    std::atomic<std::uint32_t> progressPos{0};    // relaxed: display only
    std::atomic<std::uint32_t> progressRange{0};  // relaxed: display only
    std::atomic<bool> cancel{false};  // relaxed: set by the caller, polled before each region
    std::int32_t section1 = -1;
    std::int32_t section2 = -1;
    // Shared with the result lists, which are listed from the files' bytes.
    std::shared_ptr<LoadedFile> file1;
    std::shared_ptr<LoadedFile> file2;
    std::unique_ptr<PEBaseInfo> info1;
    std::unique_ptr<PEBaseInfo> info2;
    // Threads a comparison may run on; 0: the machine's cores, capped by FERLO_JOBS.
    std::uint32_t threads = 0;
    // Set by Run for the time of a comparison; without one everything runs on one thread.
    ThreadBudget* threadBudget = nullptr;
    // The cancel flag of the comparison this job compares one section pair for, if any.
    const std::atomic<bool>* outerCancel = nullptr;

    bool Cancelled() const {
        return cancel.load(std::memory_order_relaxed) ||
               (outerCancel != nullptr && outerCancel->load(std::memory_order_relaxed));
    }

    void Reset();
    void FreeFiles();
    bool OpenFiles(const std::filesystem::path& file1Path, const std::filesystem::path& file2Path);
};

}  // namespace ferlo
