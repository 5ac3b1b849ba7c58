/*
 * Stands in for the toolkit: calls from the window core are recorded in plain fields, and dialogs
 * are answered from queues and scripts that a test fills beforehand. WindowUnderTest joins the
 * fake platform and view to a real MainWindow, and tests drive that window and then read the
 * fields. Workers run on real threads, which a gate can hold back until the test lets them go.
 * Posted tasks and update checks are not run here. A script or answer has to be in place before
 * the call that uses it.
 */
#include "tests/ui/core/fake_window.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include "ui/core/utf8_path.h"

namespace ferlo::core_test {

namespace {

// Takes answers in the order they were queued. An exhausted queue and a queued nullopt give the
// same result, a cancelled dialog, so a test that expects no dialog should look at the recorded
// requests.
std::optional<std::string> NextAnswer(std::deque<std::optional<std::string>>& answers) {
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace

// The future is shared because several workers may wait at one gate. A worker started earlier
// without a gate is not affected.
void FakePlatform::HoldWorkers() {
    m_gate.emplace();
    m_released = m_gate->get_future().share();
}

// Dropping the gate makes a second call harmless, since setting the same promise twice would
// throw. It also lets workers started later run at once.
void FakePlatform::ReleaseWorkers() {
    if (m_gate) m_gate->set_value();
    m_gate.reset();
}

void FakePlatform::MessageBox(const std::string& text) {
    messages.push_back(text);
}

void FakePlatform::NoticeBox(const std::string& text, const std::string& caption,
                             std::function<void(bool)> closed) {
    notices.push_back(caption + ":" + text);
    // The answer is given before NoticeBox returns, on the caller's thread; an empty callback is
    // allowed.
    if (closed) closed(noticeAnswer);
}

std::optional<std::string> FakePlatform::OpenFileDialog(const core::FileDialogRequest& request) {
    openRequests.push_back(request);
    return NextAnswer(openAnswers);
}

std::optional<std::string> FakePlatform::SaveFileDialog(const core::FileDialogRequest& request) {
    saveRequests.push_back(request);
    return NextAnswer(saveAnswers);
}

void FakePlatform::SetClipboardText(const std::string& text) {
    clipboard.push_back(text);
}

std::string FakePlatform::ClipboardText() {
    return clipboardText;
}

std::optional<std::string> FakePlatform::AskText(const std::string& title, const std::string&,
                                                 const std::string&) {
    prompts.push_back(title);
    return NextAnswer(textAnswers);
}

void FakePlatform::ShellOpen(const std::string& pathOrAddress) {
    opened.push_back(pathOrAddress);
}

void FakePlatform::StartThread(std::function<void()>) {
    ++threadsStarted;
}

std::thread FakePlatform::StartWorker(std::function<void()> procedure) {
    // Throws the exception std::thread itself raises when the system has no thread to give, so the
    // caller meets the real failure path.
    if (refuseWorkers)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    if (!m_gate) return std::thread(std::move(procedure));
    // The worker holds its own copy of the future and does not touch the platform's members, so a
    // later HoldWorkers or ReleaseWorkers cannot race with it.
    return std::thread([released = m_released, procedure = std::move(procedure)] {
        released.wait();
        procedure();
    });
}

void FakeView::ShowPaths(std::string_view first, std::string_view second) {
    file1 = first;
    file2 = second;
    title = core::WindowTitle(first, second);
}

void FakeView::ShowMatch(const std::optional<FoundText>& found) {
    match = found;
}

void FakeView::ShowSummary(const std::vector<core::SummaryEntry>& entries) {
    summary = entries;
}

// The pointers are kept, not the contents, so read them only while the window still owns what they
// point to. A null model is logged as ClearResult.
void FakeView::ShowResult(const LineStore* left, const LineStore* right,
                          const core::ResultModel* shown) {
    calls.push_back(shown != nullptr ? "ShowResult" : "ClearResult");
    lines1 = left;
    lines2 = right;
    model = shown;
}

void FakeView::ShowAddressForm(core::AddressForm shown) {
    form = shown;
}

void FakeView::ShowNote(std::string_view text) {
    note = text;
}

void FakeView::EnableSteps(bool enabled) {
    stepsEnabled = enabled;
}

void FakeView::SetCompareCaption(std::string_view text) {
    calls.push_back("Caption " + std::string(text));
    caption = text;
}

void FakeView::ShowIdleControls(bool shown) {
    idleShown = shown;
}

void FakeView::ShowProgress(bool shown) {
    calls.push_back(shown ? "ShowProgress" : "HideProgress");
    progressShown = shown;
}

void FakeView::SetProgress(int maximum, int value) {
    progressMaximum = maximum;
    progressValue = value;
}

void FakeView::SetTimer(int periodMs) {
    calls.push_back("SetTimer " + std::to_string(periodMs));
    timerPeriod = periodMs;
}

void FakeView::KillTimer() {
    calls.push_back("KillTimer");
    timerPeriod = 0;
}

void FakeView::ShowRecent(const std::vector<RecentFiles>& pairs) {
    recent = pairs;
}

core::Place FakeView::CurrentPlace() const {
    return current;
}

void FakeView::ShowPlace(core::Place where, std::optional<std::size_t> listEntry) {
    current = where;
    entry = listEntry;
}

void FakeView::RunOptions(CompareOptions& options) {
    calls.push_back("RunOptions");
    if (optionsScript) optionsScript(options);
}

// The order matters: a refused Open ends the dialog before the script runs, and OnOk is asked only
// after the script returned true. Without a script the dialog counts as cancelled.
bool FakeView::RunSectionChooser(core::SectionChooser& chooser) {
    calls.push_back("RunSectionChooser");
    if (!chooser.Open(*platform)) return false;
    return sectionScript && sectionScript(chooser) && chooser.OnOk();
}

void FakeView::RunAbout() {
    ++aboutRuns;
}

void FakeView::RestorePlace(const WindowSettings& settings) {
    calls.push_back(settings.place ? "RestorePlace" : "RestoreNoPlace");
}

void FakeView::KeepPlace(WindowSettings& settings) {
    calls.push_back("KeepPlace");
    settings.place = place;
}

// Tasks are only queued; a test has to take them out and run them itself.
void FakeView::Post(std::function<void()> task) {
    posted.push_back(std::move(task));
}

void FakeView::EndWindow() {
    ended = true;
}

WindowUnderTest::WindowUnderTest(const char* optionsText,
                                 const std::vector<std::string>& startPaths) {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the window is given its path.
    if (optionsText != nullptr) std::ofstream(OptionsFile(), std::ios::binary) << optionsText;
    view.platform = &platform;
    window = std::make_unique<core::MainWindow>(platform, view, OptionsFile());
    window->OnInitDialog(startPaths);
}

// A worker still held at the gate would never end, and any join on it would hang, so the gate
// opens before the window goes.
WindowUnderTest::~WindowUnderTest() {
    platform.ReleaseWorkers();
    window.reset();
}

std::string WindowUnderTest::Write(const std::string& name,
                                   const std::vector<std::uint8_t>& bytes) const {
    return core::Utf8FromPath(test::WriteFile(dir.Path() / core::PathFromUtf8(name), bytes));
}

std::string WindowUnderTest::OptionsText() const {
    std::ifstream in(OptionsFile(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Goes through the window's own paste handler, once for each field. The fake clipboard is left
// holding path2.
void WindowUnderTest::SetPaths(const std::string& path1, const std::string& path2) {
    for (const auto& [field, path] :
         {std::pair{core::PathField::File1, path1}, std::pair{core::PathField::File2, path2}}) {
        platform.clipboardText = path;
        window->OnPastePath(field);
    }
}

// Polls for up to 20 seconds so a stuck worker cannot hang the test run. The tick follows in
// either case, and the result tells whether the window has left the comparing state.
bool WindowUnderTest::FinishComparison() {
    if (!window->Comparing()) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (window->Status() == CmpRunning && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    window->OnTimer();
    return !window->Comparing();
}

bool WindowUnderTest::CompareAndWait() {
    window->OnBnClickedCompare();
    return FinishComparison();
}

}  // namespace ferlo::core_test
