#pragma once
// The window core driven without a toolkit: a view that records what it is told to show and
// answers its dialogs from scripts, a platform whose boxes, file dialogs, prompts and
// clipboard are scripted and recorded, and a main window over both with its own option.ini.

#include <deque>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/pe_builder.h"
#include "tests/support/window_images.h"
#include "ui/core/main_view.h"
#include "ui/core/main_window.h"
#include "ui/core/platform.h"
#include "ui/core/section_chooser.h"

namespace ferlo::core_test {

class FakePlatform final : public core::Platform {
  public:
    // Answers of the next file dialogs and prompts; nothing: cancelled.
    std::deque<std::optional<std::string>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    std::deque<std::optional<std::string>> textAnswers;
    std::string clipboardText;
    bool noticeAnswer = false;  // how every notice box is closed: OK or not

    std::vector<std::string> messages;
    std::vector<std::string> notices;  // "caption:text"
    std::vector<std::string> opened;
    std::vector<std::string> clipboard;
    std::vector<std::string> prompts;  // the title of every prompt
    std::vector<core::FileDialogRequest> openRequests;
    std::vector<core::FileDialogRequest> saveRequests;
    int threadsStarted = 0;      // update checks never run
    bool refuseWorkers = false;  // StartWorker fails as where no thread can be had

    // Workers started from now on wait for ReleaseWorkers before they run.
    void HoldWorkers();
    void ReleaseWorkers();

    void MessageBox(const std::string& text) override;
    void NoticeBox(const std::string& text, const std::string& caption,
                   std::function<void(bool)> closed) override;
    std::optional<std::string> OpenFileDialog(const core::FileDialogRequest& request) override;
    std::optional<std::string> SaveFileDialog(const core::FileDialogRequest& request) override;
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

class FakeView final : public core::MainView {
  public:
    // What the dialogs do when they run; the section dialog opens the chooser first and
    // ends with OK when the script returns true and the chooser takes it.
    std::function<void(CompareOptions&)> optionsScript;
    std::function<bool(core::SectionChooser&)> sectionScript;
    // Where the caret is; ShowPlace moves it.
    core::Place current;
    // The window's place that KeepPlace reports.
    WindowPlace place{10, 20, 800, 600, false};

    std::string file1, file2;
    std::string title;
    std::vector<core::SummaryEntry> summary;
    std::optional<FoundText> match;
    const LineStore* lines1 = nullptr;
    const LineStore* lines2 = nullptr;
    const core::ResultModel* model = nullptr;
    core::AddressForm form = core::AddressForm::VA;
    std::string note;
    bool stepsEnabled = false;
    std::string caption = "Compare";
    bool idleShown = true;
    bool progressShown = false;
    int progressMaximum = 0;
    int progressValue = 0;
    int timerPeriod = 0;  // 0: no timer
    std::vector<RecentFiles> recent;
    std::optional<std::size_t> entry;  // the list's current entry after ShowPlace
    std::deque<std::function<void()>> posted;
    bool ended = false;
    int aboutRuns = 0;
    // Every call of the interface by name, in order, for the sequences that matter.
    std::vector<std::string> calls;

    void ShowPaths(std::string_view first, std::string_view second) override;
    void ShowResult(const LineStore* left, const LineStore* right,
                    const core::ResultModel* shown) override;
    void ShowSummary(const std::vector<core::SummaryEntry>& entries) override;
    void ShowMatch(const std::optional<FoundText>& found) override;
    void ShowAddressForm(core::AddressForm shown) override;
    void ShowNote(std::string_view text) override;
    void EnableSteps(bool enabled) override;
    void SetCompareCaption(std::string_view text) override;
    void ShowIdleControls(bool shown) override;
    void ShowProgress(bool shown) override;
    void SetProgress(int maximum, int value) override;
    void SetTimer(int periodMs) override;
    void KillTimer() override;
    void ShowRecent(const std::vector<RecentFiles>& pairs) override;
    core::Place CurrentPlace() const override;
    void ShowPlace(core::Place where, std::optional<std::size_t> listEntry) override;
    void RunOptions(CompareOptions& options) override;
    bool RunSectionChooser(core::SectionChooser& chooser) override;
    void RunAbout() override;
    void RestorePlace(const WindowSettings& settings) override;
    void KeepPlace(WindowSettings& settings) override;
    void Post(std::function<void()> task) override;
    void EndWindow() override;

    FakePlatform* platform = nullptr;  // the section dialog opens its chooser through it
};

// A main window on the fake view and platform, with option.ini in a temporary folder.
class WindowUnderTest {
  public:
    // `optionsText` null: no option.ini at start.
    explicit WindowUnderTest(const char* optionsText = test::kAllSections,
                             const std::vector<std::string>& startPaths = {});
    ~WindowUnderTest();

    // A file of the temporary folder, by its UTF-8 path.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::filesystem::path OptionsFile() const { return dir.Path() / "option.ini"; }
    std::string OptionsText() const;
    // Both paths set by pasting (a drop of two would compare them at once).
    void SetPaths(const std::string& path1, const std::string& path2);
    // Waits for the worker's end, then ticks once; false when no comparison ran.
    bool FinishComparison();
    // Compare, then FinishComparison.
    bool CompareAndWait();

    test::TempDir dir;
    FakePlatform platform;
    FakeView view;
    std::unique_ptr<core::MainWindow> window;
};

}  // namespace ferlo::core_test
