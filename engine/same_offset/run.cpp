#include "engine/same_offset/run.h"

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <span>
#include <vector>

#include "engine/foundation/byte_reader.h"
#include "engine/foundation/machine.h"
#include "engine/same_offset/listing.h"
#include "engine/same_offset/section_compare.h"

namespace ferlo {

namespace {

// The instruction sets these modes list code in.
constexpr std::array kListedSets{CodeSet::X86, CodeSet::X64, CodeSet::A64};

// What CompareSectionBytes is told to decode: the x86 kind (0, 1) or A64 words.
std::int32_t ListingArchitecture(const LoadedFile& file) {
    const bool a64 =
        MachineCodeSet(ImageMachine(file).value_or(kMachineUnknown), file.kind) == CodeSet::A64;
    return a64 ? static_cast<std::int32_t>(kA64Architecture) : file.kind;
}

// The file's bytes from the section's first byte to the end of the file: the section's own
// bytes and whatever follows them, into which the last listed instruction may run.
ByteSpan BytesToEndOfFile(const LoadedFile& file, const SectionHeader& header) {
    return ClampedSubspan(FileBytes(file), header.pointerToRawData,
                          std::numeric_limits<std::uint64_t>::max());
}

// The checks of one section pair and what its byte comparison is given.
struct SectionPairInput {
    std::int32_t code = CmpOk;
    ByteSpan bytes1{};
    ByteSpan bytes2{};
    std::uint32_t addressBase = 0;
    std::uint32_t count = 0;
    std::int32_t architecture = 0;
};

SectionPairInput PrepareSectionPair(const CompareJob& job, std::int32_t index1,
                                    std::int32_t index2) {
    if (!job.file1 || !job.file2) return {.code = CmpEmptyFile};
    const LoadedFile& file1 = *job.file1;
    const LoadedFile& file2 = *job.file2;
    if (index1 < 0 || index2 < 0) return {.code = CmpBadSectionIndex};
    // No header at an index that is not below the file's usable section count.
    const std::optional<SectionHeader> header1 =
        ReadSectionHeader(file1, static_cast<std::uint32_t>(index1));
    const std::optional<SectionHeader> header2 =
        ReadSectionHeader(file2, static_cast<std::uint32_t>(index2));
    if (!header1 || !header2) return {.code = CmpBadSectionIndex};
    if (header1->virtualAddress != header2->virtualAddress) return {.code = CmpDifferentVA};

    std::uint32_t count = 0;
    if (job.scanMode != 0) {
        if (header1->sizeOfRawData != header2->sizeOfRawData)
            return {.code = CmpDifferentSectionSize};
        count = header1->sizeOfRawData;
    } else {
        count = std::min(header1->sizeOfRawData, header2->sizeOfRawData);
    }

    // Both listings build on File 1's base, so equal code at equal offsets gives equal lines.
    // A section cut short by the end of its file is compared over the bytes both files hold:
    // CompareSectionBytes cuts the count to the two spans.
    return {CmpOk,
            BytesToEndOfFile(file1, *header1),
            BytesToEndOfFile(file2, *header2),
            ImageBaseForListing(file1) + header1->virtualAddress,
            count,
            ListingArchitecture(file1)};
}

std::int32_t CompareInput(CompareJob& job, const SectionPairInput& input) {
    return CompareSectionBytes(job, input.bytes1, input.bytes2, input.addressBase, input.count,
                               input.architecture);
}

// Hard mode over all section pairs, the pairs on several threads: each pair into a job of its
// own, joined in order. The progress covers all pairs at once, so that it only grows.
std::int32_t CompareSectionsSideBySide(CompareJob& job, std::uint32_t sectionCount) {
    std::vector<SectionPairInput> inputs;
    std::int32_t checkCode = CmpOk;
    std::uint64_t total = 0;
    for (std::uint32_t index = 0; index < sectionCount && checkCode == CmpOk; ++index) {
        const auto signedIndex = static_cast<std::int32_t>(index);
        SectionPairInput input = PrepareSectionPair(job, signedIndex, signedIndex);
        checkCode = input.code;
        if (checkCode != CmpOk) break;
        total += input.count;
        inputs.push_back(input);
    }
    int shift = 0;
    while ((total >> shift) > std::numeric_limits<std::uint32_t>::max()) ++shift;
    job.progressRange.store(static_cast<std::uint32_t>(total >> shift), std::memory_order_relaxed);
    job.progressPos.store(0, std::memory_order_relaxed);

    std::vector<CompareJob> pairJobs(inputs.size());
    std::vector<std::int32_t> codes(inputs.size(), CmpOk);
    ParallelFor(job.threadBudget, inputs.size(), [&](std::size_t k) {
        pairJobs[k].scanMode = job.scanMode;
        pairJobs[k].file1 = job.file1;
        pairJobs[k].file2 = job.file2;
        pairJobs[k].threadBudget = job.threadBudget;
        pairJobs[k].outerCancel = &job.cancel;
        codes[k] = CompareInput(pairJobs[k], inputs[k]);
        job.progressPos.fetch_add(inputs[k].count >> shift, std::memory_order_relaxed);
    });
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        job.lines1.AppendLines(std::move(pairJobs[k].lines1));
        job.lines2.AppendLines(std::move(pairJobs[k].lines2));
        job.diffTotal = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(std::uint64_t{job.diffTotal} + pairJobs[k].diffTotal,
                                    std::numeric_limits<std::uint32_t>::max()));
        if (codes[k] != CmpOk) return codes[k];
    }
    return checkCode;
}

}  // namespace

