/*
 * Builds the main window from its template and runs comparisons on one worker thread at a time.
 * OnInitDialog must run before Compare, which reads the options loaded there. Browsing, dropping
 * and start paths change the path members, and PushPaths copies them into the edits; Compare
 * checks them, starts the worker and sets the timer. The worker reports its end through m_status,
 * while the ticks of m_timer go to OnTimer. accept, reject and the close event meet in OnClose,
 * which refuses while the worker runs.
 */
#include "ui/ferlo_dlg.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <array>

#include "engine/aligned/aligned_compare.h"
#include "engine/run.h"
#include "ferlo_version.h"
#include "ui/about_dlg.h"
#include "ui/app_icon.h"
#include "ui/dialog_template.h"
#include "ui/pane_link.h"
#include "ui/result_pane.h"
#include "ui/select_section.h"
#include "ui/setting_cmp.h"
#include "ui/update_prompt.h"

namespace ferlo {

namespace {

// The end of a run is noticed by a tick, so up to about this long after it happened.
constexpr int kTimerPeriodMs = 300;
constexpr const char* kBrowseTip = "Browse file / drag n drop file";
// Label and pattern alternate between the bars. One label is not ASCII, so Browse reads the text
// as UTF-8.
constexpr const char* kBrowseFilter =
    "*.exe,*.dll,*.ilc,*.ocx,*.cpl,*.sys,*.mpd,*.dmp|"
    "*.exe;*.dll;*.ilc;*.ocx;*.cpl;*.sys;*.mpd;*.dmp|"
    "*.exe|*.exe|*.dll|*.dll|*.ocx|*.ocx|*.sys|*.sys|*.* (所有文件)|*.*||";

// The constructor finds controls by names made of kind and id, such as edit1016 and button1056, so
// a changed id must change there too.
constexpr std::array<ControlSpec, 14> kMainTemplate{{
    {0, ControlKind::GroupBox, "Select File:", 7, 2, 328, 40},
    {0, ControlKind::Label, "File 1:", 13, 14, 20, 8},
    {0, ControlKind::Label, "File 2:", 13, 25, 20, 8},
    {1016, ControlKind::ReadOnlyEdit, "", 38, 12, 270, 12},
    {1017, ControlKind::ReadOnlyEdit, "", 38, 25, 270, 12},
    {1052, ControlKind::PushButton, "...", 312, 12, 18, 12},
    {1053, ControlKind::PushButton, "...", 312, 25, 18, 12},
    {1056, ControlKind::PushButton, "Compare", 213, 215, 49, 14},
    {1057, ControlKind::PushButton, "Export", 265, 215, 49, 14},
    {1009, ControlKind::ResultPane, "", 7, 43, 163, 167},
    {1010, ControlKind::ResultPane, "", 172, 43, 163, 167},
    {1058, ControlKind::PushButton, "Options", 161, 215, 49, 14},
    {1011, ControlKind::ProgressBar, "", 7, 217, 149, 9},
    {1014, ControlKind::PushButton, "?", 317, 215, 15, 15},
}};

// How each control of the template follows a resize: the paths grow in width, the buttons
// keep their places from the right and the bottom. The panes sit in the splitter instead.
using core::Follow;
// Row n belongs to row n of kMainTemplate. The array's size rejects extra rows, but a row missing
// at the end would compile and count as Near on both axes.
constexpr std::array<core::Anchor, kMainTemplate.size()> kMainAnchors{{
    {Follow::Grow, Follow::Near},
    {Follow::Near, Follow::Near},
    {Follow::Near, Follow::Near},
    {Follow::Grow, Follow::Near},
    {Follow::Grow, Follow::Near},
    {Follow::Far, Follow::Near},
    {Follow::Far, Follow::Near},
    {Follow::Far, Follow::Far},
    {Follow::Far, Follow::Far},
    {Follow::Grow, Follow::Grow},
    {Follow::Grow, Follow::Grow},
    {Follow::Far, Follow::Far},
    {Follow::Near, Follow::Far},
    {Follow::Far, Follow::Far},
}};

}  // namespace

std::filesystem::path ToPath(const QString& text) {
    return std::filesystem::path(text.toStdU16String());
}

CFerloDlg::CFerloDlg(Platform& platform, std::filesystem::path settingsFile, QWidget* parent)
    : QDialog(parent),
      m_platform(platform),
      m_settingsFile(std::move(settingsFile)),
      m_hIcon(AppIcon()) {
    setWindowTitle(QStringLiteral(FERLO_TITLE));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setAcceptDrops(true);
    BuildDialog(*this, 342, 233, kMainTemplate,
                [](const ControlSpec&, QWidget* owner) { return new ResultPane(owner); });
    // The template's size is the initial and the smallest one.
    m_baseSize = size();
    setMinimumSize(m_baseSize);
    // BuildDialog fixed the size, which sets minimum and maximum alike; lifting the maximum lets
    // the window grow.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Children come in the order they were created, so the nth widget is the nth row of the
    // template. This must run before BuildExtras adds controls, and it relies on each row having
    // got a widget: a skipped one would shift the anchors of those after it.
    std::size_t row = 0;
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || row == kMainTemplate.size()) continue;
        const QRect place = widget->geometry();
        m_placed.push_back(
            {widget, {place.x(), place.y(), place.width(), place.height()}, kMainAnchors[row++]});
    }

    m_editFile1 = findChild<QLineEdit*>(QStringLiteral("edit1016"));
    m_editFile2 = findChild<QLineEdit*>(QStringLiteral("edit1017"));
    m_compare = findChild<QPushButton*>(QStringLiteral("button1056"));
    m_pane1 = findChild<ResultPane*>(QStringLiteral("edit1009"));
    m_pane2 = findChild<ResultPane*>(QStringLiteral("edit1010"));
    m_progress = findChild<QProgressBar*>(QStringLiteral("progress1011"));
    m_paneLink = new PaneLink(*m_pane1, *m_pane2, this);

    const auto onClick = [this](const char* name, void (CFerloDlg::*handler)()) {
        auto* button = findChild<QPushButton*>(QLatin1String(name));
        button->setAutoDefault(
            false);  // the window has no default button; keyPressEvent routes Enter
        connect(button, &QPushButton::clicked, this, handler);
        return button;
    };
    onClick("button1058", &CFerloDlg::OnBnClickedOptions);
    onClick("button1056", &CFerloDlg::OnBnClickedCompare);
    for (QPushButton* browse : {onClick("button1052", &CFerloDlg::OnBnClickedBrowse1),
                                onClick("button1053", &CFerloDlg::OnBnClickedBrowse2)}) {
        browse->setToolTip(QLatin1String(kBrowseTip));
        browse->setToolTipDuration(10 * kToolTipDelayMs);
    }
    onClick("button1057", &CFerloDlg::OnBnClickedExport);
    onClick("button1014", &CFerloDlg::OnBnClickedAbout);
    for (ResultPane* pane : {m_pane1, m_pane2}) {
        connect(pane, &ResultPane::copyRequested, this,
                [this](const QString& text) { m_platform.SetClipboardText(text); });
    }
    BuildExtras();
}

