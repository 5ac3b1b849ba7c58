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

#include "engine/job.h"
#include "settings/compare_options.h"
#include "ui/platform.h"

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace ferlo {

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
    // Reads the options, starts the automatic update check, status word 0.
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

    std::int32_t Status() const { return m_status.load(std::memory_order_acquire); }
    const QString& File1() const { return m_strFile1; }
    const QString& File2() const { return m_strFile2; }
    const LineStore& Display1() const { return m_display1; }
    const LineStore& Display2() const { return m_display2; }
    const CompareOptions* Options() const { return m_pOptions.get(); }

    void accept() override;
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

  private:
    void Browse(QString& target);
    // Pushes the path members into their edits.
    void PushPaths();
    void ClearPanes();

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
    std::thread m_worker;  // joined before the job is touched again, and at destruction
    WindowTimer m_timer;

    QLineEdit* m_editFile1 = nullptr;
    QLineEdit* m_editFile2 = nullptr;
    QPushButton* m_compare = nullptr;
    ResultPane* m_pane1 = nullptr;
    ResultPane* m_pane2 = nullptr;
    PaneLink* m_paneLink = nullptr;
    QProgressBar* m_progress = nullptr;
};

// The path of a window's text, for the engine.
std::filesystem::path ToPath(const QString& text);

}  // namespace ferlo
