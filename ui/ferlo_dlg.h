#pragma once
// The main window: the two paths, the two result panes, the progress bar and the commands
// Compare, Export, Options and About. It owns the comparison job and its status word, the
// display lists shown in the panes, and the options record.

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/aligned/aligned_result.h"
#include "engine/aligned/progress.h"
#include "engine/job.h"
#include "engine/loaded_file.h"
#include "settings/compare_options.h"
#include "settings/window_settings.h"
#include "ui/core/find.h"
#include "ui/core/navigation.h"
#include "ui/core/result_model.h"
#include "ui/core/window_geometry.h"
#include "ui/platform.h"

class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QToolButton;

namespace ferlo {

class DifferenceList;
class OverviewStrip;
class PaneLink;
class ResultPane;

// A browse button's tip shows after this delay and stays ten times as long.
inline constexpr int kToolTipDelayMs = 150;

class CFerloDlg : public QDialog {
    Q_OBJECT

  public:
    // `settingsFile` empty: option.ini is looked for where the settings normally live.
    explicit CFerloDlg(Platform& platform, std::filesystem::path settingsFile = {},
                       QWidget* parent = nullptr);
    ~CFerloDlg() override;

    // OnInitDialog, then the modal run; ends when the window has closed.
    int DoModal();
    // Paths from the command line, set at the end of OnInitDialog: one sets File 1, two set
    // both and start a comparison.
    void SetStartPaths(const QStringList& paths) { m_startPaths = paths; }
    // Reads the options and the window's own settings, starts the automatic update check,
    // status word 0.
    void OnInitDialog();

    void OnBnClickedOptions();
    void OnBnClickedCompare();
    void OnClose();
    void OnBnClickedBrowse1();
    void OnBnClickedBrowse2();
    // Local paths of the dropped items, in the drop's order.
    void OnDropFiles(const QStringList& paths);
    void OnBnClickedExport();
    void OnTimer();
    void OnBnClickedAbout();
    void FillPanes();
    // Compare's other face while a comparison runs (also Escape): asks the worker to stop.
    void OnStop();
    // F8 / Shift+F8 and the two arrow buttons.
    void OnStepDifference(core::Direction direction);
    void OnGoToAddress();
    // Ctrl+F asks for the text; F3 / Shift+F3 find it again.
    void OnFind();
    void OnFindAgain(core::Direction direction);
    // Ctrl+V in a path field.
    void OnPastePath(QString& target);

    std::int32_t Status() const { return m_status.load(std::memory_order_acquire); }
    const QString& File1() const { return m_strFile1; }
    const QString& File2() const { return m_strFile2; }
    const LineStore& Display1() const { return m_display1; }
    const LineStore& Display2() const { return m_display2; }
    const CompareOptions* Options() const { return m_pOptions.get(); }
    const core::ResultModel& Model() const { return m_model; }
    const WindowSettings& Settings() const { return m_windowSettings; }
    // True from the start of a comparison to the tick that sees its end.
    bool Comparing() const { return m_timer.IsActive(); }
    // The short note in the bottom-left corner ("Comparison stopped.").
    QString Note() const;

    void accept() override;
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Browse(QString& target);
    // Pushes the path members into their edits.
    void PushPaths();
    void ClearPanes();
    // The window's own controls beside the template's, the splitter, the keys.
    void BuildExtras();
    void PlaceControls();
    void RestoreGeometry();
    void KeepGeometry();
    void FillRecentMenu();
    // Starts the worker on the chosen method; false when a file could not be opened.
    bool StartNormalOrHard();
    bool StartAligned();
    // The finished run's result into the display lists, or its message.
    void TakeRegions(std::int32_t status);
    void TakeAligned();
    void ShowResult();
    // The shown result as the text export or, for a name ending in .html / .htm, as the
    // HTML report; false when the file cannot be written.
    bool WriteShownResult(const QString& path) const;
    void ShowRunning(bool running);
    void ShowPlace(core::Place place);
    void ShowHunk(std::size_t hunk);
    // The difference of a row of the list, if it has one.
    void ShowEntry(int entry);
    void SetNote(const QString& text);
    // F8's result etc. shown in both panes and the strip; the address column in both panes.
    void ShowModel(const core::ResultModel* model);
    void CycleAddressForm();
    core::Place CurrentPlace() const;

    Platform& m_platform;
    std::filesystem::path m_settingsFile;
    QIcon m_hIcon;
    std::unique_ptr<CompareOptions> m_pOptions;
    QString m_strFile2;
    QString m_strFile1;
    StatusWord m_status{0};
    CompareJob m_job;
    LineStore m_display1;
    LineStore m_display2;
    bool m_displayHard = false;  // the display lists come from Hard mode
    std::thread m_worker;        // joined before the job is touched again, and at destruction
    // Aligned mode's run: its files, progress and result belong to the worker while it runs.
    bool m_runAligned = false;
    std::unique_ptr<LoadedFile> m_alignedFile1;
    std::unique_ptr<LoadedFile> m_alignedFile2;
    aligned::AlignedProgress m_alignedProgress;
    aligned::AlignedResult m_alignedRun;
    // The shown result when it is an aligned one (the export writes it).
    bool m_showsAligned = false;
    aligned::AlignedResult m_alignedShown;
    WindowTimer m_timer;

    QLineEdit* m_editFile1 = nullptr;
    QLineEdit* m_editFile2 = nullptr;
    QPushButton* m_compare = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QLabel* m_note = nullptr;
    QToolButton* m_recent = nullptr;
    QMenu* m_recentMenu = nullptr;
    QSplitter* m_splitter = nullptr;
    QListView* m_list = nullptr;
    DifferenceList* m_entries = nullptr;
    OverviewStrip* m_strip = nullptr;
    ResultPane* m_pane1 = nullptr;
    ResultPane* m_pane2 = nullptr;
    PaneLink* m_paneLink = nullptr;
    QProgressBar* m_progress = nullptr;

    // Every control placed by the geometry rules: its place at the initial size and how it
    // follows a resize.
    struct Placed {
        QWidget* widget;
        core::Box base;
        core::Anchor anchor;
    };
    std::vector<Placed> m_placed;
    QSize m_baseSize;
    bool m_listSized = false;  // the list has had a width, stored or default

    QStringList m_startPaths;
    WindowSettings m_windowSettings;
    // The shown result: the model over the display lists and the layouts of their files.
    core::ResultModel m_model;
    core::ImageLayout m_displayLayout1;
    core::ImageLayout m_displayLayout2;
    QString m_findText;
};

// The path of a window's text, for the engine.
std::filesystem::path ToPath(const QString& text);

}  // namespace ferlo
