/*
 * Converts between the options record's integer flags and the dialog's typed states, and hands the
 * update page address to a check on a thread of its own.
 */
#include "ui/core/options_states.h"

#include "ui/core/update_prompt.h"

namespace ferlo::core {

OptionStates StatesOf(const CompareOptions& options) {
    // alignedMode is looked at first, so a record with alignedMode 1 and scanMode 0 opens on
    // Aligned, not Hard.
    return {options.singleSection != 0 ? 1 : 0,
            options.alignedMode != 0 ? MethodButton::Aligned
            : options.scanMode != 0  ? MethodButton::Normal
                                     : MethodButton::Hard,
            options.autoCheckUpdate != 0};
}

void TakeStates(const OptionStates& states, CompareOptions& options) {
    options.singleSection = states.range == 1 ? 1 : 0;
    options.alignedMode = states.method == MethodButton::Aligned ? 1 : 0;
    if (states.method != MethodButton::Aligned) {
        options.scanMode = states.method == MethodButton::Normal ? 1 : 0;
    }
    options.autoCheckUpdate = states.autoCheck ? 1 : 0;
}

void CheckForUpdatesNow(Platform& platform, const CompareOptions& options) {
    StartUpdateCheckThread(platform, options.updatePageUrl);
}

}  // namespace ferlo::core
