/*
 * Paints the whole result squeezed into the strip's height: coloured marks for the differences and
 * a frame around the rows the panes show. The marks belong to one model and one height, so
 * SetModel and a resize rebuild them, while scrolling only repaints with a newly computed frame. A
 * left click is turned back into a row and emitted; the strip itself scrolls nothing.
 */
#include "ui/qt/overview_strip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "ui/core/texts.h"
#include "ui/qt/line_colours.h"
#include "ui/qt/platform.h"

namespace ferlo {

OverviewStrip::OverviewStrip(QScrollBar& scroll, QWidget* parent)
    : QWidget(parent), m_scroll(scroll) {
    setObjectName(QStringLiteral("overviewStrip"));
    setToolTip(ToQString(core::text::kOverviewTip));
    connect(&scroll, &QScrollBar::valueChanged, this, [this] { update(); });
    connect(&scroll, &QScrollBar::rangeChanged, this, [this] { update(); });
}

void OverviewStrip::SetModel(const core::ResultModel* model) {
    // Only the pointer is kept: the model must stay alive while set, and changed rows need another
    // call.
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
        painter.fillRect(0, mark.top, width(), mark.height, MarkColour(mark.kind));
    }
    if (m_model == nullptr || m_model->Empty()) return;
    // The part of the result the panes show.
    const core::StripFrame frame =
        core::ViewFrame(m_model->RowCount(), height(), m_scroll.value(), m_scroll.pageStep());
    painter.setPen(palette().color(QPalette::WindowText));
    // A one-pixel outline covers one pixel more than the size given: top 10 and bottom 30 give
    // height 19 and fill pixels 10 to 29.
    painter.drawRect(0, frame.top, width() - 1, frame.bottom - frame.top - 1);
}

void OverviewStrip::mousePressEvent(QMouseEvent* event) {
    if (m_model == nullptr || m_model->Empty() || event->button() != Qt::LeftButton) return;
    Q_EMIT rowRequested(
        core::RowAtStrip(m_model->RowCount(), height(), static_cast<int>(event->position().y())));
}

}  // namespace ferlo
