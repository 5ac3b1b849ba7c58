/*
 * Couples the scroll bars of two panes in both directions, so that a change of either one is
 * copied to its counterpart.
 */
#include "ui/qt/pane_link.h"

#include <QScrollBar>
#include <algorithm>

#include "ui/qt/result_pane.h"

namespace ferlo {

PaneLink::PaneLink(ResultPane& left, ResultPane& right, QObject* parent)
    : QObject(parent), m_left(left), m_right(right) {
    const auto link = [this](QScrollBar* source, QScrollBar* target) {
        connect(source, &QScrollBar::valueChanged, this,
                [this, source, target] { Mirror(*source, *target); });
    };
    link(left.verticalScrollBar(), right.verticalScrollBar());
    link(right.verticalScrollBar(), left.verticalScrollBar());
    link(left.horizontalScrollBar(), right.horizontalScrollBar());
    link(right.horizontalScrollBar(), left.horizontalScrollBar());
}

void PaneLink::Show(const LineStore* leftLines, const LineStore* rightLines) {
    m_left.SetLines(leftLines);
    m_right.SetLines(rightLines);
    // SetLines measures the lines and resets the width, so both calls come first; longest lines of
    // 80 and 120 give both panes 120 columns.
    const int columns = std::max(m_left.LongestLine(), m_right.LongestLine());
    m_left.SetContentColumns(columns);
    m_right.SetContentColumns(columns);
}

void PaneLink::Mirror(QScrollBar& source, QScrollBar& target) {
    // setValue signals at once, so without the flag a target with a shorter range would pull the
    // source back to its clamped value.
    if (m_echo) return;
    m_echo = true;
    target.setValue(source.value());
    m_echo = false;
}

}  // namespace ferlo
