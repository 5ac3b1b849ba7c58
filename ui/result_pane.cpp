#include "ui/result_pane.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <limits>

namespace ferlo {

namespace {

constexpr int kMarginPixels = 2;

int ClampToInt(std::size_t value) {
    return static_cast<int>(std::min<std::size_t>(value, std::numeric_limits<int>::max()));
}

}  // namespace

ResultPane::ResultPane(QWidget* parent) : QAbstractScrollArea(parent) {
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

QString ResultPane::SelectedText() const {
    if (LineCount() == 0) return {};
    QString text;
    for (int line = std::min(m_anchor, m_caret); line <= std::max(m_anchor, m_caret); ++line) {
        text += LineText(static_cast<std::size_t>(line)) + QLatin1Char('\n');
    }
    return text;
}

int ResultPane::LineHeight() const {
    return std::max(1, fontMetrics().height());
}

int ResultPane::CharWidth() const {
    return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M')));
}

int ResultPane::VisibleLines() const {
    return std::max(1, viewport()->height() / LineHeight());
}

int ResultPane::LastLine() const {
    return std::max(0, ClampToInt(LineCount()) - 1);
}

int ResultPane::LineAt(const QPoint& point) const {
    const int line = verticalScrollBar()->value() + std::max(0, point.y()) / LineHeight();
    return std::min(line, LastLine());
}

void ResultPane::UpdateScrollBars() {
    QScrollBar* vertical = verticalScrollBar();
    const int visible = VisibleLines();
    vertical->setRange(0, std::max(0, ClampToInt(LineCount()) - visible));
    vertical->setPageStep(visible);
    vertical->setSingleStep(1);

    QScrollBar* horizontal = horizontalScrollBar();
    const int contentWidth = m_columns * CharWidth() + 2 * kMarginPixels;
    horizontal->setRange(0, std::max(0, contentWidth - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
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
    const bool hasSelection = m_anchor != m_caret;
    const int count = ClampToInt(LineCount());
    for (int row = 0, line = first; row <= VisibleLines() && line < count; ++row, ++line) {
        const int y = row * lineHeight;
        const bool selected = hasSelection && line >= selectionFirst && line <= selectionLast;
        if (selected) {
            painter.fillRect(0, y, viewport()->width(), lineHeight, colours.highlight());
        }
        painter.setPen(selected ? colours.color(QPalette::HighlightedText)
                                : colours.color(QPalette::Text));
        painter.drawText(x, y + ascent, LineText(static_cast<std::size_t>(line)));
        if (line == m_caret && hasFocus()) {
            painter.setPen(QPen(colours.color(QPalette::Text), 1, Qt::DotLine));
            painter.drawRect(0, y, viewport()->width() - 1, lineHeight - 1);
        }
    }
}

void ResultPane::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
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
            vertical->setValue(vertical->value() - VisibleLines());
            MoveCaret(m_caret - VisibleLines(), extend);
            break;
        case Qt::Key_PageDown:
            vertical->setValue(vertical->value() + VisibleLines());
            MoveCaret(m_caret + VisibleLines(), extend);
            break;
        case Qt::Key_Home:
            horizontal->setValue(0);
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
    MoveCaret(LineAt(event->position().toPoint()), (event->modifiers() & Qt::ShiftModifier) != 0);
}

void ResultPane::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) == 0 || LineCount() == 0) return;
    MoveCaret(LineAt(event->position().toPoint()), true);
}

void ResultPane::scrollContentsBy(int, int) {
    viewport()->update();
}

}  // namespace ferlo
