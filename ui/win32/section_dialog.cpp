// The section dialog: both files' section tables in two list views, one row chosen in each.
#include <windows.h>
// The other Windows headers build on the types windows.h declares.
#include <commctrl.h>

#include <array>
#include <string>
#include <vector>

#include "ui/core/platform.h"
#include "ui/core/section_chooser.h"
#include "ui/core/texts.h"
#include "ui/win32/modal_dialog.h"
#include "ui/win32/secondary_dialogs.h"
#include "ui/win32/wide_text.h"

namespace ferlo::win32 {

namespace {

// The two lists are looked up and their notifications told apart by these ids, so they must match
// the ids in the dialog's template.
constexpr int kList1 = 1005;
constexpr int kList2 = 1006;

// Starting from -1 makes the search include row 0. The result is -1 when no row is selected.
int FirstSelectedRow(HWND list) {
    return static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// The count comes from the list's header control, which holds one item for each column.
int ColumnCount(HWND list) {
    const auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    return static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
}

void AddColumns(HWND list, std::string_view headerText) {
    int column = 0;
    for (const std::string& heading : core::SectionHeadings(headerText)) {
        // A named, writable string, because pszText is a non-const pointer that must stay valid
        // during the call.
        std::wstring text = Widen(heading);
        LVCOLUMNW entry{};
        entry.mask = LVCF_FMT | LVCF_TEXT | LVCF_SUBITEM;
        entry.fmt = LVCFMT_LEFT;
        entry.pszText = text.data();
        entry.iSubItem = column;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column++),
                     reinterpret_cast<LPARAM>(&entry));
    }
    const LPARAM extra = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES;
    // The first argument is a mask, so the list's other extended styles stay as they are.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, static_cast<WPARAM>(extra), extra);
}

void AutoSizeColumns(HWND list) {
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (int column = 0, count = ColumnCount(list); column < count; ++column) {
        // Fits the wider of the heading and the cells; for the last column it also takes up the
        // width left over. Redrawing is off meanwhile, so the list is not painted once per column.
        SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column),
                     LVSCW_AUTOSIZE_USEHEADER);
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
}

void FillList(HWND list, const std::vector<core::SectionRow>& rows) {
    for (const core::SectionRow& row : rows) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        // The current count as position appends, so the rows keep the order of the vector.
        item.iItem = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        std::wstring empty;
        item.pszText = empty.data();
        // The row is inserted empty, and its cells, the first included, are then set by the index
        // the list returned. A cell shows only if its column exists, so AddColumns has to run
        // first.
        const auto index = static_cast<int>(
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        for (std::size_t cell = 0; cell < row.size(); ++cell) {
            std::wstring text = Widen(row[cell]);
            LVITEMW sub{};
            sub.iSubItem = static_cast<int>(cell);
            sub.pszText = text.data();
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(index),
                         reinterpret_cast<LPARAM>(&sub));
        }
    }
    // Sized again because the first sizing, done on the empty list, saw the headings alone.
    AutoSizeColumns(list);
}

// Reads a row back from the list as it is displayed. A cell longer than 511 characters is cut, as
// the buffer of 512 includes the terminator; the returned length leaves the terminator out.
std::vector<std::string> RowCells(HWND list, int row) {
    std::vector<std::string> cells;
    for (int column = 0, count = ColumnCount(list); column < count; ++column) {
        std::wstring text(512, L'\0');
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text.data();
        item.cchTextMax = static_cast<int>(text.size());
        const auto length = static_cast<std::size_t>(SendMessageW(
            list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
        cells.push_back(Narrow(std::wstring_view(text.data(), length)));
    }
    return cells;
}

// Holds references only, so the platform and the chooser must outlive the dialog. Selections are
// written straight into the chooser's section1 and section2 as they change.
class SectionDialog final : public ModalDialog {
  public:
    SectionDialog(core::Platform& platform, core::SectionChooser& chooser)
        : m_platform(platform), m_chooser(chooser) {}

  private:
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
            case WM_INITDIALOG:
                SetIcons();
                AddColumns(Item(kList1), core::text::kSectionHeader1);
                AutoSizeColumns(Item(kList1));
                AddColumns(Item(kList2), core::text::kSectionHeader2);
                AutoSizeColumns(Item(kList2));
                // If the sections cannot be opened the dialog ends as cancelled, before any row is
                // filled in.
                if (!m_chooser.Open(m_platform)) {
                    EndDialog(Window(), IDCANCEL);
                    return TRUE;
                }
                FillList(Item(kList1), m_chooser.Rows1());
                FillList(Item(kList2), m_chooser.Rows2());
                return TRUE;
            case WM_NOTIFY:
                return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
            case WM_COMMAND:
                if (LOWORD(wParam) == IDOK) {
                    // The dialog closes either way, but IDOK is returned only if the chooser
                    // accepts the choice.
                    EndDialog(Window(), m_chooser.OnOk() ? IDOK : IDCANCEL);
                    return TRUE;
                }
                if (LOWORD(wParam) == IDCANCEL) {
                    EndDialog(Window(), IDCANCEL);
                    return TRUE;
                }
                return FALSE;
            default:
                return FALSE;
        }
    }

    INT_PTR OnNotify(const NMHDR& header) {
        if (header.idFrom != kList1 && header.idFrom != kList2) return FALSE;
        // Sent for rows losing the selection as well as gaining it, so the list is asked for its
        // current state instead of using the row in the message. Going from row 2 to row 5 ends
        // with 5, and clearing the selection with -1.
        if (header.code == LVN_ITEMCHANGED) {
            (header.idFrom == kList1 ? m_chooser.section1 : m_chooser.section2) =
                FirstSelectedRow(header.hwndFrom);
        } else if (header.code == NM_DBLCLK) {
            const int row = FirstSelectedRow(header.hwndFrom);
            // A double click on empty space can leave no row selected, and then nothing is copied.
            if (row >= 0) {
                const std::string text = core::RowClipboardText(RowCells(header.hwndFrom, row));
                if (!text.empty()) m_platform.SetClipboardText(text);
            }
        } else {
            return FALSE;
        }
        // A dialog procedure hands its result for WM_NOTIFY over in DWLP_MSGRESULT; the TRUE
        // returned only says that the message was handled.
        SetWindowLongPtrW(Window(), DWLP_MSGRESULT, 0);
        return TRUE;
    }

    core::Platform& m_platform;
    core::SectionChooser& m_chooser;
};

}  // namespace

// The chosen rows are left in the chooser, also after Cancel, so its fields count as a choice only
// when this returns true.
bool RunSectionDialog(HWND owner, core::Platform& platform, core::SectionChooser& chooser) {
    SectionDialog dialog(platform, chooser);
    const std::vector<ControlRow> rows = RowsOf(core::kSectionsTemplate);
    return dialog.Run(owner, {core::text::kSectionsTitle.data(), core::kSectionsWidth,
                              core::kSectionsHeight, false, rows}) == IDOK;
}

}  // namespace ferlo::win32
