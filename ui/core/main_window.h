#pragma once
// The main window's logic, whatever toolkit draws it: the two paths, the Compare order and
// the timer tick, the worker hand-over, the result taken into the display lists and the
// model, moving through it, Export, the Recent pairs, the Options and section dialogs, the
// close guard. It owns the comparison job and its status word, the display lists, the model
// and the options record; it reaches the screen only through MainView and Platform.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/aligned/progress.h"
#include "engine/aligned/result/aligned_result.h"
#include "engine/foundation/line_store.h"
#include "engine/foundation/loaded_file.h"
#include "engine/same_offset/job.h"
#include "settings/compare_options.h"
#include "settings/window_settings.h"
#include "ui/core/commands.h"
#include "ui/core/find.h"
#include "ui/core/image_layout.h"
#include "ui/core/navigation.h"
#include "ui/core/result_model.h"
#include "ui/core/summary_bar.h"

namespace ferlo::core {

class MainView;
class Platform;

// The folder a path lies in (UTF-8), empty for an empty path.
std::string FolderOf(std::string_view path);

// The timer's period while a comparison runs.
inline constexpr int kTimerPeriodMs = 300;

enum class PathField : std::uint8_t { File1, File2 };

class MainWindow {
  public:
    // `settingsFile` empty: option.ini is looked for where the settings normally live.
    MainWindow(Platform& platform, MainView& view, std::filesystem::path settingsFile = {});
    // Waits for a worker that is still running.
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Reads the options and the window's own settings, starts the automatic update check,
    // status word 0; restores the window's place and the Recent menu. `startPaths` (UTF-8,
    // from the command line): one sets File 1, two set both and compare them once the window
    // is up.
    void OnInitDialog(const std::vector<std::string>& startPaths = {});

    // A command from a button, a key (kKeyBindings) or a menu.
    void OnCommand(Command command);
    void OnBnClickedBrowse1();
    void OnBnClickedBrowse2();
    // Dropped items' paths in the drop's order: a first item that is a folder or does not
    // exist is no drop; one item fills File 1 when empty, else File 2; two or more fill both.
    // A result belongs to its paths: a changed path forgets it (two files dropped at once are
    // compared at once).
    void OnDropFiles(const std::vector<std::string>& paths);
    // Ctrl+V in a path field: the clipboard's first line, unquoted, a file:// address as its
    // path.
    void OnPastePath(PathField field);
    // Both paths from the Recent pair, compared at once.
    void OnRecentPair(std::size_t index);
    // Compare by the options' method, or Stop while a comparison runs.
    void OnBnClickedCompare();
    // Asks the worker to stop; the tick that sees it end shows the last result again.
    void OnStop();
    void OnTimer();
    // The close guard: refused while a comparison runs; otherwise saves the options and the
    // window's settings and ends the window.
    void OnClose();
    void OnBnClickedExport();
    void OnBnClickedOptions();
    void OnBnClickedAbout();
    void OnStepDifference(Direction direction);
    void OnGoToAddress();
    // Asks for the text, then finds it forward; again (F3 / Shift+F3) with the same text.
    void OnFind();
    void OnFindAgain(Direction direction);
    // A click or Enter on a row of the list of differences.
    void OnListEntry(std::size_t entry);
    // A link of the summary bar.
    void OnSummaryEntry(std::size_t entry);
    // A click on the overview strip.
    void OnOverviewRow(std::size_t row);
    // A click on a pane's address column: VA, RVA, file offset in turn.
    void OnCycleAddressForm();

    std::int32_t Status() const { return m_status.load(std::memory_order_acquire); }
    // True from the start of a comparison to the tick that sees its end.
    bool Comparing() const { return m_comparing; }
    const std::string& File1() const { return m_file1; }
    const std::string& File2() const { return m_file2; }
    const LineStore& Display1() const { return m_display1; }
    const LineStore& Display2() const { return m_display2; }
    const CompareOptions* Options() const { return m_options.get(); }
    const ResultModel& Model() const { return m_model; }
    const WindowSettings& Settings() const { return m_windowSettings; }
    const std::string& Note() const { return m_note; }

  private:
    void Browse(std::string& target);
    // A path changed: the result shown (and a run still going) no longer belongs to them.
    void SetPath(std::string& target, std::string path);
    void ForgetResult();
    void ClearPanes();
    void Compare(bool aligned);
    void CompareNewPair();
    void ShowRecent();
    // Starts the worker on the chosen method; false when it did not start.
    bool StartNormalOrHard();
    bool StartAligned();
    void RunWorker(const std::function<void()>& procedure);
    // The finished run's result into the display lists, or its message; a failed allocation
    // on the way is the message for a result larger than the memory, and no result.
    void TakeResult(std::int32_t status);
    void TakeRegions(std::int32_t status);
    void TakeAligned();
    void FillPanes();
    void ShowResult();
    bool WriteShownResult(const std::string& path) const;
    void SetRunning(bool running);
    void SetNote(std::string text);
    void ShowPlace(Place place);
    void ShowHunk(std::size_t hunk);

    Platform& m_platform;
    MainView& m_view;
    std::filesystem::path m_settingsFile;
    std::unique_ptr<CompareOptions> m_options;
    WindowSettings m_windowSettings;
    std::string m_file1;  // UTF-8
    std::string m_file2;
    std::string m_note;
    std::string m_findText;

    StatusWord m_status{0};
    bool m_comparing = false;
    CompareJob m_job;
    std::thread m_worker;  // joined before the job is touched again, and at destruction
    // Aligned mode's run: its files, progress and result belong to the worker while it runs.
    bool m_runAligned = false;
    bool m_runForgotten = false;      // the paths changed while it ran: its end shows nothing
    bool m_compareWhenEnded = false;  // a new pair to compare once that run has ended
    std::unique_ptr<LoadedFile> m_alignedFile1;
    std::unique_ptr<LoadedFile> m_alignedFile2;
    aligned::AlignedProgress m_alignedProgress;
    aligned::AlignedResult m_alignedRun;

    // The shown result: the display lists, what they came from, the model over them and the
    // layouts of their files.
    LineStore m_display1;
    LineStore m_display2;
    std::string m_shownFile1;  // the paths the shown result compared
    std::string m_shownFile2;
    bool m_resultShown = false;  // the panes show the display lists (Export writes them)
    bool m_displayHard = false;
    bool m_showsAligned = false;
    aligned::AlignedResult m_alignedShown;
    ResultModel m_model;
    std::vector<SummaryEntry> m_summary;
    ImageLayout m_displayLayout1;
    ImageLayout m_displayLayout2;
};

}  // namespace ferlo::core
