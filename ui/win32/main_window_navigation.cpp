// Where the user is in the shown result and moving there: the caret's row and pane, both
// panes brought to a row, the list's current entry, the note and the arrow buttons.
#include <windows.h>
// The other Windows headers build on the types windows.h declares.
#include <commctrl.h>

#include "ui/win32/main_window.h"
#include "ui/win32/main_window_controls.h"
#include "ui/win32/result_pane.h"
#include "ui/win32/wide_text.h"

namespace ferlo::win32 {

void MainDialog::ShowNote(std::string_view text) {
    SetDlgItemTextW(m_window, kNote, Widen(text).c_str());
}

void MainDialog::EnableSteps(bool enabled) {
    EnableWindow(Item(kPrevious), enabled);
    EnableWindow(Item(kNext), enabled);
}

core::Place MainDialog::CurrentPlace() const {
    if (GetFocus() == Item(kPane2)) return {m_pane2->CaretRow(), core::Side::Right};
    return {m_pane1->CaretRow(), core::Side::Left};
}

void MainDialog::ShowPlace(core::Place place, std::optional<std::size_t> entry) {
    m_pane1->ShowRow(place.row);
    m_pane2->ShowRow(place.row);
    SendMessageW(m_window, WM_NEXTDLGCTL,
                 reinterpret_cast<WPARAM>(Item(place.side == core::Side::Left ? kPane1 : kPane2)),
                 TRUE);
    if (entry) {
        m_entry = entry;
        SelectEntry();
    }
    UpdateStripView();
}

void MainDialog::SelectEntry() {
    if (!m_listShown || !m_entry) return;
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(m_list, LVM_SETITEMSTATE, *m_entry, reinterpret_cast<LPARAM>(&state));
    SendMessageW(m_list, LVM_ENSUREVISIBLE, *m_entry, FALSE);
}

}  // namespace ferlo::win32
