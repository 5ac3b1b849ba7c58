/*
 * Plays the user and the desktop for a window under test. Dialog and prompt calls record their
 * request or title, then take the front entry of their queue; an exhausted queue counts as Cancel,
 * so an unexpected dialog never blocks. Workers pass a gate built from a promise and a shared
 * future, which StartWorker looks at when it is called, so HoldWorkers must come before the start
 * it is to delay.
 */
#include "tests/ui/scripted_platform.h"

#include <QTest>

namespace ferlo::test {

namespace {

// An empty text is used up like any other answer: with "" and "a" queued, the first dialog is
// cancelled and the second gets "a".
std::optional<QString> NextAnswer(std::deque<QString>& answers) {
    if (answers.empty()) return std::nullopt;
    const QString answer = answers.front();
    answers.pop_front();
    if (answer.isEmpty()) return std::nullopt;
    return answer;
}

}  // namespace

void ScriptedPlatform::HoldWorkers() {
    m_gate.emplace();
    m_released = m_gate->get_future().share();
}

void ScriptedPlatform::ReleaseWorkers() {
    // Dropping the promise afterwards makes a second call harmless, as setting its value twice
    // would throw. Waiting workers keep the shared state alive through their own copies of the
    // future.
    if (m_gate) m_gate->set_value();
    m_gate.reset();
}

void ScriptedPlatform::MessageBox(QWidget*, const QString& text) {
    messages << text;
    if (onMessage) onMessage(text);
}

void ScriptedPlatform::NoticeBox(const QString& text, const QString& caption,
                                 std::function<void(bool)> closed) {
    notices << caption + QLatin1Char(':') + text;
    if (closed) closed(noticeAnswer);
}

std::optional<QString> ScriptedPlatform::OpenFileDialog(QWidget*,
                                                        const FileDialogRequest& request) {
    openRequests.push_back(request);
    return NextAnswer(openAnswers);
}

std::optional<QString> ScriptedPlatform::SaveFileDialog(QWidget*,
                                                        const FileDialogRequest& request) {
    saveRequests.push_back(request);
    return NextAnswer(saveAnswers);
}

int ScriptedPlatform::RunModal(QDialog& dialog) {
    modalTitles << dialog.windowTitle();
    if (modalScripts.empty()) return kModalCancel;
    // The script leaves the queue before it runs, so a dialog that it opens in turn takes the next
    // script.
    const std::function<void(QDialog&)> script = modalScripts.front();
    modalScripts.pop_front();
    dialog.show();
    (void)QTest::qWaitForWindowExposed(&dialog);
    script(dialog);
    dialog.hide();
    return dialog.result() == QDialog::Accepted ? kModalOk : kModalCancel;
}

void ScriptedPlatform::SetClipboardText(const QString& text) {
    clipboard << text;
}

QString ScriptedPlatform::ClipboardText() {
    return clipboardText;
}

std::optional<QString> ScriptedPlatform::AskText(QWidget*, const QString& title, const QString&,
                                                 const QString&) {
    prompts << title;
    if (textAnswers.empty()) return std::nullopt;
    const std::optional<QString> answer = textAnswers.front();
    textAnswers.pop_front();
    return answer;
}

void ScriptedPlatform::ShellOpen(const QString& pathOrAddress) {
    opened << pathOrAddress;
}

void ScriptedPlatform::StartThread(std::function<void()>) {
    ++threadsStarted;
}

std::thread ScriptedPlatform::StartWorker(std::function<void()> procedure) {
    if (!m_gate) return std::thread(std::move(procedure));
    // The future is copied, so a later HoldWorkers cannot change which gate this worker waits for.
    // Joining the thread before ReleaseWorkers would wait forever.
    return std::thread([released = m_released, procedure = std::move(procedure)] {
        released.wait();
        procedure();
    });
}

}  // namespace ferlo::test
