// The result side of the main window: the progress bar while a comparison runs, the two panes,
// the overview strip and the list of differences over the shown result (filled only while it
// shows; its text asked for entry by entry).
#include <windows.h>
// The other Windows headers build on the types windows.h declares.
#include <commctrl.h>

#include <algorithm>

#include "ui/win32/main_window.h"
#include "ui/win32/main_window_controls.h"
#include "ui/win32/overview_strip.h"
#include "ui/win32/result_pane.h"
#include "ui/win32/wide_text.h"

namespace ferlo::win32 {

namespace {

// Measures in bytes of the stored text, not in characters. A null store counts as having no lines
// and gives 0.
int LongestLine(const LineStore* lines) {
    std::size_t longest = 0;
    if (lines != nullptr) {
        for (const std::string_view line : *lines) longest = std::max(longest, line.size());
    }
    // The cap of 1,048,576 keeps the cast to int in range: a line of 3,000,000 bytes gives
    // 1,048,576, one of 80 gives 80.
    return static_cast<int>(std::min<std::size_t>(longest, 1u << 20));
}

}  // namespace

void MainDialog::ShowProgress(bool shown) {
    ShowWindow(Item(kProgress), shown ? SW_SHOW : SW_HIDE);
}

void MainDialog::SetProgress(int maximum, int value) {
    // The range goes first because the bar pulls a position outside its current range back to the
    // nearest end.
    SendMessageW(Item(kProgress), PBM_SETRANGE32, 0, maximum);
    SendMessageW(Item(kProgress), PBM_SETPOS, static_cast<WPARAM>(value), 0);
}

void MainDialog::ShowIdleControls(bool shown) {
    for (const int id : {kPrevious, kNext, kNote}) ShowWindow(Item(id), shown ? SW_SHOW : SW_HIDE);
}

// A null model clears the view. The window keeps the pointer and reads it again whenever the list
// asks for text, so the model must stay alive until another one is shown; the line stores are read
// here only for their longest line.
void MainDialog::ShowResult(const LineStore* lines1, const LineStore* lines2,
                            const core::ResultModel* model) {
    m_model = model;
    // Cleared before FillList, which ends in SelectEntry: an index kept from the former result
    // would select an unrelated entry.
    m_entry.reset();
    // Both panes get the larger width, so lines of 40 and 120 bytes give 120 columns on either
    // side.
    const int columns = std::max(LongestLine(lines1), LongestLine(lines2));
    m_pane1->SetModel(model, core::Side::Left, columns);
    m_pane2->SetModel(model, core::Side::Right, columns);
    m_strip->SetModel(model);
    FillList();
    // Comes after the panes have their model, since the strip's frame is taken from the first
    // pane's rows.
    UpdateStripView();
}

void MainDialog::ShowAddressForm(core::AddressForm form) {
    m_pane1->SetAddressForm(form);
    m_pane2->SetAddressForm(form);
}

void MainDialog::FillList() {
    // A hidden list is filled when it shows: a result may have a great many entries.
    if (!m_listShown) return;
    const std::size_t entries = m_model == nullptr ? 0 : m_model->Entries().size();
    // Only the count is set; the list asks for the text of an entry through LVN_GETDISPINFOW,
    // answered in OnNotify.
    SendMessageW(m_list, LVM_SETITEMCOUNT, entries, LVSICF_NOSCROLL);
    SelectEntry();
    InvalidateRect(m_list, nullptr, TRUE);
}

void MainDialog::UpdateStripView() {
    if (m_strip != nullptr && m_pane1 != nullptr) {
        m_strip->SetView(m_pane1->FirstRow(), m_pane1->VisibleRows());
    }
}

void MainDialog::ShowMatch(const std::optional<FoundText>& found) {
    for (ResultPane* pane : {m_pane1, m_pane2}) {
        // The two tests agree for just one pane. With a match on the right, the first pane
        // compares false with true and gets nothing, the second compares false with false and gets
        // the match. Both panes are set each time, so a former match disappears.
        const bool here = found && (found->side == core::Side::Left) == (pane == m_pane1);
        pane->SetMatch(here ? std::optional(std::pair{static_cast<int>(found->row), found->span})
                            : std::nullopt);
    }
}

void MainDialog::ShowSummary(const std::vector<core::SummaryEntry>& entries) {
    std::wstring text;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        if (!text.empty()) text += L"   \u00B7   ";
        const std::wstring words = Widen(entries[k].text);
        text +=
            entries[k].hunk ? L"<a id=\"" + std::to_wstring(k) + L"\">" + words + L"</a>" : words;
    }
    SetDlgItemTextW(m_window, kSummary, text.c_str());
}

INT_PTR MainDialog::OnNotify(const NMHDR& header) {
    if (header.idFrom == kSummary && (header.code == NM_CLICK || header.code == NM_RETURN)) {
        const auto& link = *reinterpret_cast<const NMLINK*>(&header);
        m_logic->OnSummaryEntry(
            static_cast<std::size_t>(std::wcstoul(link.item.szID, nullptr, 10)));
        return TRUE;
    }
    if (header.hwndFrom != m_list) return FALSE;
    if (header.code == LVN_GETDISPINFOW) {
        auto& info = *reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header));
        // The index is checked against the present model before use, and a buffer without room for
        // even the terminator is left alone.
        if ((info.item.mask & LVIF_TEXT) != 0 && m_model != nullptr && info.item.iItem >= 0 &&
            static_cast<std::size_t>(info.item.iItem) < m_model->Entries().size() &&
            info.item.cchTextMax > 0) {
            m_entryText = Widen(m_model->EntryText(static_cast<std::size_t>(info.item.iItem)));
            // cchTextMax counts the terminator, so a buffer of 260 units takes at most 259 of
            // text; longer text is cut.
            const std::size_t units =
                std::min(m_entryText.size(), static_cast<std::size_t>(info.item.cchTextMax - 1));
            std::copy_n(m_entryText.begin(), units, info.item.pszText);
            info.item.pszText[units] = L'\0';
        }
        return TRUE;
    }
    if (header.code == NM_CLICK || header.code == NM_RETURN) {
        // A click names its item, or -1 beside the entries. Return names none, so the focused item
        // is looked up, again with -1 when there is none.
        const int item = header.code == NM_CLICK
                             ? reinterpret_cast<const NMITEMACTIVATE&>(header).iItem
                             : static_cast<int>(SendMessageW(
                                   m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
        if (item >= 0) m_logic->OnListEntry(static_cast<std::size_t>(item));
        return TRUE;
    }
    return FALSE;
}

}  // namespace ferlo::win32