CFerloDlg::~CFerloDlg() {
    // Destroying a joinable std::thread ends the program, and the worker uses members of this
    // object, so its end is awaited here.
    if (m_worker.joinable()) m_worker.join();
}

int CFerloDlg::DoModal() {
    OnInitDialog();
    return m_platform.RunModal(*this);
}

void CFerloDlg::OnInitDialog() {
    setWindowIcon(m_hIcon);
    // Loaded before the steps below, which take the update settings and iniPath from it.
    m_pOptions = m_settingsFile.empty() ? std::make_unique<CompareOptions>()
                                        : std::make_unique<CompareOptions>(m_settingsFile);
    if (m_pOptions->autoCheckUpdate != 0) {
        StartUpdateCheckThread(m_platform, m_pOptions->updatePageUrl);
    }
    m_status.store(0, std::memory_order_relaxed);
    m_editFile1->setFocus();
    m_windowSettings = WindowSettings::Load(m_pOptions->iniPath);
    RestoreGeometry();
    FillRecentMenu();
    if (!m_startPaths.isEmpty()) {
        m_strFile1 = m_startPaths.value(0);
        m_strFile2 = m_startPaths.value(1);
        PushPaths();
        // Once the window is up, so that a message box has it as its owner.
        if (m_startPaths.size() >= 2) {
            QTimer::singleShot(0, this, &CFerloDlg::OnBnClickedCompare);
        }
    }
}

