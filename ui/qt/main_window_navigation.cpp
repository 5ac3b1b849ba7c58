// Where the user is in the shown result and moving there: the caret's row and pane, both
// panes brought to a row, the list's current entry, the note and the arrow buttons.
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <climits>

#include "ui/qt/main_window.h"
#include "ui/qt/result_pane.h"

namespace ferlo {

namespace {

int ToLine(std::size_t row) {
    return static_cast<int>(std::min<std::size_t>(row, static_cast<std::size_t>(INT_MAX)));
}

}  // namespace

void CFerloDlg::ShowNote(std::string_view text) {
    m_note->setText(ToQString(text));
}

void CFerloDlg::EnableSteps(bool enabled) {
    m_previous->setEnabled(enabled);
    m_next->setEnabled(enabled);
}

core::Place CFerloDlg::CurrentPlace() const {
    const bool right = focusWidget() == m_pane2;
    const ResultPane* pane = right ? m_pane2 : m_pane1;
    return {static_cast<std::size_t>(std::max(0, pane->CaretLine())),
            right ? core::Side::Right : core::Side::Left};
}

void CFerloDlg::ShowPlace(core::Place place, std::optional<std::size_t> entry) {
    for (ResultPane* pane : {m_pane1, m_pane2}) pane->ShowLine(ToLine(place.row));
    (place.side == core::Side::Right ? m_pane2 : m_pane1)->setFocus();
    if (entry) m_list->setCurrentIndex(m_list->model()->index(static_cast<int>(*entry), 0));
}

}  // namespace ferlo
