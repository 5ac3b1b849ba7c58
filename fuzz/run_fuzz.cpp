// Two arbitrary byte strings as File 1 and File 2 through the whole comparison, in both modes.
//
// Input: one options byte, a 16-bit split, then the bytes. Options: bit 0 Hard mode, bit 1
// single section, bits 2-3 File 1's section index, bits 4-5 File 2's, bit 6 File 2 is File 1
// patched by the remaining bytes taken as (16-bit offset, value) triples instead of the
// remaining bytes themselves, bit 7 the kinds are forced to PE32 / PE32+ by the split's top
// bit instead of being classified.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "engine/same_offset/job.h"
#include "engine/same_offset/run.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::uint8_t options = data[0];
    const std::uint32_t split = std::uint32_t{data[1]} | std::uint32_t{data[2]} << 8;
    const std::span<const std::uint8_t> rest(data + 3, size - 3);
    const std::size_t length1 = std::min<std::size_t>(split & 0x7FFF, rest.size());
    const auto first = rest.first(length1);
    const auto second = rest.subspan(length1);

    ferlo::CompareJob job;
    job.scanMode = (options & 1) ? 0 : 1;
    job.singleSection = (options >> 1) & 1;
    job.section1 = (options >> 2) & 3;
    job.section2 = (options >> 4) & 3;
    job.file1 = ferlo::fuzz::MakeFile(first);
    job.file2 = (options & 0x40) ? ferlo::fuzz::MakeFile(ferlo::fuzz::Patched(first, second))
                                 : ferlo::fuzz::MakeFile(second);
    if (options & 0x80) {
        const std::int32_t kind = (split & 0x8000) ? ferlo::KindPE32Plus : ferlo::KindPE32;
        job.file1->kind = kind;
        job.file2->kind = kind;
    }
    job.info1 = std::make_unique<ferlo::PEBaseInfo>(job.file1.get());
    job.info2 = std::make_unique<ferlo::PEBaseInfo>(job.file2.get());

    ferlo::StatusWord status{ferlo::CmpRunning};
    ferlo::CompareThreadProc(job, status);
    const std::int32_t code = status.load(std::memory_order_acquire);
    // Every result code but "running" and "cancelled": nothing here stops the run.
    const bool known = (code >= ferlo::CmpTooManyDifferences && code <= ferlo::CmpOutOfMemory) ||
                       code == ferlo::CmpMachineNotDecoded;
    if (!known || job.lines1.size() != job.lines2.size()) std::abort();
    return 0;
}