void CFerloDlg::PushPaths() {
    m_editFile1->setText(m_strFile1);
    m_editFile2->setText(m_strFile2);
}

void CFerloDlg::ClearPanes() {
    // The views let go of the model before its rows are replaced.
    m_paneLink->Show(nullptr, nullptr);
    ShowModel(nullptr);
    m_model = {};
    SetNote({});
}

void CFerloDlg::Browse(QString& target) {
    const std::optional<QString> path = m_platform.OpenFileDialog(
        this,
        {QStringLiteral("exe"), QString(), ParseFilterText(QString::fromUtf8(kBrowseFilter))});
    if (!path) return;
    target = *path;
    PushPaths();
}

void CFerloDlg::OnBnClickedBrowse1() {
    Browse(m_strFile1);
}

void CFerloDlg::OnBnClickedBrowse2() {
    Browse(m_strFile2);
}

void CFerloDlg::OnDropFiles(const QStringList& paths) {
    if (paths.isEmpty()) return;
    const QFileInfo first(paths.constFirst());
    // The first item decides, before anything is cleared: a folder or something that is not a
    // local file leaves the window as it was.
    if (paths.constFirst().isEmpty() || !first.exists() || first.isDir()) return;
    ClearPanes();
    // A single file goes to File 1 if that is empty, else it replaces File 2; from an empty window
    // two single drops fill both.
    if (paths.size() == 1) {
        (m_strFile1.isEmpty() ? m_strFile1 : m_strFile2) = paths.constFirst();
    } else {
        m_strFile1 = paths[0];
        m_strFile2 = paths[1];
    }
    PushPaths();
}

void CFerloDlg::OnBnClickedCompare() {
    // The job belongs to the worker while it runs; meanwhile the button stops it.
    if (Comparing()) {
        OnStop();
        return;
    }
    if (m_strFile1.isEmpty() || m_strFile2.isEmpty() || m_strFile1 == m_strFile2) {
        m_platform.MessageBox(this, QStringLiteral("Please select files at first."));
        return;
    }
    ClearPanes();
    // A finished std::thread stays joinable until joined, and assigning a new one over it would
    // end the program.
    if (m_worker.joinable()) m_worker.join();  // already past its last act
    // Copied once, so that changing the options during the run does not change which mode this run
    // counts as.
    m_runAligned = m_pOptions->alignedMode != 0;
    // On failure the pair is not remembered and no timer starts, so Comparing() stays false; the
    // panes are already cleared by then.
    if (!(m_runAligned ? StartAligned() : StartNormalOrHard())) return;
    m_windowSettings.RememberPair(m_strFile1.toStdString(), m_strFile2.toStdString());
    FillRecentMenu();
    m_timer.Set(this, kTimerPeriodMs);
    ShowRunning(true);
}

bool CFerloDlg::StartNormalOrHard() {
    m_job.FreeFiles();
    m_job.Reset();
    if (m_pOptions->singleSection != 0) {
        CSelectSection select(m_platform, this);
        select.path1 = m_strFile1;
        select.path2 = m_strFile2;
        // Leaving the section choice without OK ends the start with no message from here.
        if (select.DoModal() != kModalOk) return false;
        m_job.section1 = select.section1;
        m_job.section2 = select.section2;
    }
    m_job.singleSection = m_pOptions->singleSection;
    m_job.scanMode = m_pOptions->scanMode;
    if (!m_job.OpenFiles(ToPath(m_strFile1), ToPath(m_strFile2))) {
        m_platform.MessageBox(this, QStringLiteral("Failed to open File."));
        return false;
    }
    // Set before the thread starts: a quick worker could otherwise store its end first and have it
    // overwritten by CmpRunning.
    m_status.store(CmpRunning, std::memory_order_relaxed);
    m_worker = m_platform.StartWorker([this] { CompareThreadProc(m_job, m_status); });
    return true;
}

