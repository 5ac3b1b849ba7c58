#pragma once
// A modal dialog from a template table: the object behind it gets every message of its
// window through Handle, from WM_INITDIALOG on.

#include <windows.h>

#include "ui/win32/dialog_template.h"

namespace ferlo::win32 {

class ModalDialog {
  public:
    virtual ~ModalDialog() = default;
    // IDOK, IDCANCEL or whatever EndDialog was given.
    INT_PTR Run(HWND owner, const DialogSpec& dialog);

  protected:
    // TRUE when the message was handled (DWLP_MSGRESULT then holds its result).
    virtual INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    HWND Window() const { return m_window; }
    HWND Item(int id) const { return GetDlgItem(m_window, id); }
    // The application icon as the dialog's big and small icons.
    void SetIcons() const;

  private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND m_window = nullptr;
};

// The application icon at the system's size for `metric` (SM_CXICON or SM_CXSMICON).
HICON AppIcon(int metric);

}  // namespace ferlo::win32