std::int32_t Run(CompareJob& job) {
    if (!job.file1 || !job.file2 || job.file1->length == 0 || job.file2->length == 0) {
        return CmpEmptyFile;
    }
    const std::int32_t kind = job.file1->kind;
    if (!IsPEKind(kind) || job.file2->kind != kind) return CmpDifferentFileType;
    // Another processor's code read as x86 would be a listing of nonsense.
    for (const auto& [file, label] :
         {std::pair{job.file1.get(), "File 1"}, std::pair{job.file2.get(), "File 2"}}) {
        if (std::optional<std::string> refusal = MachineRefusal(*file, label, kListedSets)) {
            job.refusal = std::move(*refusal);
            return CmpMachineNotDecoded;
        }
    }
    // A64 code beside x86 code of the same kind is no pair to compare at the same offsets.
    if (ListingArchitecture(*job.file1) != ListingArchitecture(*job.file2))
        return CmpDifferentFileType;
    ThreadBudget budget(job.threads != 0 ? job.threads : DefaultThreadCount());
    struct BudgetInUse {
        CompareJob& job;
        ~BudgetInUse() { job.threadBudget = nullptr; }
    } inUse{job};
    job.threadBudget = &budget;
    if (job.singleSection == 0) return CompareAllSections(job);
    if (job.section2 < 0 || job.section1 < 0) return CmpBadSectionIndex;
    return CompareSectionPair(job, job.section1, job.section2);
}

std::int32_t CompareAllSections(CompareJob& job) {
    const std::uint32_t count =
        std::min(UsableSectionCount(*job.file1), UsableSectionCount(*job.file2));
    // Normal mode's cap on the region bytes of all pairs together keeps its work small.
    if (job.scanMode == 0 && job.threadBudget != nullptr && count > 1) {
        return CompareSectionsSideBySide(job, count);
    }
    for (std::uint32_t index = 0; index < count; ++index) {
        const auto signedIndex = static_cast<std::int32_t>(index);
        const std::int32_t code = CompareSectionPair(job, signedIndex, signedIndex);
        if (code != CmpOk) return code;
    }
    return CmpOk;
}

std::int32_t CompareSectionPair(CompareJob& job, std::int32_t index1, std::int32_t index2) {
    const SectionPairInput input = PrepareSectionPair(job, index1, index2);
    return input.code != CmpOk ? input.code : CompareInput(job, input);
}

void CompareThreadProc(CompareJob& job, StatusWord& status) {
    std::int32_t code = CmpOutOfMemory;
    try {
        code = Run(job);
    } catch (const std::bad_alloc&) {
        // Only the result lists grow without bound. An exception leaving the thread would end
        // the program: give their memory back and report the code instead.
        job.lines1.Clear();
        job.lines2.Clear();
    }
    status.store(code, std::memory_order_release);
}

}  // namespace ferlo
