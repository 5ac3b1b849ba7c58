#pragma once
// The progress bar's range and position from the job's 32-bit byte counts: the bar takes
// signed ints, and a range of 0 would switch it to its busy animation.

#include <algorithm>
#include <cstdint>

namespace ferlo::core {

struct ProgressSteps {
    int maximum;
    int value;
};

constexpr ProgressSteps ScaleProgress(std::uint32_t range, std::uint32_t position) {
    position = std::min(position, range);
    while (range > 0x7FFFFFFFu) {
        range >>= 1;
        position >>= 1;
    }
    if (range == 0) return {1, 0};
    return {static_cast<int>(range), static_cast<int>(position)};
}

}  // namespace ferlo::core
