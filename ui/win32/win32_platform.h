#pragma once
// The window logic's platform on Win32: message boxes with the executable's name as caption,
// the common file dialogs, the clipboard as Unicode text, the one-line prompt, ShellExecuteW
// and threads. Every call is a wide one; texts cross as UTF-8.

#include "ui/core/platform.h"

namespace ferlo::win32 {

// The executable's file name without its extension.
std::wstring ApplicationCaption();

class Win32Platform : public core::Platform {
  public:
    void MessageBox(const std::string& text) override;
    void NoticeBox(const std::string& text, const std::string& caption,
                   std::function<void(bool confirmed)> closed) override;
    std::optional<std::string> OpenFileDialog(const core::FileDialogRequest& request) override;
    std::optional<std::string> SaveFileDialog(const core::FileDialogRequest& request) override;
    void SetClipboardText(const std::string& text) override;
    std::string ClipboardText() override;
    std::optional<std::string> AskText(const std::string& title, const std::string& label,
                                       const std::string& initial) override;
    void ShellOpen(const std::string& pathOrAddress) override;
    void StartThread(std::function<void()> procedure) override;
    std::thread StartWorker(std::function<void()> procedure) override;
};

}  // namespace ferlo::win32
