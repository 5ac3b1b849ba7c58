// The main window's own parts beside the template: the splitter with the list of
// differences, the arrow buttons and the note, the Recent menu, the keys; how they all follow
// a resize; the window's place kept between runs; pasting a path.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QUrl>

#include "ui/core/line_marker.h"
#include "ui/dialog_template.h"
#include "ui/difference_list.h"
#include "ui/ferlo_dlg.h"
#include "ui/overview_strip.h"
#include "ui/result_pane.h"

namespace ferlo {

namespace {

using core::Follow;

// Places in dialog units, as the template gives its own.
constexpr core::Box kSplitterUnits{7, 43, 328, 167};
constexpr core::Box kRecentUnits{290, 0, 40, 11};
constexpr core::Box kPreviousUnits{7, 215, 16, 14};
constexpr core::Box kNextUnits{25, 215, 16, 14};
// The note starts four units after the next arrow, which ends at 25 + 16 = 41. Its middle, 217 + 5
// = 222, is level with the arrows' middle, 215 + 7.
constexpr core::Box kNoteUnits{45, 217, 111, 10};
// The list of differences shows once the window is this much wider than at first.
constexpr int kListShownAtPercent = 140;
// The list's share of the splitter's width, handles left out, when it first shows without a stored
// width.
constexpr int kListPercent = 22;

core::Box ToBox(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

QRect ToRect(const core::Box& box) {
    return {box.x, box.y, box.width, box.height};
}

core::Box Pixels(const DialogUnits& units, core::Box box) {
    return ToBox(units.Rect(box.x, box.y, box.width, box.height));
}

// A path from the clipboard: its first line, without enclosing quotes; a file:// address
// becomes its local path.
QString PathFromClipboard(const QString& text) {
    // Trimming also drops the carriage return that a CRLF line leaves before the newline. Text
    // that begins with an empty line gives an empty path.
    QString path = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    // The size test leaves a lone quote as it is, since that one character is both the first and
    // the last.
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"'))) {
        path = path.mid(1, path.size() - 2);
    }
    if (path.startsWith(QLatin1String("file://"))) path = QUrl(path).toLocalFile();
    return path;
}

}  // namespace

// Needs both panes and the two path fields to exist already, since it moves the panes into the
// splitter and puts event filters on the fields.
void CFerloDlg::BuildExtras() {
    const DialogUnits units = DialogUnits::For(font());
    // Sets a widget's first geometry and records it in m_placed, from which PlaceControls works
    // out its later ones.
    const auto place = [this, &units](QWidget* widget, core::Box box, core::Anchor anchor) {
        const core::Box pixels = Pixels(units, box);
        widget->setGeometry(ToRect(pixels));
        m_placed.push_back({widget, pixels, anchor});
    };

    // The two panes side by side in a splitter, half and half, the list of differences
    // before them.
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("paneSplitter"));
    m_splitter->setHandleWidth(std::max(1, units.X(2)));
    // Keeps a pane from being dragged down to nothing; RestoreGeometry likewise accepts stored
    // sizes only when both panes are wider than zero.
    m_splitter->setChildrenCollapsible(false);
    m_list = new QListView(m_splitter);
    m_list->setObjectName(QStringLiteral("differenceList"));
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_entries = new DifferenceList(this);
    m_list->setModel(m_entries);
    m_list->hide();
    // The order fixes the indexes used for the stretch factors and sizes here and in
    // PlaceControls, RestoreGeometry and KeepGeometry: 0 the list, 1 and 2 the panes.
    m_splitter->addWidget(m_list);
    m_splitter->addWidget(m_pane1);
    m_splitter->addWidget(m_pane2);
    // With factor 0 the list keeps its width when the splitter grows, and the two panes share the
    // gain.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setStretchFactor(2, 1);
    place(m_splitter, kSplitterUnits, {Follow::Grow, Follow::Grow});
    // Only one handle counts while the list is hidden: a splitter 506 pixels wide with a handle of
    // 6 gives each pane 250.
    const int paneWidth = (m_splitter->width() - m_splitter->handleWidth()) / 2;
    m_splitter->setSizes({0, paneWidth, paneWidth});
    // The splitter lays out the panes from here on. Entries left in m_placed would make
    // PlaceControls set window coordinates on widgets that now live inside the splitter.
    std::erase_if(m_placed, [this](const Placed& placed) {
        return placed.widget == m_pane1 || placed.widget == m_pane2;
    });
    // Enter on the list is taken in eventFilter: passed on, it would close the window.
    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex& index) { ShowEntry(index.row()); });
    m_list->installEventFilter(this);

    m_strip = new OverviewStrip(*m_pane2->verticalScrollBar());
    m_pane2->AttachStrip(m_strip, std::max(6, units.X(4)));
    connect(m_strip, &OverviewStrip::rowRequested, this, [this](std::size_t row) {
        ShowPlace({row, CurrentPlace().side});
    });
    // A click in either gutter changes the form in both panes, so that their addresses stay
    // comparable.
    for (ResultPane* pane : {m_pane1, m_pane2}) {
        connect(pane, &ResultPane::gutterClicked, this, &CFerloDlg::CycleAddressForm);
    }

    m_recent = new QToolButton(this);
    m_recent->setObjectName(QStringLiteral("recentPairs"));
    m_recent->setText(QStringLiteral("Recent"));
    m_recent->setToolTip(QStringLiteral("The last pairs of files compared"));
    m_recent->setPopupMode(QToolButton::InstantPopup);
    m_recent->setAutoRaise(true);
    m_recent->setAutoFillBackground(true);  // over the group box's frame, as its title is
    m_recentMenu = new QMenu(m_recent);
    m_recent->setMenu(m_recentMenu);
    place(m_recent, kRecentUnits, {Follow::Far, Follow::Near});

    // The click handler copies the direction, because it runs long after this lambda's arguments
    // are gone.
    const auto arrow = [this, &place](const char* name, QStyle::StandardPixmap icon,
                                      const char* tip, core::Box box, core::Direction direction) {
        auto* button = new QPushButton(this);
        button->setObjectName(QLatin1String(name));
        button->setIcon(style()->standardIcon(icon));
        button->setToolTip(QLatin1String(tip));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press an arrow.
        button->setAutoDefault(false);
        // Disabled until SetNote finds at least one hunk in the model.
        button->setEnabled(false);
        connect(button, &QPushButton::clicked, this,
                [this, direction] { OnStepDifference(direction); });
        place(button, box, {Follow::Near, Follow::Far});
        return button;
    };
    m_previous = arrow("previousDifference", QStyle::SP_ArrowUp, "Previous difference (Shift+F8)",
                       kPreviousUnits, core::Direction::Backward);
    m_next = arrow("nextDifference", QStyle::SP_ArrowDown, "Next difference (F8)", kNextUnits,
                   core::Direction::Forward);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("note"));
    place(m_note, kNoteUnits, {Follow::Grow, Follow::Far});

    // The template's tab order, then the window's own controls.
    QList<QWidget*> chain;
    for (const char* name : {"edit1016", "edit1017", "button1052", "button1053", "button1056",
                             "button1057", "edit1009", "edit1010", "button1058", "button1014"}) {
        chain << findChild<QWidget*>(QLatin1String(name));
    }
    chain << m_recent << m_previous << m_next << m_list;
    // setTabOrder links one pair at a time, so the chain is joined link by link: 14 widgets take
    // 13 calls.
    for (qsizetype i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);

    // A QShortcut works window-wide by default, so these keys act whichever control in the window
    // has the focus.
    const auto key = [this](QKeySequence sequence, auto handler) {
        auto* shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    key(QKeySequence(Qt::Key_F8), [this] { OnStepDifference(core::Direction::Forward); });
    key(QKeySequence(Qt::SHIFT | Qt::Key_F8),
        [this] { OnStepDifference(core::Direction::Backward); });
    key(QKeySequence(Qt::CTRL | Qt::Key_G), [this] { OnGoToAddress(); });
    key(QKeySequence::Find, [this] { OnFind(); });
    key(QKeySequence(Qt::Key_F3), [this] { OnFindAgain(core::Direction::Forward); });
    key(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { OnFindAgain(core::Direction::Backward); });
    for (QLineEdit* edit : {m_editFile1, m_editFile2}) edit->installEventFilter(this);
}

