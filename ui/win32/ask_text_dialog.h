#pragma once
// The one-line prompt (go to address, find): a label, an edit, OK and Cancel.

#include <windows.h>

#include <optional>
#include <string>

namespace ferlo::win32 {

// The text typed (UTF-8), or nothing when the prompt was cancelled.
std::optional<std::string> RunAskTextDialog(HWND owner, const std::string& title,
                                            const std::string& label, const std::string& initial);

}  // namespace ferlo::win32
