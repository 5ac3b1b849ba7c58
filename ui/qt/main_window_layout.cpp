// The main window's own parts beside the template: the splitter with the list of
// differences, the arrow buttons and the note, the Recent menu, the keys (Ctrl+V in a path
// field among them); how they all follow a resize; the window's place kept between runs.
#include <QAction>
#include <QApplication>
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

#include "ui/core/dialog_templates.h"
#include "ui/core/texts.h"
#include "ui/qt/dialog_template.h"
#include "ui/qt/difference_list.h"
#include "ui/qt/main_window.h"
#include "ui/qt/overview_strip.h"
#include "ui/qt/result_pane.h"

namespace ferlo {

namespace {

core::Box ToBox(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

QRect ToRect(const core::Box& box) {
    return {box.x, box.y, box.width, box.height};
}

core::Box Pixels(const DialogUnits& units, core::Box box) {
    return ToBox(units.Rect(box.x, box.y, box.width, box.height));
}

Qt::Key QtKey(core::Key key) {
    switch (key) {
        case core::Key::F3:
            return Qt::Key_F3;
        case core::Key::F8:
            return Qt::Key_F8;
        case core::Key::F9:
            return Qt::Key_F9;
        case core::Key::G:
            return Qt::Key_G;
        case core::Key::F:
            return Qt::Key_F;
        case core::Key::Escape:
            return Qt::Key_Escape;
    }
    return Qt::Key_unknown;
}

}  // namespace

void CFerloDlg::BuildExtras() {
    const DialogUnits units = DialogUnits::For(font());
    const auto place = [this, &units](QWidget* widget, core::Box box, core::Anchor anchor) {
        const core::Box pixels = Pixels(units, box);
        widget->setGeometry(ToRect(pixels));
        m_placed.push_back({widget, pixels, anchor});
    };

    // The two panes side by side in a splitter, half and half, the list of differences
    // before them.
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("paneSplitter"));
    m_splitter->setHandleWidth(std::max(1, units.X(core::kSplitterHandleUnits)));
    m_splitter->setChildrenCollapsible(false);
    m_list = new QListView(m_splitter);
    m_list->setObjectName(QStringLiteral("differenceList"));
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_entries = new DifferenceList(this);
    m_list->setModel(m_entries);
    m_list->hide();
    m_splitter->addWidget(m_list);
    m_splitter->addWidget(m_pane1);
    m_splitter->addWidget(m_pane2);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setStretchFactor(2, 1);
    place(m_splitter, core::kSplitterUnits, core::kSplitterAnchor);
    const int paneWidth = (m_splitter->width() - m_splitter->handleWidth()) / 2;
    m_splitter->setSizes({0, paneWidth, paneWidth});
    std::erase_if(m_placed, [this](const Placed& placed) {
        return placed.widget == m_pane1 || placed.widget == m_pane2;
    });
    // Enter on the list is taken in eventFilter: passed on, it would close the window.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        m_core.OnListEntry(static_cast<std::size_t>(index.row()));
    });
    m_list->installEventFilter(this);

    m_strip = new OverviewStrip(*m_pane2->verticalScrollBar());
    m_pane2->AttachStrip(m_strip, std::max(6, units.X(core::kStripUnits)));
    connect(m_strip, &OverviewStrip::rowRequested, this,
            [this](std::size_t row) { m_core.OnOverviewRow(row); });
    for (ResultPane* pane : {m_pane1, m_pane2}) {
        connect(pane, &ResultPane::gutterClicked, this, [this] { m_core.OnCycleAddressForm(); });
    }

    m_recent = new QToolButton(this);
    m_recent->setObjectName(QStringLiteral("recentPairs"));
    m_recent->setText(ToQString(core::text::kRecent));
    m_recent->setToolTip(ToQString(core::text::kRecentTip));
    m_recent->setPopupMode(QToolButton::InstantPopup);
    m_recent->setAutoRaise(true);
    m_recent->setAutoFillBackground(true);  // over the group box's frame, as its title is
    m_recentMenu = new QMenu(m_recent);
    m_recent->setMenu(m_recentMenu);
    place(m_recent, core::kRecentUnits, core::kRecentAnchor);

    const auto arrow = [this, &place](const char* name, QStyle::StandardPixmap icon,
                                      std::string_view tip, core::Box box, core::Command command) {
        auto* button = new QPushButton(this);
        button->setObjectName(QLatin1String(name));
        button->setIcon(style()->standardIcon(icon));
        button->setToolTip(ToQString(tip));
        button->setAutoDefault(false);
        button->setEnabled(false);
        connect(button, &QPushButton::clicked, this,
                [this, command] { m_core.OnCommand(command); });
        place(button, box, core::kArrowAnchor);
        return button;
    };
    m_previous = arrow("previousDifference", QStyle::SP_ArrowUp, core::text::kPreviousTip,
                       core::kPreviousUnits, core::Command::PreviousDifference);
    m_next = arrow("nextDifference", QStyle::SP_ArrowDown, core::text::kNextTip, core::kNextUnits,
                   core::Command::NextDifference);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setTextFormat(Qt::RichText);
    m_summary->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(m_summary, &QLabel::linkActivated, this, [this](const QString& link) {
        m_core.OnSummaryEntry(static_cast<std::size_t>(link.toULongLong()));
    });
    place(m_summary, core::kSummaryUnits, core::kSummaryAnchor);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("note"));
    place(m_note, core::kNoteUnits, core::kNoteAnchor);

    // The template's tab order, then the window's own controls.
    QList<QWidget*> chain;
    for (const char* name : {"edit1016", "edit1017", "button1052", "button1053", "button1056",
                             "button1057", "edit1009", "edit1010", "button1058", "button1014"}) {
        chain << findChild<QWidget*>(QLatin1String(name));
    }
    chain << m_recent << m_previous << m_next << m_list;
    for (qsizetype i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);

    // Escape reaches reject(), as in every dialog.
    for (const core::KeyBinding& binding : core::kKeyBindings) {
        if (binding.key == core::Key::Escape) continue;
        const QKeyCombination combination(
            (binding.shift ? Qt::ShiftModifier : Qt::NoModifier) |
                (binding.control ? Qt::ControlModifier : Qt::NoModifier),
            QtKey(binding.key));
        auto* shortcut = new QShortcut(QKeySequence(combination), this);
        connect(shortcut, &QShortcut::activated, this,
                [this, command = binding.command] { m_core.OnCommand(command); });
    }
    // Alt+F4 is the window manager's; where none takes it, the window closes on it as well.
    auto* close = new QShortcut(QKeySequence(Qt::AltModifier | Qt::Key_F4), this);
    connect(close, &QShortcut::activated, this, [this] { m_core.OnCommand(core::Command::Close); });
    for (QLineEdit* edit : {m_editFile1, m_editFile2}) edit->installEventFilter(this);
}

