#include "ui/result_pane.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <limits>

#include "ui/core/gutter.h"
#include "ui/core/operand_diff.h"
#include "ui/line_colours.h"

namespace ferlo {

namespace {

constexpr int kMarginPixels = 2;

// The length is passed because a string_view need not end in a zero byte. One byte gives one
// character, so byte offsets serve as columns.
QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

int ClampToInt(std::size_t value) {
    return static_cast<int>(std::min<std::size_t>(value, std::numeric_limits<int>::max()));
}

}  // namespace

ResultPane::ResultPane(QWidget* parent) : QAbstractScrollArea(parent) {
    // Widths are computed as character count times one character's width, which a proportional
    // font would break.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setCursor(Qt::IBeamCursor);
    UpdateScrollBars();
}

void ResultPane::SetLines(const LineStore* lines) {
    m_lines = lines;
    std::size_t longest = 0;
    if (lines != nullptr) {
        for (const std::string_view line : *lines) longest = std::max(longest, line.size());
    }
    m_longest = ClampToInt(longest);
    // Drops any shared width set before, so SetContentColumns must be called after this.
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
    if (index >= LineCount()) return {};
    const std::string_view line = (*m_lines)[index];
    return QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
}

void ResultPane::SetContentColumns(int columns) {
    m_columns = std::max(columns, m_longest);
    UpdateScrollBars();
}

void ResultPane::SetModel(const core::ResultModel* model, core::Side side) {
    m_model = model;
    m_side = side;
    // Applies the current form again, since the address width depends on the new model and side;
    // this also updates the bars and repaints.
    SetAddressForm(m_form);
}

void ResultPane::SetAddressForm(core::AddressForm form) {
    m_form = form;
    m_addressChars = m_model != nullptr ? core::AddressDigits(*m_model, m_side, form) : 8;
    UpdateScrollBars();
    viewport()->update();
}

std::optional<core::LineKind> ResultPane::KindAt(std::size_t index) const {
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
    // The pane becomes the strip's parent and deletes it with itself. Changing the parent hides a
    // widget, hence the show() below.
    strip->setParent(this);
    setViewportMargins(0, 0, width, 0);
    strip->show();
}

int ResultPane::GutterWidth() const {
    if (m_model == nullptr) return 0;
    return (m_addressChars + core::kGutterExtraChars) * CharWidth();
}

QString ResultPane::SelectedText() const {
    // An empty list still has caret and anchor at 0, so the loop would return a lone line break.
    if (LineCount() == 0) return {};
    QString text;
    // With caret and anchor equal this yields the caret's line. The text is the line as stored,
    // with its own address, whatever form the gutter shows.
    for (int line = std::min(m_anchor, m_caret); line <= std::max(m_anchor, m_caret); ++line) {
        text += LineText(static_cast<std::size_t>(line)) + QLatin1Char('\n');
    }
    return text;
}

int ResultPane::LineHeight() const {
    // At least 1, since other methods divide by it.
    return std::max(1, fontMetrics().height());
}

int ResultPane::CharWidth() const {
    return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M')));
}

int ResultPane::VisibleLines() const {
    // Whole lines only: 105 pixels at 20 a line give 5.
    return std::max(1, viewport()->height() / LineHeight());
}

int ResultPane::LastLine() const {
    // 0 for an empty list too, which keeps the clamps in MoveCaret and ShowLine valid.
    return std::max(0, ClampToInt(LineCount()) - 1);
}

int ResultPane::LineAt(const QPoint& point) const {
    const int line = verticalScrollBar()->value() + std::max(0, point.y()) / LineHeight();
    return std::min(line, LastLine());
}

void ResultPane::UpdateScrollBars() {
    QScrollBar* vertical = verticalScrollBar();
    const int visible = VisibleLines();
    // 1000 lines with 40 visible give 0 to 960, so the last page is full.
    vertical->setRange(0, std::max(0, ClampToInt(LineCount()) - visible));
    vertical->setPageStep(visible);
    vertical->setSingleStep(1);

    QScrollBar* horizontal = horizontalScrollBar();
    const int contentWidth = m_columns * CharWidth() + 2 * kMarginPixels;
    // 120 columns of 8 pixels plus margins need 964; a 600 pixel viewport less an 88 pixel gutter
    // shows 512, so the range ends at 452.
    const int textWidth = std::max(1, viewport()->width() - GutterWidth());
    horizontal->setRange(0, std::max(0, contentWidth - textWidth));
    horizontal->setPageStep(textWidth);
    horizontal->setSingleStep(CharWidth());
}

void ResultPane::MoveCaret(int line, bool extendSelection) {
    m_caret = std::clamp(line, 0, LastLine());
    if (!extendSelection) m_anchor = m_caret;
    ScrollToCaret();
    viewport()->update();
}

void ResultPane::ShowLine(int line) {
    m_caret = std::clamp(line, 0, LastLine());
    m_anchor = m_caret;
    verticalScrollBar()->setValue(m_caret - std::min(3, VisibleLines() / 4));
    viewport()->update();
}

void ResultPane::ScrollToCaret() {
    QScrollBar* vertical = verticalScrollBar();
    if (m_caret < vertical->value()) {
        vertical->setValue(m_caret);
    } else if (m_caret >= vertical->value() + VisibleLines()) {
        // Scrolls just far enough: caret 50 with 20 visible lines makes 31 the first line and puts
        // the caret on the last.
        vertical->setValue(m_caret - VisibleLines() + 1);
    }
}

void ResultPane::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPalette& colours = palette();
    const int lineHeight = LineHeight();
    const int ascent = fontMetrics().ascent();
    const int first = verticalScrollBar()->value();
    const int x = kMarginPixels - horizontalScrollBar()->value();
    const int selectionFirst = std::min(m_anchor, m_caret);
    const int selectionLast = std::max(m_anchor, m_caret);
    // A single line is not highlighted; only the caret's dotted frame marks it.
    const bool hasSelection = m_anchor != m_caret;
    const int count = ClampToInt(LineCount());
    // One row more than VisibleLines covers the partly visible line at the bottom.
    for (int row = 0, line = first; row <= VisibleLines() && line < count; ++row, ++line) {
        const int y = row * lineHeight;
        const bool selected = hasSelection && line >= selectionFirst && line <= selectionLast;
        if (selected) {
            painter.fillRect(0, y, viewport()->width(), lineHeight, colours.highlight());
        }
        if (m_model != nullptr && static_cast<std::size_t>(line) < m_model->RowCount()) {
            PaintModelLine(painter, line, y, x, selected);
        } else {
            painter.setPen(selected ? colours.color(QPalette::HighlightedText)
                                    : colours.color(QPalette::Text));
            painter.drawText(x, y + ascent, LineText(static_cast<std::size_t>(line)));
        }
        if (line == m_caret && hasFocus()) {
            painter.setPen(QPen(colours.color(QPalette::Text), 1, Qt::DotLine));
            painter.drawRect(0, y, viewport()->width() - 1, lineHeight - 1);
        }
    }
}

