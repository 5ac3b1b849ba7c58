#pragma once
// The counts a summary of an aligned comparison gives: functions and sections by status,
// the data bytes changed and the header fields changed, build noise apart.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/aligned/result/aligned_result.h"

namespace ferlo::aligned {

struct ResultCounts {
    std::array<std::size_t, 4> functions{};  // indexed by FunctionStatus
    std::array<std::size_t, 4> sections{};   // indexed by SectionStatus
    std::uint64_t bytesChanged = 0;          // over the differing data sections
    std::size_t headers = 0;                 // header fields changed, build noise aside
    std::size_t noise = 0;                   // build-noise header fields changed

    std::size_t Functions(FunctionStatus status) const {
        return functions[static_cast<std::size_t>(status)];
    }
    std::size_t Sections(SectionStatus status) const {
        return sections[static_cast<std::size_t>(status)];
    }
};

ResultCounts CountResult(const AlignedResult& result);

}  // namespace ferlo::aligned
