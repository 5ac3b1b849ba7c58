/*
 * Draws a whole result as a narrow strip of coloured marks, with a frame around the part in view,
 * and turns a click into a row to go to. The marks are computed when the model or the window's
 * size changes and kept for painting, while SetView merely moves the frame. A click goes out
 * through rowRequested. The model is held by pointer and read on painting and clicking, so it must
 * stay alive until it is replaced.
 */
#include "ui/win32/overview_strip.h"

#include <windows.h>
// The other Windows headers build on the types windows.h declares.
#include <windowsx.h>

#include "ui/core/line_colours.h"
#include "ui/win32/dialog_template.h"

namespace ferlo::win32 {

namespace {

int Height(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return static_cast<int>(client.bottom);
}

COLORREF MarkColour(core::RowKind kind) {
    const core::Tint tint = core::MarkTint(kind);
    return RGB(tint.red, tint.green, tint.blue);
}

}  // namespace

void OverviewStrip::Register(HINSTANCE instance) {
    RegisterClassOf(instance, kStripClass, 0, IDC_HAND);
}

void OverviewStrip::SetModel(const core::ResultModel* model) {
    m_model = model;
    UpdateMarks();
}

void OverviewStrip::SetView(int firstRow, int visibleRows) {
    // An unchanged view costs no repaint.
    if (firstRow == m_first && visibleRows == m_visible) return;
    m_first = firstRow;
    m_visible = visibleRows;
    InvalidateRect(m_window, nullptr, FALSE);
}

void OverviewStrip::UpdateMarks() {
    // Marks are laid out for the strip's present height, which is why WM_SIZE comes here too.
    m_marks = m_model == nullptr ? std::vector<core::OverviewMark>()
                                 : core::OverviewMarks(*m_model, Height(m_window));
    InvalidateRect(m_window, nullptr, FALSE);
}

LRESULT OverviewStrip::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            UpdateMarks();
            return 0;
        case WM_ERASEBKGND:
            // Claims the background as erased: Paint fills the whole client area itself, and
            // erasing first would flicker.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(m_window, &paint);
            RECT client{};
            GetClientRect(m_window, &client);
            Paint(dc, client);
            EndPaint(m_window, &paint);
            return 0;
        }
        case WM_LBUTTONDOWN:
            // Without rows there is nothing to go to, and rowRequested may be unset.
            if (m_model != nullptr && !m_model->Empty() && rowRequested) {
                rowRequested(
                    core::RowAtStrip(m_model->RowCount(), Height(m_window), GET_Y_LPARAM(lParam)));
            }
            return 0;
        default:
            return DefWindowProcW(m_window, message, wParam, lParam);
    }
}

void OverviewStrip::Paint(HDC dc, const RECT& client) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    for (const core::OverviewMark& mark : m_marks) {
        // The bottom edge is exclusive: a mark at 10 with height 3 covers pixel rows 10 to 12.
        const RECT box{0, mark.top, client.right, mark.top + mark.height};
        SetBkColor(dc, MarkColour(mark.kind));
        // With ETO_OPAQUE and no text this just fills the box in the background colour, with no
        // brush to create and free.
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr);
    }
    // The frame is drawn after the marks so that it stays visible over them.
    if (m_model == nullptr || m_model->Empty()) return;
    // The part of the result the panes show.
    const core::StripFrame shown =
        core::ViewFrame(m_model->RowCount(), static_cast<int>(client.bottom), m_first, m_visible);
    const RECT frame{0, shown.top, client.right, shown.bottom};
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_WINDOWTEXT));
}

}  // namespace ferlo::win32