void ResultPane::PaintModelLine(QPainter& painter, int line, int y, int x, bool selected) {
    const QPalette& colours = palette();
    const auto row = static_cast<std::size_t>(line);
    const core::LineKind kind = m_model->SideKind(row, m_side);
    const int lineHeight = LineHeight();
    const int ascent = fontMetrics().ascent();
    const int charWidth = CharWidth();
    const int gutter = GutterWidth();
    const int width = viewport()->width();
    if (!selected) painter.fillRect(0, y, width, lineHeight, LineTint(kind));

    const std::string_view text = m_model->Text(row, m_side);
    const std::size_t start = core::TextStart(text);
    painter.save();
    painter.setClipRect(gutter, y, width - gutter, lineHeight);
    const int textX = x + gutter;
    if (!selected && kind == core::LineKind::Changed) {
        const core::Side other = m_side == core::Side::Left ? core::Side::Right : core::Side::Left;
        const core::DifferingSpans spans =
            core::DiffOperands(m_side == core::Side::Left ? text : m_model->Text(row, other),
                               m_side == core::Side::Left ? m_model->Text(row, other) : text);
        for (const core::TextSpan& span : m_side == core::Side::Left ? spans.left : spans.right) {
            if (span.start < start) continue;
            painter.fillRect(textX + ClampToInt(span.start - start) * charWidth, y,
                             ClampToInt(span.length) * charWidth, lineHeight, OperandTint(kind));
        }
    }
    painter.setPen(selected ? colours.color(QPalette::HighlightedText)
                            : colours.color(QPalette::Text));
    painter.drawText(textX, y + ascent, Latin1(text.substr(start)));
    painter.restore();

    painter.setPen(selected ? colours.color(QPalette::HighlightedText)
                            : colours.color(QPalette::PlaceholderText));
    painter.drawText(kMarginPixels, y + ascent, GutterText(row));
}

void ResultPane::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (m_strip != nullptr) {
        const QRect area = viewport()->geometry();
        // QRect::right() is the last column inside the area, so the strip begins one further, in
        // the margin AttachStrip reserved.
        m_strip->setGeometry(area.right() + 1, area.top(), m_stripWidth, area.height());
    }
    UpdateScrollBars();
}

void ResultPane::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        if (LineCount() != 0) Q_EMIT copyRequested(SelectedText());
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        m_anchor = 0;
        MoveCaret(LastLine(), true);
        return;
    }
    const bool extend = (event->modifiers() & Qt::ShiftModifier) != 0;
    const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    switch (event->key()) {
        case Qt::Key_Up:
            MoveCaret(m_caret - 1, extend);
            break;
        case Qt::Key_Down:
            MoveCaret(m_caret + 1, extend);
            break;
        case Qt::Key_PageUp:
            // Bar and caret move alike, so a caret 5 rows below the top stays 5 rows below it
            // until an end is reached.
            vertical->setValue(vertical->value() - VisibleLines());
            MoveCaret(m_caret - VisibleLines(), extend);
            break;
        case Qt::Key_PageDown:
            vertical->setValue(vertical->value() + VisibleLines());
            MoveCaret(m_caret + VisibleLines(), extend);
            break;
        case Qt::Key_Home:
            horizontal->setValue(0);
            // Without Ctrl only the view moves sideways; the caret stays.
            if (control) MoveCaret(0, extend);
            break;
        case Qt::Key_End:
            horizontal->setValue(horizontal->maximum());
            if (control) MoveCaret(LastLine(), extend);
            break;
        case Qt::Key_Left:
            horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub);
            break;
        case Qt::Key_Right:
            horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            break;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
    event->accept();
}

void ResultPane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || LineCount() == 0) return;
    if (event->position().x() < GutterWidth()) {
        Q_EMIT gutterClicked();
        return;
    }
    MoveCaret(LineAt(event->position().toPoint()), (event->modifiers() & Qt::ShiftModifier) != 0);
}

void ResultPane::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) == 0 || LineCount() == 0) return;
    MoveCaret(LineAt(event->position().toPoint()), true);
}

void ResultPane::scrollContentsBy(int, int) {
    // Shifting the painted pixels would take the fixed gutter along on a sideways scroll, so the
    // whole viewport is painted anew.
    viewport()->update();
}

}  // namespace ferlo
