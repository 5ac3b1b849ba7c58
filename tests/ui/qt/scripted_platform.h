#pragma once
// The platform layer for the window tests: dialogs answer from queues that a test fills,
// message boxes, opened paths, clipboard texts and thread starts are recorded, update checks
// never run, and comparison workers can be held back until the test releases them.

#include <QDialog>
#include <QStringList>
#include <deque>
#include <functional>
#include <future>
#include <optional>
#include <vector>

#include "ui/qt/platform.h"

namespace ferlo::test {

class ScriptedPlatform final : public Platform {
  public:
    // What the next modal runs do with their dialog (it is shown, already initialised); the
    // run's result is the dialog's result afterwards.
    std::deque<std::function<void(QDialog&)>> modalScripts;
    // Answers of the next file dialogs: the chosen path, or an empty text for Cancel.
    std::deque<QString> openAnswers;
    std::deque<QString> saveAnswers;
    // Answers of the next text prompts: the text, or nothing for Cancel.
    std::deque<std::optional<QString>> textAnswers;
    // What the clipboard holds for the program to paste.
    QString clipboardText;
    // How the user closes every notice box: OK (true) or otherwise.
    bool noticeAnswer = false;
    // Runs as each message box opens, with its text.
    std::function<void(const QString&)> onMessage;

    QStringList messages;
    QStringList notices;
    QStringList opened;
    QStringList clipboard;
    QStringList modalTitles;  // every dialog run modally, scripted or not
    QStringList prompts;      // the title of every text prompt
    std::vector<core::FileDialogRequest> openRequests;
    std::vector<core::FileDialogRequest> saveRequests;
    int threadsStarted = 0;

    // Workers started from now on wait for ReleaseWorkers before they run.
    void HoldWorkers();
    void ReleaseWorkers();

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

  private:
    std::optional<std::promise<void>> m_gate;
    std::shared_future<void> m_released;
};

// Finds a named child and fails the test when it is missing.
template <typename Widget>
Widget* Child(QObject& parent, const char* name) {
    return parent.findChild<Widget*>(QLatin1String(name));
}

}  // namespace ferlo::test
