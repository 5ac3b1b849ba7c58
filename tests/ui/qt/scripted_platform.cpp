/*
 * Stands in for the user and the desktop while window tests run. Each dialog or prompt call
 * records what it was asked, then takes the next answer from the front of its queue; an empty
 * queue means Cancel, so an unexpected dialog cannot block a test. Workers run on real threads,
 * optionally held behind a gate shared by all that start while it is closed.
 */
#include "tests/ui/qt/scripted_platform.h"

#include <QTest>

namespace ferlo::test {

namespace {

// An empty answer is still removed from the queue, so the following dialog gets the one after it.
std::optional<std::string> NextAnswer(std::deque<QString>& answers) {
    if (answers.empty()) return std::nullopt;
    const QString answer = answers.front();
    answers.pop_front();
    if (answer.isEmpty()) return std::nullopt;
    return ToUtf8(answer);
}

}  // namespace

void ScriptedPlatform::HoldWorkers() {
    m_gate.emplace();
    m_released = m_gate->get_future().share();
}

void ScriptedPlatform::ReleaseWorkers() {
    // The gate is opened before it is dropped. Waiting workers hold their own copy of the future,
    // and later ones start at once.
    if (m_gate) m_gate->set_value();
    m_gate.reset();
}

void ScriptedPlatform::MessageBox(const std::string& text) {
    messages << ToQString(text);
    if (onMessage) onMessage(ToQString(text));
}

void ScriptedPlatform::NoticeBox(const std::string& text, const std::string& caption,
                                 std::function<void(bool)> closed) {
    notices << ToQString(caption) + QLatin1Char(':') + ToQString(text);
    if (closed) closed(noticeAnswer);
}

std::optional<std::string> ScriptedPlatform::OpenFileDialog(
    const core::FileDialogRequest& request) {
    openRequests.push_back(request);
    return NextAnswer(openAnswers);
}

std::optional<std::string> ScriptedPlatform::SaveFileDialog(
    const core::FileDialogRequest& request) {
    saveRequests.push_back(request);
    return NextAnswer(saveAnswers);
}

int ScriptedPlatform::RunModal(QDialog& dialog) {
    modalTitles << dialog.windowTitle();
    if (modalScripts.empty()) return kModalCancel;
    const std::function<void(QDialog&)> script = modalScripts.front();
    modalScripts.pop_front();
    // Shown without an event loop of its own, so the script must do all the user's work, including
    // accepting the dialog, before it returns.
    dialog.show();
    (void)QTest::qWaitForWindowExposed(&dialog);
    script(dialog);
    dialog.hide();
    return dialog.result() == QDialog::Accepted ? kModalOk : kModalCancel;
}

void ScriptedPlatform::SetClipboardText(const std::string& text) {
    clipboard << ToQString(text);
}

std::string ScriptedPlatform::ClipboardText() {
    return ToUtf8(clipboardText);
}

std::optional<std::string> ScriptedPlatform::AskText(const std::string& title, const std::string&,
                                                     const std::string&) {
    prompts << ToQString(title);
    if (textAnswers.empty()) return std::nullopt;
    const std::optional<QString> answer = textAnswers.front();
    textAnswers.pop_front();
    if (!answer) return std::nullopt;
    return ToUtf8(*answer);
}

void ScriptedPlatform::ShellOpen(const std::string& pathOrAddress) {
    opened << ToQString(pathOrAddress);
}

void ScriptedPlatform::StartThread(std::function<void()>) {
    ++threadsStarted;
}

// The caller owns the thread and must join it; joining a held worker before ReleaseWorkers would
// wait forever.
std::thread ScriptedPlatform::StartWorker(std::function<void()> procedure) {
    if (!m_gate) return std::thread(std::move(procedure));
    return std::thread([released = m_released, procedure = std::move(procedure)] {
        released.wait();
        procedure();
    });
}

}  // namespace ferlo::test
