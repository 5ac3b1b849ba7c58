/*
 * Shows one side of a result as lines of text with a caret and a line selection, plus a gutter and
 * tints once a model is set. The vertical scroll bar counts lines and its value is the first
 * visible one; the horizontal bar counts pixels. Keys and mouse share one path: Cursor() gathers
 * scroll value, caret and anchor, the core functions work out the next cursor, and Show() writes
 * it back. Lines and model are kept as pointers and must stay alive while set. A change to the
 * line count, content width, gutter or size has to be followed by UpdateScrollBars.
 */
#include "ui/qt/result_pane.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <array>
#include <limits>

#include "ui/core/gutter.h"
#include "ui/qt/line_colours.h"

namespace ferlo {

namespace {

constexpr int kMarginPixels = 2;

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int ClampToInt(std::size_t value) {
    // Scroll bars work in int, so a larger count stops at the int maximum instead of wrapping to a
    // negative value.
    return static_cast<int>(std::min<std::size_t>(value, std::numeric_limits<int>::max()));
}

struct KeyOfPane {
    int qtKey;
    core::PaneKey key;
};
constexpr std::array<KeyOfPane, 8> kPaneKeys{{
    {Qt::Key_Up, core::PaneKey::Up},
    {Qt::Key_Down, core::PaneKey::Down},
    {Qt::Key_PageUp, core::PaneKey::PageUp},
    {Qt::Key_PageDown, core::PaneKey::PageDown},
    {Qt::Key_Home, core::PaneKey::Home},
    {Qt::Key_End, core::PaneKey::End},
    {Qt::Key_Left, core::PaneKey::Left},
    {Qt::Key_Right, core::PaneKey::Right},
}};

std::optional<core::PaneKey> PaneKeyOf(int qtKey) {
    for (const KeyOfPane& entry : kPaneKeys) {
        if (entry.qtKey == qtKey) return entry.key;
    }
    // keyPressEvent hands keys without an entry to the base class.
    return std::nullopt;
}

}  // namespace

ResultPane::ResultPane(QWidget* parent) : QAbstractScrollArea(parent) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    // Bars that came and went would change the viewport's size, and with it the page steps and
    // ranges.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setCursor(Qt::IBeamCursor);
    // Above the lines: which file the pane shows and the form of the gutter's addresses.
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("gutterLabel"));
    m_label->setIndent(kMarginPixels);
    setViewportMargins(0, LineHeight() + 2, 0, 0);
    SetAddressForm(m_form);
}

void ResultPane::SetLines(const LineStore* lines) {
    m_lines = lines;
    std::size_t longest = 0;
    if (lines != nullptr) {
        // The length is in UTF-8 bytes, so a two-byte character counts as two columns and the
        // content width can exceed the visible text.
        for (const std::string_view line : *lines) longest = std::max(longest, line.size());
    }
    m_longest = ClampToInt(longest);
    // Drops any wider width set for the previous lines; SetContentColumns can widen it again
    // afterwards.
    m_columns = m_longest;
    m_caret = 0;
    m_anchor = 0;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    UpdateScrollBars();
    viewport()->update();
}

std::size_t ResultPane::LineCount() const {
    return m_lines == nullptr ? 0 : m_lines->size();
}

QString ResultPane::LineText(std::size_t index) const {
    // An index past the end, or a pane without lines, gives an empty text.
    if (index >= LineCount()) return {};
    return Utf8((*m_lines)[index]);
}

void ResultPane::SetContentColumns(int columns) {
    // A smaller request is raised to the pane's own longest line, which stays reachable by
    // scrolling.
    m_columns = std::max(columns, m_longest);
    UpdateScrollBars();
}

void ResultPane::SetModel(const core::ResultModel* model, core::Side side) {
    m_model = model;
    m_side = side;
    // The label, the address digits and thus the gutter's width depend on model and side, so they
    // are worked out again.
    SetAddressForm(m_form);
}