// The panes, the strip and the list all get the same model by pointer, so it has to outlive their
// use of it; ShowResult passes the member m_model. The address form comes from the settings, so a
// form chosen by a gutter click carries over to the next result.
void CFerloDlg::ShowModel(const core::ResultModel* model) {
    const auto form = static_cast<core::AddressForm>(m_windowSettings.addressForm);
    m_pane1->SetModel(model, core::Side::Left);
    m_pane2->SetModel(model, core::Side::Right);
    m_pane1->SetAddressForm(form);
    m_pane2->SetAddressForm(form);
    m_strip->SetModel(model);
    m_entries->SetModel(model);
}

void CFerloDlg::CycleAddressForm() {
    const core::AddressForm next =
        core::NextAddressForm(static_cast<core::AddressForm>(m_windowSettings.addressForm));
    m_windowSettings.addressForm = static_cast<int>(next);
    m_pane1->SetAddressForm(next);
    m_pane2->SetAddressForm(next);
}

// Growth is measured from the base size and applied to the recorded boxes, not to the current
// geometry, so rounding doesn't add up over many resizes.
void CFerloDlg::PlaceControls() {
    const int grownWidth = width() - m_baseSize.width();
    const int grownHeight = height() - m_baseSize.height();
    for (const Placed& placed : m_placed) {
        placed.widget->setGeometry(
            ToRect(core::Resized(placed.base, placed.anchor, grownWidth, grownHeight)));
    }
    // Multiplied out to stay in whole numbers: with a base width of 700 the list shows from 980
    // pixels on, and 979 is still too narrow.
    const bool showList = width() * 100 >= m_baseSize.width() * kListShownAtPercent;
    if (showList != m_list->isVisible()) {
        m_list->setVisible(showList);
        // The split is worked out only once. Later the list comes back with the width the splitter
        // holds for it, whether dragged by the user or restored.
        if (showList && !m_listSized) {
            // Two handles now, as three parts are visible. With 1000 pixels left for them the list
            // gets 220 and each pane 390.
            const int panes = m_splitter->width() - 2 * m_splitter->handleWidth();
            const int list = panes * kListPercent / 100;
            m_splitter->setSizes({list, (panes - list) / 2, (panes - list) / 2});
            m_listSized = true;
        }
    }
}

void CFerloDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceControls();
}

void CFerloDlg::ShowRunning(bool running) {
    m_compare->setText(running ? QStringLiteral("Stop") : QStringLiteral("Compare"));
    for (QWidget* idle : {static_cast<QWidget*>(m_previous), static_cast<QWidget*>(m_next),
                          static_cast<QWidget*>(m_note)}) {
        idle->setVisible(!running);
    }
    if (running) SetNote({});
}

// Without a stored place, or when FitToScreens finds no fitting one, the window and the splitter
// both stay as they were built.
void CFerloDlg::RestoreGeometry() {
    if (!m_windowSettings.place) return;
    const std::vector<int>& sizes = m_windowSettings.splitter;
    const WindowPlace& stored = *m_windowSettings.place;
    std::vector<core::Box> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens.push_back(ToBox(screen->availableGeometry()));
    }
    const std::optional<core::Box> fitted = core::FitToScreens(
        {stored.x, stored.y, stored.width, stored.height}, screens,
        {0, 0, m_baseSize.width(), m_baseSize.height()}, fontMetrics().height() + 8);
    if (!fitted) return;
    setGeometry(ToRect(*fitted));
    // A hidden list keeps its stored width for when it shows.
    if (sizes.size() == 3 && sizes[1] > 0 && sizes[2] > 0) {
        m_splitter->setSizes({sizes[0], sizes[1], sizes[2]});
        // Stored sizes of 0, 400, 400 come from a run where the list was hidden: the flag stays
        // false and PlaceControls still gives the list its first width. With 180, 300, 300 the
        // list keeps 180.
        m_listSized = sizes[0] > 0;
    }
    // Set after the normal geometry, so that leaving the maximized state returns to the stored
    // rectangle.
    if (stored.maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void CFerloDlg::KeepGeometry() {
    // For a maximized window the rectangle it would return to is kept, not the one filling the
    // screen; the maximized state is stored beside it.
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    m_windowSettings.place =
        WindowPlace{normal.x(), normal.y(), normal.width(), normal.height(), isMaximized()};
    m_windowSettings.splitter.clear();
    // A hidden list reports 0 here, which RestoreGeometry reads as not sized yet.
    for (const int size : m_splitter->sizes()) m_windowSettings.splitter.push_back(size);
}

void CFerloDlg::FillRecentMenu() {
    // Clearing deletes the actions the menu owns, and their connections go with them, so refilling
    // leaves no old handlers behind.
    m_recentMenu->clear();
    for (const RecentFiles& pair : m_windowSettings.recent) {
        const QString file1 = QString::fromStdString(pair.file1);
        const QString file2 = QString::fromStdString(pair.file2);
        QAction* action = m_recentMenu->addAction(file1 + QStringLiteral("   |   ") + file2);
        // The paths are captured by value: the handler must not depend on the recent list, which
        // may change while the menu stands.
        connect(action, &QAction::triggered, this, [this, file1, file2] {
            m_strFile1 = file1;
            m_strFile2 = file2;
            PushPaths();
        });
    }
    m_recent->setEnabled(!m_windowSettings.recent.empty());
}

// Replaces the whole path instead of inserting at the cursor. A clipboard that yields no path
// leaves the old one untouched.
void CFerloDlg::OnPastePath(QString& target) {
    const QString path = PathFromClipboard(m_platform.ClipboardText());
    if (path.isEmpty()) return;
    target = path;
    PushPaths();
}

// Receives the events of the list and of the two path fields. Returning true ends the event here;
// false lets the watched widget handle it.
bool CFerloDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_list && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        // With no current entry the row is -1, which ShowEntry ignores; the key is swallowed all
        // the same.
        ShowEntry(m_list->currentIndex().row());
        return true;
    }
    // Covers all the platform's paste keys, not just Ctrl+V. For the list the result is false, so
    // the key goes on to it.
    if (key->matches(QKeySequence::Paste)) {
        if (watched == m_editFile1) OnPastePath(m_strFile1);
        if (watched == m_editFile2) OnPastePath(m_strFile2);
        return watched == m_editFile1 || watched == m_editFile2;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace ferlo
