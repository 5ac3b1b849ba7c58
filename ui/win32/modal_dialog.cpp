/*
 * Runs a dialog from a template built in memory and passes its window's messages to the object
 * behind it. Run hands the object over as the creation parameter; Procedure stores it in DWLP_USER
 * on WM_INITDIALOG, centres the window and from then on calls Handle. The window handle is set
 * just before that first call, so SetIcons and the item lookups work from WM_INITDIALOG on.
 */
#include "ui/win32/modal_dialog.h"

#include <algorithm>
#include <vector>

#include "ui/win32/resource.h"

namespace ferlo::win32 {

namespace {

// Over the middle of the window that owns it, kept inside that window's screen.
void CenterOverOwner(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (owner == nullptr) return;
    RECT over{};
    RECT own{};
    GetWindowRect(owner, &over);
    GetWindowRect(dialog, &own);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    const LONG width = own.right - own.left;
    const LONG height = own.bottom - own.top;
    const LONG x = (over.left + over.right - width) / 2;
    const LONG y = (over.top + over.bottom - height) / 2;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. A dialog 900 wide on a work area from 0 to 800 gets the bounds 0 and 0, so its
    // left edge stays visible.
    SetWindowPos(dialog, nullptr, std::clamp(x, work.left, std::max(work.left, work.right - width)),
                 std::clamp(y, work.top, std::max(work.top, work.bottom - height)), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// LR_SHARED leaves the icon with the system: callers must not destroy it.
HICON AppIcon(int metric) {
    const int size = GetSystemMetrics(metric);
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_FERLO),
                                         IMAGE_ICON, size, size, LR_SHARED));
}

INT_PTR ModalDialog::Run(HWND owner, const DialogSpec& dialog) {
    const std::vector<DWORD> bytes = BuildTemplate(dialog, SystemDialogFont());
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                                   reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), owner,
                                   &ModalDialog::Procedure, reinterpret_cast<LPARAM>(this));
}

void ModalDialog::SetIcons() const {
    SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(AppIcon(SM_CXICON)));
    SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(AppIcon(SM_CXSMICON)));
}

INT_PTR CALLBACK ModalDialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null for messages that arrive before WM_INITDIALOG, such as WM_SETFONT; those get FALSE and
    // the default handling.
    auto* dialog = reinterpret_cast<ModalDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<ModalDialog*>(lParam);
        dialog->m_window = window;
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        CenterOverOwner(window);
    }
    return dialog == nullptr ? FALSE : dialog->Handle(message, wParam, lParam);
}

}  // namespace ferlo::win32