void CFerloDlg::PlaceControls() {
    const int grownWidth = width() - m_baseSize.width();
    const int grownHeight = height() - m_baseSize.height();
    for (const Placed& placed : m_placed) {
        placed.widget->setGeometry(
            ToRect(core::Resized(placed.base, placed.anchor, grownWidth, grownHeight)));
    }
    const bool showList = core::DifferenceListShown(width(), m_baseSize.width());
    if (showList != m_list->isVisible()) {
        m_list->setVisible(showList);
        if (showList && !m_listSized) {
            const int panes = m_splitter->width() - 2 * m_splitter->handleWidth();
            const int list = core::DefaultListWidth(panes);
            m_splitter->setSizes({list, (panes - list) / 2, (panes - list) / 2});
            m_listSized = true;
        }
    }
}

void CFerloDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceControls();
}

void CFerloDlg::RestorePlace(const WindowSettings& settings) {
    if (!settings.place) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            setGeometry(
                ToRect(core::FirstWindowPlace(ToBox(screen->availableGeometry()),
                                              {0, 0, m_baseSize.width(), m_baseSize.height()})));
        }
        return;
    }
    const WindowPlace& stored = *settings.place;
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
    if (const std::optional<core::SplitterSizes> sizes = core::KeptSplitter(settings)) {
        m_splitter->setSizes({sizes->list, sizes->pane1, sizes->pane2});
        m_listSized = sizes->list > 0;
    }
    if (stored.maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void CFerloDlg::KeepPlace(WindowSettings& settings) {
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    settings.place =
        WindowPlace{normal.x(), normal.y(), normal.width(), normal.height(), isMaximized()};
    settings.splitter.clear();
    for (const int size : m_splitter->sizes()) settings.splitter.push_back(size);
}

void CFerloDlg::ShowRecent(const std::vector<RecentFiles>& pairs) {
    m_recentMenu->clear();
    for (std::size_t index = 0; index < pairs.size(); ++index) {
        QAction* action = m_recentMenu->addAction(ToQString(core::RecentPairText(pairs[index])));
        connect(action, &QAction::triggered, this, [this, index] { m_core.OnRecentPair(index); });
    }
    m_recent->setEnabled(!pairs.empty());
}

bool CFerloDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_list && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        if (m_list->currentIndex().isValid()) {
            m_core.OnListEntry(static_cast<std::size_t>(m_list->currentIndex().row()));
        }
        return true;
    }
    if (key->matches(QKeySequence::Paste)) {
        if (watched == m_editFile1) m_core.OnPastePath(core::PathField::File1);
        if (watched == m_editFile2) m_core.OnPastePath(core::PathField::File2);
        return watched == m_editFile1 || watched == m_editFile2;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace ferlo
