#pragma once
// The main window's modal dialogs, views over their logic in ui/core: Options (over the
// options record), the section dialog (over a SectionChooser) and the About box.

#include <windows.h>

#include "settings/compare_options.h"

namespace ferlo::core {
class Platform;
class SectionChooser;
}  // namespace ferlo::core

namespace ferlo::win32 {

void RunOptionsDialog(HWND owner, core::Platform& platform, CompareOptions& options);
// True when it ended with OK and a section chosen in each list.
bool RunSectionDialog(HWND owner, core::Platform& platform, core::SectionChooser& chooser);
void RunAboutDialog(HWND owner);

}  // namespace ferlo::win32
