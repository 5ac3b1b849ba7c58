/*
 * Draws the whole result scaled down to the strip's height and turns a left click into a row to
 * jump to. The marks are kept between paints: a new model or a resize recomputes them, while
 * scrolling only repaints. The model is borrowed, so it must stay alive while set, and SetModel
 * has to run again after its rows change.
 */
#include "ui/overview_strip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "ui/line_colours.h"

namespace ferlo {

OverviewStrip::OverviewStrip(QScrollBar& scroll, QWidget* parent)
    : QWidget(parent), m_scroll(scroll) {
    setObjectName(QStringLiteral("overviewStrip"));
    setToolTip(QStringLiteral("Where the differences lie; click to go there"));
    connect(&scroll, &QScrollBar::valueChanged, this, [this] { update(); });
    connect(&scroll, &QScrollBar::rangeChanged, this, [this] { update(); });
}

void OverviewStrip::SetModel(const core::ResultModel* model) {
    m_model = model;
    UpdateMarks();
}

void OverviewStrip::UpdateMarks() {
    m_marks = m_model == nullptr ? std::vector<core::OverviewMark>()
                                 : core::OverviewMarks(*m_model, height());
    update();
}

void OverviewStrip::resizeEvent(QResizeEvent*) {
    UpdateMarks();
}

void OverviewStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    for (const core::OverviewMark& mark : m_marks) {
        // A row that is a filler on the right gets the deleted tint, so it still stands out.
        const core::LineKind kind = core::SideKindOf(mark.kind, core::Side::Right);
        QColor colour = LineTint(kind == core::LineKind::Filler ? core::LineKind::Deleted : kind);
        colour.setAlpha(255);
        painter.fillRect(0, mark.top, width(), mark.height, colour);
    }
    // Without rows the divisions below would have a zero divisor.
    if (m_model == nullptr || m_model->Empty()) return;
    // The part of the result the panes show.
    const double rows = static_cast<double>(m_model->RowCount());
    // With 1000 rows on 500 pixels, scroll value 200 and page step 40 put the outline at 100 with
    // height 20; the minimum of 2 keeps it visible in long results.
    const int top = static_cast<int>(m_scroll.value() * height() / rows);
    const int shown = std::max(2, static_cast<int>(m_scroll.pageStep() * height() / rows));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(0, top, width() - 1, std::min(shown, height() - top - 1));
}

void OverviewStrip::mousePressEvent(QMouseEvent* event) {
    if (m_model == nullptr || m_model->Empty() || event->button() != Qt::LeftButton) return;
    Q_EMIT rowRequested(
        core::RowAtStrip(m_model->RowCount(), height(), static_cast<int>(event->position().y())));
}

}  // namespace ferlo
