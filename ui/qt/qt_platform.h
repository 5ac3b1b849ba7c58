#pragma once
// The platform layer on Qt's own dialogs, clipboard and desktop services. Message boxes and
// prompts are modal to the active window.

#include "ui/qt/platform.h"

namespace ferlo {

class QtPlatform final : public Platform {
  public:
    void MessageBox(const std::string& text) override;
    void NoticeBox(const std::string& text, const std::string& caption,
                   std::function<void(bool confirmed)> closed) override;
    std::optional<std::string> OpenFileDialog(const core::FileDialogRequest& request) override;
    std::optional<std::string> SaveFileDialog(const core::FileDialogRequest& request) override;
    int RunModal(QDialog& dialog) override;
    void SetClipboardText(const std::string& text) override;
    std::string ClipboardText() override;
    std::optional<std::string> AskText(const std::string& title, const std::string& label,
                                       const std::string& initial) override;
    void ShellOpen(const std::string& pathOrAddress) override;
    void StartThread(std::function<void()> procedure) override;
    std::thread StartWorker(std::function<void()> procedure) override;
};

}  // namespace ferlo
