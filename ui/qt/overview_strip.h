#pragma once
// The strip beside the right pane's scroll bar: where in the whole result the differences of
// each kind lie, and the part the panes show; a click jumps there.

#include <QWidget>
#include <cstddef>
#include <vector>

#include "ui/core/overview.h"

class QScrollBar;

namespace ferlo {

class OverviewStrip : public QWidget {
    Q_OBJECT

  public:
    // `scroll`: the vertical scroll bar whose shown part the strip outlines.
    explicit OverviewStrip(QScrollBar& scroll, QWidget* parent = nullptr);

    // nullptr: nothing to show.
    void SetModel(const core::ResultModel* model);
    const std::vector<core::OverviewMark>& Marks() const { return m_marks; }

  Q_SIGNALS:
    void rowRequested(std::size_t row);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void UpdateMarks();

    QScrollBar& m_scroll;
    const core::ResultModel* m_model = nullptr;
    std::vector<core::OverviewMark> m_marks;  // for the strip's current height
};

}  // namespace ferlo