void ResultPane::SetAddressForm(core::AddressForm form) {
    m_form = form;
    m_label->setText(QString::fromStdString(core::GutterLabel(m_side, form)));
    // The 8 without a model takes up no room, as GutterWidth is 0 then.
    m_addressChars = m_model != nullptr ? core::AddressDigits(*m_model, m_side, form) : 8;
    UpdateScrollBars();
    viewport()->update();
}

void ResultPane::SetMatch(std::optional<std::pair<int, core::TextSpan>> match) {
    m_match = match;
    viewport()->update();
}

std::optional<core::LineKind> ResultPane::KindAt(std::size_t index) const {
    // The pane can hold more lines than the model has rows; those extra lines have no kind and no
    // gutter text.
    if (m_model == nullptr || index >= m_model->RowCount()) return std::nullopt;
    return m_model->SideKind(index, m_side);
}

QString ResultPane::GutterText(std::size_t index) const {
    const std::optional<core::LineKind> kind = KindAt(index);
    if (!kind) return {};
    return QString::fromStdString(core::GutterText(*m_model, index, m_side, m_form));
}

void ResultPane::AttachStrip(QWidget* strip, int width) {
    m_strip = strip;
    m_stripWidth = width;
    strip->setParent(this);
    // The right margin frees the room in which resizeEvent places the strip.
    setViewportMargins(0, LineHeight() + 2, width, 0);
    strip->show();
}

int ResultPane::GutterWidth() const {
    if (m_model == nullptr) return 0;
    return (m_addressChars + core::kGutterExtraChars) * CharWidth();
}

QString ResultPane::SelectedText() const {
    // Without lines, caret and anchor still hold 0, a line that does not exist.
    if (LineCount() == 0) return {};
    QString text;
    const core::PaneCursor cursor = Cursor();
    // Both ends are included, and the last line gets its line feed too.
    for (int line = cursor.SelectionFirst(); line <= cursor.SelectionLast(); ++line) {
        text += LineText(static_cast<std::size_t>(line)) + QLatin1Char('\n');
    }
    return text;
}

int ResultPane::LineHeight() const {
    // At least 1, because VisibleLines and LineAt divide by it.
    return std::max(1, fontMetrics().height());
}

int ResultPane::CharWidth() const {
    return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M')));
}

int ResultPane::VisibleLines() const {
    // Counts whole lines: 205 pixels at 20 per line give 10, and paintEvent adds the cut-off one
    // below.
    return std::max(1, viewport()->height() / LineHeight());
}

int ResultPane::LineAt(const QPoint& point) const {
    return verticalScrollBar()->value() + std::max(0, point.y()) / LineHeight();
}

void ResultPane::UpdateScrollBars() {
    QScrollBar* vertical = verticalScrollBar();
    const int visible = VisibleLines();
    // The last position shows a full page: 100 lines with 30 visible give 0 to 70. When everything
    // fits, the range is 0 to 0.
    vertical->setRange(0, std::max(0, ClampToInt(LineCount()) - visible));
    vertical->setPageStep(visible);
    vertical->setSingleStep(1);

    QScrollBar* horizontal = horizontalScrollBar();
    // The gutter does not scroll, so only the text beside it counts: 120 columns of 8 pixels plus
    // the two margins make 964, and 600 visible pixels leave a range of 0 to 364.
    const int contentWidth = m_columns * CharWidth() + 2 * kMarginPixels;
    const int textWidth = std::max(1, viewport()->width() - GutterWidth());
    horizontal->setRange(0, std::max(0, contentWidth - textWidth));
    horizontal->setPageStep(textWidth);
    horizontal->setSingleStep(CharWidth());
}

core::PaneRows ResultPane::Rows() const {
    return {ClampToInt(LineCount()), VisibleLines()};
}

core::PaneCursor ResultPane::Cursor() const {
    return {verticalScrollBar()->value(), m_caret, m_anchor};
}

void ResultPane::Show(const core::PaneCursor& cursor) {
    // Caret and anchor are stored before the scroll bar moves, because setValue signals at once
    // and a listener may read the pane.
    m_caret = cursor.caret;
    m_anchor = cursor.anchor;
    verticalScrollBar()->setValue(cursor.first);
    // Needed even though scrolling repaints: a caret that moves within the visible lines leaves
    // the scroll value unchanged.
    viewport()->update();
}

