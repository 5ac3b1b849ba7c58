#include "engine/run.h"

#include <algorithm>
#include <limits>
#include <new>
#include <span>

#include "engine/byte_reader.h"
#include "engine/section_compare.h"

namespace ferlo {

namespace {

bool IsComparableKind(std::int32_t kind) {
    return kind == KindPE32 || kind == KindPE32Plus;
}

// The file's bytes from the section's first byte to the end of the file: the section's own
// bytes and whatever follows them, into which the last listed instruction may run.
ByteSpan BytesToEndOfFile(const LoadedFile& file, const SectionHeader& header) {
    return ClampedSubspan(FileBytes(file), header.pointerToRawData,
                          std::numeric_limits<std::uint64_t>::max());
}

}  // namespace

std::int32_t Run(CompareJob& job) {
    if (!job.file1 || !job.file2 || job.file1->length == 0 || job.file2->length == 0) {
        return CmpEmptyFile;
    }
    const std::int32_t kind = job.file1->kind;
    if (!IsComparableKind(kind) || job.file2->kind != kind) return CmpDifferentFileType;
    if (job.singleSection == 0) return CompareAllSections(job);
    if (job.section2 < 0 || job.section1 < 0) return CmpBadSectionIndex;
    return CompareSectionPair(job, job.section1, job.section2);
}

std::int32_t CompareAllSections(CompareJob& job) {
    const std::uint32_t count =
        std::min(UsableSectionCount(*job.file1), UsableSectionCount(*job.file2));
    for (std::uint32_t index = 0; index < count; ++index) {
        const auto signedIndex = static_cast<std::int32_t>(index);
        const std::int32_t code = CompareSectionPair(job, signedIndex, signedIndex);
        if (code != CmpOk) return code;
    }
    return CmpOk;
}

std::int32_t CompareSectionPair(CompareJob& job, std::int32_t index1, std::int32_t index2) {
    if (!job.file1 || !job.file2) return CmpEmptyFile;
    const LoadedFile& file1 = *job.file1;
    const LoadedFile& file2 = *job.file2;
    if (index1 < 0 || index2 < 0) return CmpBadSectionIndex;
    // No header at an index that is not below the file's usable section count.
    const std::optional<SectionHeader> header1 =
        ReadSectionHeader(file1, static_cast<std::uint32_t>(index1));
    const std::optional<SectionHeader> header2 =
        ReadSectionHeader(file2, static_cast<std::uint32_t>(index2));
    if (!header1 || !header2) return CmpBadSectionIndex;
    if (header1->virtualAddress != header2->virtualAddress) return CmpDifferentVA;

    std::uint32_t count = 0;
    if (job.scanMode != 0) {
        if (header1->sizeOfRawData != header2->sizeOfRawData) return CmpDifferentSectionSize;
        count = header1->sizeOfRawData;
    } else {
        count = std::min(header1->sizeOfRawData, header2->sizeOfRawData);
    }

    // Both listings build on File 1's base, so equal code at equal offsets gives equal lines.
    const std::uint32_t addressBase = ImageBaseForListing(file1) + header1->virtualAddress;
    // A section cut short by the end of its file is compared over the bytes both files hold:
    // CompareSectionBytes cuts the count to the two spans.
    return CompareSectionBytes(job, BytesToEndOfFile(file1, *header1),
                               BytesToEndOfFile(file2, *header2), addressBase, count, file1.kind);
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
