#pragma once
// The Options dialog's logic: the states of its two radio groups and its check box, read from
// the options record when it opens and written back when it closes (by OK or the close box:
// there is no way out without taking them), and its "Check For Updates" button.

#include <cstdint>

#include "settings/compare_options.h"

namespace ferlo::core {

class Platform;

// The method group's buttons in template order; a state is the button's position.
enum class MethodButton : std::uint8_t { Hard = 0, Normal = 1, Aligned = 2 };

struct OptionStates {
    std::int32_t range = 0;  // 0 "All Sections", 1 "Single Section"
    MethodButton method = MethodButton::Normal;
    bool autoCheck = false;
};

OptionStates StatesOf(const CompareOptions& options);
// Whether the compare range means anything for the method: Aligned mode compares whole images,
// so the dialog greys the range out while it is chosen.
constexpr bool RangeApplies(MethodButton method) {
    return method != MethodButton::Aligned;
}
// Aligned mode leaves the Normal / Hard choice as it was.
void TakeStates(const OptionStates& states, CompareOptions& options);
// "Check For Updates" (and Escape): one check started at once; the dialog stays open.
void CheckForUpdatesNow(Platform& platform, const CompareOptions& options);

}  // namespace ferlo::core
