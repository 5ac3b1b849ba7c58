#include "ui/qt/main_window.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "ui/core/dialog_templates.h"
#include "ui/core/section_chooser.h"
#include "ui/core/texts.h"
#include "ui/qt/about_dialog.h"
#include "ui/qt/app_icon.h"
#include "ui/qt/dialog_template.h"
#include "ui/qt/options_dialog.h"
#include "ui/qt/pane_link.h"
#include "ui/qt/result_pane.h"
#include "ui/qt/section_dialog.h"

namespace ferlo {

using core::kMainAnchors;
using core::kMainTemplate;

CFerloDlg::CFerloDlg(Platform& platform, std::filesystem::path settingsFile, QWidget* parent)
    : QDialog(parent),
      m_platform(platform),
      m_hIcon(AppIcon()),
      m_core(platform, *this, std::move(settingsFile)) {
    setWindowTitle(ToQString(core::text::kWindowTitle));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setAcceptDrops(true);
    BuildDialog(*this, core::kMainWidth, core::kMainHeight, kMainTemplate,
                [](const ControlSpec&, QWidget* owner) { return new ResultPane(owner); });
    // The template's size is the initial and the smallest one.
    m_baseSize = size();
    setMinimumSize(m_baseSize);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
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
    m_pane1->SetModel(nullptr, core::Side::Left);  // each pane's side for its label
    m_pane2->SetModel(nullptr, core::Side::Right);
    m_paneLink = new PaneLink(*m_pane1, *m_pane2, this);

    const auto onClick = [this](const char* name, core::Command command) {
        auto* button = findChild<QPushButton*>(QLatin1String(name));
        // The window has no default button; keyPressEvent routes Enter.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this,
                [this, command] { m_core.OnCommand(command); });
        return button;
    };
    onClick("button1058", core::Command::Options);
    onClick("button1056", core::Command::Compare);
    for (QPushButton* browse : {onClick("button1052", core::Command::Browse1),
                                onClick("button1053", core::Command::Browse2)}) {
        browse->setToolTip(ToQString(core::text::kBrowseTip));
        browse->setToolTipDuration(10 * core::kToolTipDelayMs);
    }
    onClick("button1057", core::Command::Export);
    onClick("button1014", core::Command::About);
    for (ResultPane* pane : {m_pane1, m_pane2}) {
        connect(pane, &ResultPane::copyRequested, this,
                [this](const QString& text) { m_platform.SetClipboardText(ToUtf8(text)); });
    }
    BuildExtras();
}

CFerloDlg::~CFerloDlg() = default;

int CFerloDlg::DoModal() {
    OnInitDialog();
    return m_platform.RunModal(*this);
}

void CFerloDlg::OnInitDialog() {
    setWindowIcon(m_hIcon);
    m_editFile1->setFocus();
    std::vector<std::string> paths;
    for (const QString& path : m_startPaths) paths.push_back(ToUtf8(path));
    m_core.OnInitDialog(paths);
}

void CFerloDlg::ShowPaths(std::string_view file1, std::string_view file2) {
    m_editFile1->setText(ToQString(file1));
    m_editFile2->setText(ToQString(file2));
    setWindowTitle(ToQString(core::WindowTitle(file1, file2)));
}

void CFerloDlg::SetCompareCaption(std::string_view caption) {
    m_compare->setText(ToQString(caption));
}

void CFerloDlg::SetTimer(int periodMs) {
    m_timer.Set(this, periodMs);
}

void CFerloDlg::KillTimer() {
    m_timer.Kill();
}

void CFerloDlg::RunOptions(CompareOptions& options) {
    CSettingCmp settings(m_platform, this);
    settings.options = &options;
    settings.DoModal();
}

bool CFerloDlg::RunSectionChooser(core::SectionChooser& chooser) {
    CSelectSection select(m_platform, chooser, this);
    return select.DoModal() == kModalOk;
}

void CFerloDlg::RunAbout() {
    CAboutDlg about(this);
    m_platform.RunModal(about);
}

void CFerloDlg::Post(std::function<void()> task) {
    QTimer::singleShot(0, this, std::move(task));
}

void CFerloDlg::EndWindow() {
    QDialog::done(QDialog::Rejected);
}

// The window has no default button: nothing accepts it but a close request.
void CFerloDlg::accept() {}

// Escape.
void CFerloDlg::reject() {
    m_core.OnCommand(core::Command::Cancel);
}

void CFerloDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    m_core.OnCommand(core::Command::Close);
}

void CFerloDlg::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter comes with the keypad modifier; it is the same key to the user.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Enter presses the focused button; anywhere else the window stays as it is.
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget())) button->click();
        return;
    }
    QDialog::keyPressEvent(event);  // Escape: reject()
}

void CFerloDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CFerloDlg::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CFerloDlg::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls()) paths.push_back(ToUtf8(url.toLocalFile()));
    m_core.OnDropFiles(paths);
    event->acceptProposedAction();
}

void CFerloDlg::timerEvent(QTimerEvent* event) {
    if (m_timer.Owns(event->timerId())) {
        m_core.OnTimer();
    } else {
        QDialog::timerEvent(event);
    }
}

}  // namespace ferlo
