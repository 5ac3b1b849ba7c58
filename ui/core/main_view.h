#pragma once
// What the main window's logic asks of the window a toolkit draws: show texts, states and the
// result, run the timer, the dialogs and the window's place. Each view implements it and
// hands its user's actions to MainWindow; it decides nothing itself.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/line_store.h"
#include "settings/compare_options.h"
#include "settings/window_settings.h"
#include "ui/core/find.h"
#include "ui/core/image_layout.h"
#include "ui/core/operand_diff.h"
#include "ui/core/result_model.h"
#include "ui/core/summary_bar.h"

namespace ferlo::core {

class SectionChooser;

// A Recent menu entry's text: both paths with kRecentSeparator between them.
std::string RecentPairText(const RecentFiles& pair);
// The window's title: the program's name, then the two files' names when there are paths.
std::string WindowTitle(std::string_view file1, std::string_view file2);

class MainView {
  public:
    virtual ~MainView() = default;

    // The two read-only path fields, and the title (WindowTitle).
    virtual void ShowPaths(std::string_view file1, std::string_view file2) = 0;
    // Both panes, the overview strip and the list of differences. The lines and the model
    // stay unchanged until the next call; all three null: empty panes and list.
    virtual void ShowResult(const LineStore* lines1, const LineStore* lines2,
                            const ResultModel* model) = 0;
    // The summary bar above the panes; choosing entry i calls MainWindow::OnSummaryEntry(i).
    // The entries stay unchanged until the next call; none: an empty bar.
    virtual void ShowSummary(const std::vector<SummaryEntry>& entries) = 0;
    // The address column's form in both panes.
    virtual void ShowAddressForm(AddressForm form) = 0;
    // The short note in the bottom-left corner; empty text clears it.
    virtual void ShowNote(std::string_view text) = 0;
    // The previous and next difference buttons.
    virtual void EnableSteps(bool enabled) = 0;
    virtual void SetCompareCaption(std::string_view caption) = 0;
    // The arrow buttons and the note, which give their place to the progress bar while a
    // comparison runs.
    virtual void ShowIdleControls(bool shown) = 0;
    virtual void ShowProgress(bool shown) = 0;
    virtual void SetProgress(int maximum, int value) = 0;
    // The window's one timer: MainWindow::OnTimer on the window's thread every `periodMs`
    // (modal loops included) until KillTimer.
    virtual void SetTimer(int periodMs) = 0;
    virtual void KillTimer() = 0;
    // The Recent menu, newest first; choosing entry i calls MainWindow::OnRecentPair(i).
    virtual void ShowRecent(const std::vector<RecentFiles>& pairs) = 0;

    // The row of the caret in the focused pane (the left one when neither has the focus) and
    // which pane that is.
    virtual Place CurrentPlace() const = 0;
    // Both panes to `place.row`, a few lines below their tops, the focus and caret to the
    // pane of `place.side`; the list's current row to `entry` when there is one.
    virtual void ShowPlace(Place place, std::optional<std::size_t> entry) = 0;

    // The text found on `row` of the pane of `side`, as a span of the text the pane shows after
    // the gutter, marked until the next call; nothing: no match marked.
    struct FoundText {
        std::size_t row = 0;
        Side side = Side::Left;
        TextSpan span;
    };
    virtual void ShowMatch(const std::optional<FoundText>& found) = 0;

    // The Options dialog over the record (see options_states.h); it edits it in place.
    virtual void RunOptions(CompareOptions& options) = 0;
    // The section dialog over the chooser: its first step is SectionChooser::Open, then it
    // shows the rows and keeps the chooser's section1 / section2 up to date. True when it
    // ended with OK (SectionChooser::OnOk).
    virtual bool RunSectionChooser(SectionChooser& chooser) = 0;
    // The About box (texts.h), modal.
    virtual void RunAbout() = 0;

    // The stored size, place, maximised state and splitter, fitted to the screens there are.
    virtual void RestorePlace(const WindowSettings& settings) = 0;
    // The window's place and splitter into `settings`, to be kept.
    virtual void KeepPlace(WindowSettings& settings) = 0;
    // Runs `task` on the window's thread once the current handler has returned.
    virtual void Post(std::function<void()> task) = 0;
    // Ends the window's modal run: the program ends.
    virtual void EndWindow() = 0;
};

}  // namespace ferlo::core