void ResultPane::MoveCaret(int line, bool extendSelection) {
    Show(core::CaretTo(Cursor(), line, extendSelection, Rows()));
}

void ResultPane::ShowLine(int line) {
    Show(core::ShowRow(line, Rows()));
}

void ResultPane::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPalette& colours = palette();
    const int lineHeight = LineHeight();
    const int ascent = fontMetrics().ascent();
    const int first = verticalScrollBar()->value();
    const int x = kMarginPixels - horizontalScrollBar()->value();
    const core::PaneCursor cursor = Cursor();
    const int count = ClampToInt(LineCount());
    // The <= paints one row beyond the whole visible lines, for the part of a line at the bottom
    // edge.
    for (int row = 0, line = first; row <= VisibleLines() && line < count; ++row, ++line) {
        const int y = row * lineHeight;
        const bool selected = cursor.Selects(line);
        if (selected) {
            painter.fillRect(0, y, viewport()->width(), lineHeight, colours.highlight());
        }
        // Lines beyond the model's rows are drawn plain, without tint or gutter.
        if (m_model != nullptr && static_cast<std::size_t>(line) < m_model->RowCount()) {
            PaintModelLine(painter, line, y, x, selected);
        } else {
            painter.setPen(selected ? colours.color(QPalette::HighlightedText)
                                    : colours.color(QPalette::Text));
            painter.drawText(x, y + ascent, LineText(static_cast<std::size_t>(line)));
        }
        // Painted last and so over the text, which a fully opaque band colour would hide.
        if (line == m_caret) PaintCaretBand(painter, y);
    }
}

void ResultPane::PaintModelLine(QPainter& painter, int line, int y, int x, bool selected) {
    const QPalette& colours = palette();
    const auto row = static_cast<std::size_t>(line);
    const core::LineKind kind = m_model->SideKind(row, m_side);
    const int lineHeight = LineHeight();
    const int ascent = fontMetrics().ascent();
    const int gutter = GutterWidth();
    const int width = viewport()->width();
    // paintEvent has already filled a selected row with the highlight, which a tint would cover.
    if (!selected) painter.fillRect(0, y, width, lineHeight, LineTint(kind));

    const std::string_view text = m_model->Text(row, m_side);
    const std::size_t start = core::TextStart(text);
    painter.save();
    // Text scrolled to the left would otherwise run into the gutter.
    painter.setClipRect(gutter, y, width - gutter, lineHeight);
    const int textX = x + gutter;
    // The spans below are byte offsets into this shortened text, not into the whole line.
    // TextStart must not exceed the line's length, or substr throws.
    const std::string_view shown = text.substr(start);
    if (!selected) {
        // Placed by the measured width of the text before and through each span, so that a
        // tint covers its characters whatever their widths.
        const QFontMetrics metrics = fontMetrics();
        // With 8-pixel characters, a span at byte 4 of length 2 in ASCII text starts at 32 and is
        // 48 - 32 = 16 pixels wide.
        const auto advance = [&metrics, shown](std::size_t bytes) {
            return metrics.horizontalAdvance(Utf8(shown.substr(0, bytes)));
        };
        for (const core::TextSpan& span : core::ShownDifferingSpans(*m_model, row, m_side)) {
            const int left = advance(span.start);
            painter.fillRect(textX + left, y, advance(span.start + span.length) - left, lineHeight,
                             OperandTint(kind));
        }
        // Comes after the operand tints, so the match stays visible where the two overlap, and
        // before the text, which is drawn over both.
        if (m_match && m_match->first == line) {
            const core::TextSpan& span = m_match->second;
            const int left = advance(span.start);
            painter.fillRect(textX + left, y, advance(span.start + span.length) - left, lineHeight,
                             MatchColour());
        }
    }
    painter.setPen(selected ? colours.color(QPalette::HighlightedText)
                            : colours.color(QPalette::Text));
    painter.drawText(textX, y + ascent, Utf8(shown));
    painter.restore();

    painter.setPen(selected ? colours.color(QPalette::HighlightedText)
                            : colours.color(QPalette::PlaceholderText));
    // Drawn after restore() has lifted the clip, at a fixed x, so the addresses stay put while the
    // text scrolls sideways.
    painter.drawText(kMarginPixels, y + ascent, GutterText(row));
}

