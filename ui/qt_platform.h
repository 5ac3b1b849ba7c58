/*
 * Declares the Qt implementation of the platform interface. It has no data members: each call
 * builds the dialog or thread it needs or reaches Qt's global objects, so nothing carries over
 * from one call to the next.
 */
#pragma once
// The platform layer on Qt's own dialogs, clipboard and desktop services.

#include "ui/platform.h"

namespace ferlo {

class QtPlatform final : public Platform {
  public:
    // Returns once the user has closed the box, unlike NoticeBox, which does not wait for its box.
    void MessageBox(QWidget* owner, const QString& text) override;
    void NoticeBox(const QString& text, const QString& caption,
                   std::function<void(bool confirmed)> closed) override;
    std::optional<QString> OpenFileDialog(QWidget* owner,
                                          const FileDialogRequest& request) override;
    std::optional<QString> SaveFileDialog(QWidget* owner,
                                          const FileDialogRequest& request) override;
    int RunModal(QDialog& dialog) override;
    void SetClipboardText(const QString& text) override;
    QString ClipboardText() override;
    std::optional<QString> AskText(QWidget* owner, const QString& title, const QString& label,
                                   const QString& initial) override;
    void ShellOpen(const QString& pathOrAddress) override;
    void StartThread(std::function<void()> procedure) override;
    std::thread StartWorker(std::function<void()> procedure) override;
};

}  // namespace ferlo
