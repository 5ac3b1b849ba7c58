/*
 * Holds the state of one comparison and the texts for its result codes. OpenFiles fills in the
 * paths, files and header infos, Reset returns the job to its starting values, and FreeFiles drops
 * only the files and infos, leaving the result lists alone.
 */
#include "engine/same_offset/job.h"

#include <array>
#include <utility>

#include "engine/foundation/out_of_memory.h"

namespace ferlo {

namespace {

struct CodeMessage {
    std::int32_t code;
    const char* message;
};

// Codes left out of this table, such as CmpOk, CmpRunning and CmpCancelled, make ResultMessage
// return nullptr.
constexpr std::array<CodeMessage, 8> kMessages{{
    {CmpDisasmFailed, "DisAsm failed."},
    {CmpDifferentVA, "Different VA."},
    {CmpDifferentFileType, "Different file type."},
    {CmpEmptyFile, "Different file size,please try Hard mode."},
    {CmpDifferentSectionSize, "Different section size,please try Hard mode."},
    {CmpBadSectionIndex, "Different sections number,please try Hard mode."},
    {CmpOutOfMemory, kOutOfMemoryMessage},
    {CmpTooManyDifferences, "So many differences,please try Hard mode."},
}};

}  // namespace

const char* ResultMessage(std::int32_t code) {
    for (const CodeMessage& entry : kMessages) {
        if (entry.code == code) return entry.message;
    }
    return nullptr;
}

const char* ResultMessage(const CompareJob& job, std::int32_t code) {
    return code == CmpMachineNotDecoded ? job.refusal.c_str() : ResultMessage(code);
}

// Reset also creates the two info objects, which the member initialisers leave null.
CompareJob::CompareJob() {
    Reset();
}

CompareJob::~CompareJob() {
    FreeFiles();
}

// Not for use while a worker runs the job: the lists, paths and file pointers are plain members
// with no lock.
void CompareJob::Reset() {
    singleSection = 1;
    scanMode = 1;
    path2.clear();
    path1.clear();
    lines1.Clear();
    lines2.Clear();
    diffTotal = 0;
    refusal.clear();
    progressPos.store(0, std::memory_order_relaxed);
    progressRange.store(0, std::memory_order_relaxed);
    cancel.store(false, std::memory_order_relaxed);
    section1 = -1;
    section2 = -1;
    threads = 0;
    threadBudget = nullptr;
    outerCancel = nullptr;
    // The owners free what FreeFiles left, so forgetting a file never leaks it.
    file1.reset();
    file2.reset();
    info1 = std::make_unique<PEBaseInfo>();
    info2 = std::make_unique<PEBaseInfo>();
}

// The infos were built from raw pointers to the files, so they go first. All four pointers are
// null afterwards, until Reset or OpenFiles sets them again.
void CompareJob::FreeFiles() {
    info2.reset();
    info1.reset();
    file2.reset();
    file1.reset();
}

// Leaves the result lists, section choice and cancel flag as they were; Reset is what clears
// those.
bool CompareJob::OpenFiles(const std::filesystem::path& file1Path,
                           const std::filesystem::path& file2Path) {
    path1 = file1Path;
    path2 = file2Path;
    file1 = LoadFile(path1);
    file2 = LoadFile(path2);
    info1 = std::make_unique<PEBaseInfo>(file1.get());
    info2 = std::make_unique<PEBaseInfo>(file2.get());
    // On false both files stay in the job, and Run on them returns CmpEmptyFile.
    return file1->length != 0 && file2->length != 0;
}

}  // namespace ferlo