// The caret's row (the current difference, the line found): a band over the row and a frame
// around it, stronger while the pane has the focus.
void ResultPane::PaintCaretBand(QPainter& painter, int y) {
    const int lineHeight = LineHeight();
    const int width = viewport()->width();
    painter.fillRect(0, y, width, lineHeight, CaretBand(hasFocus()));
    painter.setPen(QPen(CaretFrame(hasFocus()), 2));
    painter.setBrush(Qt::NoBrush);
    // The two-pixel pen is centred on the rectangle's edge; the inset of 1 keeps the whole frame
    // inside the row, so it does not spill onto its neighbours.
    painter.drawRect(1, y + 1, width - 2, lineHeight - 2);
}

void ResultPane::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The label's room above the lines follows the pane's font.
    const int labelHeight = LineHeight() + 2;
    setViewportMargins(0, labelHeight, m_strip != nullptr ? m_stripWidth : 0, 0);
    const QRect inside = contentsRect();
    m_label->setGeometry(inside.left(), inside.top(), inside.width(), labelHeight);
    if (m_strip != nullptr) {
        // Read after the margins are set, since they decide the viewport's place. QRect::right()
        // is the last pixel inside, so the strip starts one further on.
        const QRect area = viewport()->geometry();
        m_strip->setGeometry(area.right() + 1, area.top(), m_stripWidth, area.height());
    }
    // Visible lines and text width follow the new viewport size.
    UpdateScrollBars();
}

void ResultPane::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        // The pane leaves the clipboard to the signal's receiver; in an empty pane the key is used
        // up without a signal.
        if (LineCount() != 0) Q_EMIT copyRequested(SelectedText());
        return;
    }
    // Select All is a platform key combination rather than a single key, so it is matched here and
    // not through kPaneKeys.
    const std::optional<core::PaneKey> key = event->matches(QKeySequence::SelectAll)
                                                 ? core::PaneKey::SelectAll
                                                 : PaneKeyOf(event->key());
    if (!key) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const core::PaneStep step =
        core::StepByKey(Cursor(), *key, (event->modifiers() & Qt::ShiftModifier) != 0,
                        (event->modifiers() & Qt::ControlModifier) != 0, Rows());
    // The cursor covers only the vertical movement; the sideways part of the step is applied to
    // the horizontal bar below.
    Show(step.cursor);
    QScrollBar* horizontal = horizontalScrollBar();
    switch (step.sideways) {
        case core::Sideways::Stay:
            break;
        case core::Sideways::Start:
            horizontal->setValue(0);
            break;
        case core::Sideways::End:
            horizontal->setValue(horizontal->maximum());
            break;
        case core::Sideways::CharBack:
            // One single step is one character width, as set in UpdateScrollBars.
            horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub);
            break;
        case core::Sideways::CharForward:
            horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            break;
    }
    event->accept();
}

void ResultPane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || LineCount() == 0) return;
    // A click in the gutter leaves caret and selection alone. Without a model the gutter has no
    // width, so the click goes to the text.
    if (event->position().x() < GutterWidth()) {
        Q_EMIT gutterClicked();
        return;
    }
    MoveCaret(LineAt(event->position().toPoint()), (event->modifiers() & Qt::ShiftModifier) != 0);
}

void ResultPane::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) == 0 || LineCount() == 0) return;
    // Dragging always extends, so the selection runs from the existing anchor to the line under
    // the pointer.
    MoveCaret(LineAt(event->position().toPoint()), true);
}

void ResultPane::scrollContentsBy(int, int) {
    // Everything is repainted instead of shifted, because the gutter stands still while the text
    // moves sideways.
    viewport()->update();
}

// The caret's band shows the focus.
void ResultPane::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void ResultPane::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

}  // namespace ferlo