// Aligned mode compares the whole images: the compare range does not apply.
bool CFerloDlg::StartAligned() {
    m_alignedFile1 = LoadFile(ToPath(m_strFile1));
    m_alignedFile2 = LoadFile(ToPath(m_strFile2));
    // A length of 0 counts as not opened, so an empty file gets this message too.
    if (m_alignedFile1->length == 0 || m_alignedFile2->length == 0) {
        m_platform.MessageBox(this, QStringLiteral("Failed to open File."));
        return false;
    }
    // Reset while no worker runs; OnStop sets the cancel flag in both modes, so it can still be
    // set from an earlier run.
    m_alignedProgress.pos.store(0, std::memory_order_relaxed);
    m_alignedProgress.range.store(0, std::memory_order_relaxed);
    m_alignedProgress.cancel.store(false, std::memory_order_relaxed);
    m_status.store(CmpRunning, std::memory_order_relaxed);
    m_worker = m_platform.StartWorker([this] {
        m_alignedRun =
            aligned::CompareAligned(*m_alignedFile1, *m_alignedFile2, {}, &m_alignedProgress);
        // The result is written first and the status stored with release, so a reader that sees
        // the end through Status(), an acquire load, also sees the whole of m_alignedRun. Any code
        // but Cancelled becomes CmpOk; the details stay in m_alignedRun.code.
        m_status.store(m_alignedRun.code == aligned::AlignedCode::Cancelled ? CmpCancelled : CmpOk,
                       std::memory_order_release);
    });
    return true;
}

void CFerloDlg::OnStop() {
    // Both flags are set without asking which mode runs. This only asks: Comparing() stays true
    // until a tick sees the worker's end.
    m_job.cancel.store(true, std::memory_order_relaxed);
    m_alignedProgress.cancel.store(true, std::memory_order_relaxed);
}

void CFerloDlg::OnClose() {
    // Goes by the status word, not Comparing(): once the worker has stored its end the window may
    // close, even if no tick has seen it yet.
    if (Status() == CmpRunning) {
        m_platform.MessageBox(this, QStringLiteral("Comparing...\nPatient..."));
        return;
    }
    // The options are released last because iniPath is read from them; a second call finds none
    // and saves nothing.
    if (m_pOptions) {
        m_pOptions->Save();
        KeepGeometry();
        m_windowSettings.Save(m_pOptions->iniPath);
        m_pOptions.reset();
    }
    // Calls the base's done() directly, as reject() is overridden to come back here.
    QDialog::done(QDialog::Rejected);
}

void CFerloDlg::OnBnClickedAbout() {
    CAboutDlg about(this);
    m_platform.RunModal(about);
}

void CFerloDlg::OnBnClickedOptions() {
    CSettingCmp settings(m_platform, this);
    settings.options = m_pOptions.get();
    settings.DoModal();
}

void CFerloDlg::accept() {
    OnClose();
}

void CFerloDlg::reject() {
    OnClose();
}

void CFerloDlg::closeEvent(QCloseEvent* event) {
    // Ignored in every case: the window goes away through done() in OnClose, or stays when that
    // refuses.
    event->ignore();
    OnClose();
}

void CFerloDlg::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter comes with the keypad modifier; it is the same key to the user.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Enter presses the focused button; anywhere else it asks the window to close.
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget())) {
            button->click();
        } else {
            OnClose();
        }
        return;
    }
    // Caught before QDialog sees it, which would turn Escape into reject() and so into the message
    // of OnClose.
    if (event->matches(QKeySequence::Cancel) && Comparing()) {
        OnStop();
        return;
    }
    QDialog::keyPressEvent(event);  // Escape: reject(), the guarded close
}

void CFerloDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CFerloDlg::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CFerloDlg::dropEvent(QDropEvent* event) {
    QStringList paths;
    // toLocalFile gives an empty string for a URL that is not a local file; OnDropFiles turns the
    // drop away when that comes first.
    for (const QUrl& url : event->mimeData()->urls()) paths << url.toLocalFile();
    OnDropFiles(paths);
    event->acceptProposedAction();
}

void CFerloDlg::timerEvent(QTimerEvent* event) {
    if (m_timer.Owns(event->timerId())) {
        OnTimer();
    } else {
        QDialog::timerEvent(event);
    }
}

}  // namespace ferlo
