#pragma once
// The main window on Qt: the two paths, the two result panes, the progress bar, the buttons,
// the list of differences and the overview strip, drawn after the template and resizable. It
// is the view of the window logic (core::MainWindow), which owns the job, the status word, the
// display lists, the model and the options: every action goes there, and it says what to show.

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <vector>

#include "ui/core/main_view.h"
#include "ui/core/main_window.h"
#include "ui/core/window_geometry.h"
#include "ui/qt/platform.h"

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

class CFerloDlg : public QDialog, private core::MainView {
    Q_OBJECT

  public:
    // `settingsFile` empty: option.ini is looked for where the settings normally live.
    explicit CFerloDlg(Platform& platform, std::filesystem::path settingsFile = {},
                       QWidget* parent = nullptr);
    ~CFerloDlg() override;

    // OnInitDialog, then the modal run; ends when the window has closed.
    int DoModal();
    // Paths from the command line, handed on by OnInitDialog: one sets File 1, two set both
    // and start a comparison.
    void SetStartPaths(const QStringList& paths) { m_startPaths = paths; }
    void OnInitDialog();

    core::MainWindow& Core() { return m_core; }
    const core::MainWindow& Core() const { return m_core; }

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
    // core::MainView
    void ShowPaths(std::string_view file1, std::string_view file2) override;
    void ShowResult(const LineStore* lines1, const LineStore* lines2,
                    const core::ResultModel* model) override;
    void ShowSummary(const std::vector<core::SummaryEntry>& entries) override;
    void ShowMatch(const std::optional<FoundText>& found) override;
    void ShowAddressForm(core::AddressForm form) override;
    void ShowNote(std::string_view text) override;
    void EnableSteps(bool enabled) override;
    void SetCompareCaption(std::string_view caption) override;
    void ShowIdleControls(bool shown) override;
    void ShowProgress(bool shown) override;
    void SetProgress(int maximum, int value) override;
    void SetTimer(int periodMs) override;
    void KillTimer() override;
    void ShowRecent(const std::vector<RecentFiles>& pairs) override;
    core::Place CurrentPlace() const override;
    void ShowPlace(core::Place place, std::optional<std::size_t> entry) override;
    void RunOptions(CompareOptions& options) override;
    bool RunSectionChooser(core::SectionChooser& chooser) override;
    void RunAbout() override;
    void RestorePlace(const WindowSettings& settings) override;
    void KeepPlace(WindowSettings& settings) override;
    void Post(std::function<void()> task) override;
    void EndWindow() override;

    // The window's own controls beside the template's, the splitter, the keys.
    void BuildExtras();
    void PlaceControls();

    Platform& m_platform;
    QIcon m_hIcon;
    WindowTimer m_timer;
    core::AddressForm m_addressForm = core::AddressForm::VA;

    QLineEdit* m_editFile1 = nullptr;
    QLineEdit* m_editFile2 = nullptr;
    QPushButton* m_compare = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_summary = nullptr;  // the summary bar above the panes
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
    // Last, so that it goes first: it waits for a worker still running.
    core::MainWindow m_core;
};

}  // namespace ferlo
