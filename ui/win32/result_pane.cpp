/*
 * Paints one side of a comparison result row by row and turns scroll, key and mouse messages into
 * a new caret, selection and scroll position. Handle receives the messages; caret moves go through
 * Show and the user's scrolling through SetScroll, which clamps, redraws and may call `scrolled`.
 * The row height and character width from Measure underlie hit testing, scroll ranges and
 * painting, so a new font has to be measured before the scroll bars are updated. WM_PAINT draws
 * into a kept bitmap, while the label above the rows belongs to the frame and is drawn on
 * WM_NCPAINT.
 */
#include "ui/win32/result_pane.h"

#include <windows.h>
// The other Windows headers build on the types windows.h declares.
#include <windowsx.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <vector>

#include "ui/core/gutter.h"
#include "ui/core/line_colours.h"
#include "ui/win32/dialog_template.h"
#include "ui/win32/wide_text.h"

namespace ferlo::win32 {

namespace {

// Space between the gutter and the text. The scrollable width counts it twice, once for each end
// of the line.
constexpr int kMarginPixels = 2;

struct KeyOfPane {
    WPARAM virtualKey;
    core::PaneKey key;
};
// SelectAll is not in the table because it needs Ctrl held; OnKey picks it out before looking
// here.
constexpr std::array<KeyOfPane, 8> kPaneKeys{{
    {VK_UP, core::PaneKey::Up},
    {VK_DOWN, core::PaneKey::Down},
    {VK_PRIOR, core::PaneKey::PageUp},
    {VK_NEXT, core::PaneKey::PageDown},
    {VK_HOME, core::PaneKey::Home},
    {VK_END, core::PaneKey::End},
    {VK_LEFT, core::PaneKey::Left},
    {VK_RIGHT, core::PaneKey::Right},
}};

std::optional<core::PaneKey> PaneKeyOf(WPARAM virtualKey) {
    for (const KeyOfPane& entry : kPaneKeys) {
        if (entry.virtualKey == virtualKey) return entry.key;
    }
    return std::nullopt;
}

// Win32 scroll positions and the row arithmetic here are int, so a larger count stops at the int
// maximum instead of wrapping to a negative number: 3,000,000,000 becomes 2,147,483,647.
int ClampToInt(std::size_t value) {
    return static_cast<int>(std::min<std::size_t>(value, std::numeric_limits<int>::max()));
}

// The core colours hold red in the high byte and a COLORREF holds it in the low one, so 0x112233
// becomes 0x332211. FromColorRef is the inverse; blending is done in the core order.
COLORREF ToColorRef(std::uint32_t rgb) {
    return RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

std::uint32_t FromColorRef(COLORREF colour) {
    return static_cast<std::uint32_t>(GetRValue(colour)) << 16 |
           static_cast<std::uint32_t>(GetGValue(colour)) << 8 | GetBValue(colour);
}

// The scroll functions require cbSize to be set, and fMask says which fields are read or filled.
SCROLLINFO ScrollInfo(UINT mask) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = mask;
    return info;
}

// An opaque text call with no characters fills the rectangle with the background colour, so there
// is no brush to create and delete. The DC keeps that background colour afterwards, which is why
// text is drawn in TRANSPARENT mode.
void FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

void DrawText(HDC dc, int x, int y, const std::wstring& text) {
    ExtTextOutW(dc, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
}

}  // namespace

void ResultPane::Register(HINSTANCE instance) {
    // With CS_DBLCLKS the second press of a quick pair arrives as WM_LBUTTONDBLCLK, which Handle
    // treats like a single press.
    RegisterClassOf(instance, kPaneClass, CS_DBLCLKS, IDC_IBEAM);
}

void ResultPane::SetModel(const core::ResultModel* model, core::Side side, int columns) {
    // An empty model is stored as nullptr, so the other methods need only the null test before
    // they use a row.
    m_model = model != nullptr && !model->Empty() ? model : nullptr;
    m_side = side;
    // The label lies outside the client area, where InvalidateRect does not reach; RDW_FRAME has
    // the frame drawn again with the new side.
    RedrawWindow(m_window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    m_columns = columns;
    m_caret = m_anchor = 0;
    m_first = m_offset = 0;
    UpdateScrollBars();
    InvalidateRect(m_window, nullptr, FALSE);
}

void ResultPane::SetAddressForm(core::AddressForm form) {
    m_form = form;
    RedrawWindow(m_window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    // The address form can change the gutter's width, and with it the room for text and the
    // sideways scroll range.
    UpdateScrollBars();
    InvalidateRect(m_window, nullptr, FALSE);
}

void ResultPane::SetMatch(std::optional<std::pair<int, core::TextSpan>> match) {
    m_match = match;
    InvalidateRect(m_window, nullptr, FALSE);
}

void ResultPane::SetFont(HFONT font) {
    m_font = font;
    // The measured sizes go into the scroll ranges, so this comes before UpdateScrollBars.
    Measure();
    UpdateScrollBars();
    InvalidateRect(m_window, nullptr, FALSE);
}

void ResultPane::ReleaseBuffer() {
    // Also lets the method be called before the first paint or a second time.
    if (m_bufferDc == nullptr) return;
    // A bitmap cannot be deleted while it is selected into a DC, so the DC's first bitmap goes
    // back in before the deletes.
    SelectObject(m_bufferDc, m_oldBuffer);
    DeleteObject(m_buffer);
    DeleteDC(m_bufferDc);
    m_bufferDc = nullptr;
    m_buffer = nullptr;
}

void ResultPane::Measure() {
    HDC dc = GetDC(m_window);
    const HGDIOBJ old =
        SelectObject(dc, m_font != nullptr ? m_font : GetStockObject(ANSI_FIXED_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SIZE one{};
    GetTextExtentPoint32W(dc, L"M", 1, &one);
    SelectObject(dc, old);
    ReleaseDC(m_window, dc);
    // At least 1, because hit testing and VisibleRows divide by the line height.
    m_lineHeight = std::max(1, static_cast<int>(metrics.tmHeight));
    m_charWidth = std::max(1, static_cast<int>(one.cx));
    // The label's strip takes the new height.
    SetWindowPos(m_window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// One pixel above and one below the text. WM_NCCALCSIZE reserves this height and PaintLabel fills
// it, so both must take it from here.
int ResultPane::LabelHeight() const {
    return m_lineHeight + 2;
}

// Which file the pane shows and the form of the gutter's addresses, in the strip above the
// lines.
void ResultPane::PaintLabel() const {
    RECT window{};
    GetWindowRect(m_window, &window);
    POINT origin{0, 0};
    ClientToScreen(m_window, &origin);
    // A window DC counts from the window's top left corner, so the client origin is turned into
    // that system. With the client starting 20 pixels down and a label of 18, the strip runs from
    // 2 to 20. The right border is taken to be as wide as the left one.
    const int left = origin.x - window.left;
    const int top = origin.y - window.top;
    const RECT strip{left, std::max(0, top - LabelHeight()),
                     static_cast<int>(window.right - window.left) - left, top};
    if (strip.bottom <= strip.top) return;
    HDC dc = GetWindowDC(m_window);
    FillSolid(dc, strip, GetSysColor(COLOR_BTNFACE));
    const HGDIOBJ old =
        SelectObject(dc, m_font != nullptr ? m_font : GetStockObject(ANSI_FIXED_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const std::wstring label = Widen(core::GutterLabel(m_side, m_form));
    ExtTextOutW(dc, strip.left + kMarginPixels, strip.top + 1, ETO_CLIPPED, &strip, label.data(),
                static_cast<UINT>(label.size()), nullptr);
    SelectObject(dc, old);
    ReleaseDC(m_window, dc);
}

int ResultPane::RowCount() const {
    return m_model == nullptr ? 0 : ClampToInt(m_model->RowCount());
}

// Counts whole rows only: 100 pixels at 16 a row give 6, though Paint also draws the part of a
// seventh. A pane too low for one row still counts 1, so the page size is not zero.
int ResultPane::VisibleRows() const {
    RECT client{};
    GetClientRect(m_window, &client);
    return std::max(1, static_cast<int>(client.bottom) / m_lineHeight);
}

int ResultPane::GutterWidth() const {
    if (m_model == nullptr) return 0;
    return (core::AddressDigits(*m_model, m_side, m_form) + core::kGutterExtraChars) * m_charWidth;
}

// At least 1 even when the gutter is wider than the pane, which keeps the scroll page positive.
int ResultPane::TextWidth() const {
    RECT client{};
    GetClientRect(m_window, &client);
    return std::max(1, static_cast<int>(client.right) - GutterWidth());
}

void ResultPane::UpdateScrollBars() {
    const int rows = RowCount();
    const int visible = VisibleRows();
    // SIF_DISABLENOSCROLL greys a bar that has nothing to scroll instead of removing it, so the
    // client area does not change size with the content.
    SCROLLINFO vertical = ScrollInfo(SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL);
    // nMax is the last row itself, not the count. The system stops the thumb at nMax - nPage + 1,
    // so 100 rows with 20 in view scroll as far as row 80.
    vertical.nMax = std::max(0, rows - 1);
    vertical.nPage = static_cast<UINT>(visible);
    m_first = core::ClampFirst(m_first, {rows, visible});
    vertical.nPos = m_first;
    // Both bars drawn once, with the frame, at the next paint.
    SetScrollInfo(m_window, SB_VERT, &vertical, FALSE);

    const int content = m_columns * m_charWidth + 2 * kMarginPixels;
    const int textWidth = TextWidth();
    SCROLLINFO horizontal = ScrollInfo(SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL);
    horizontal.nMax = std::max(0, content - 1);
    horizontal.nPage = static_cast<UINT>(textWidth);
    // A wider pane or a narrower text can leave the old offset past the end. With 80 columns of 8
    // pixels the content is 644 wide, so 400 pixels of room allow an offset of at most 244.
    m_offset = std::clamp(m_offset, 0, std::max(0, content - textWidth));
    horizontal.nPos = m_offset;
    SetScrollInfo(m_window, SB_HORZ, &horizontal, FALSE);
    RedrawWindow(m_window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void ResultPane::ScrollTo(int firstRow, int offset) {
    SetScroll(firstRow, offset, false);
}

// The common path for scrolling by the user and by the other pane. Out of range values are
// welcome, since both are clamped first. `tell` is false when the position came from the other
// pane, so that it is not reported back.
void ResultPane::SetScroll(int firstRow, int offset, bool tell) {
    const int content = m_columns * m_charWidth + 2 * kMarginPixels;
    firstRow = core::ClampFirst(firstRow, Rows());
    offset = std::clamp(offset, 0, std::max(0, content - TextWidth()));
    // Without a change there is no repaint and no call to `scrolled`.
    if (firstRow == m_first && offset == m_offset) return;
    // Only the bar that moved is drawn again: under Wine drawing a bar costs more than
    // painting the rows.
    if (firstRow != m_first) SetScrollPos(m_window, SB_VERT, firstRow, TRUE);
    if (offset != m_offset) SetScrollPos(m_window, SB_HORZ, offset, TRUE);
    m_first = firstRow;
    m_offset = offset;
    InvalidateRect(m_window, nullptr, FALSE);
    // Called last, so that the owner reads the new position from FirstRow and Offset.
    if (tell && scrolled) scrolled();
}

core::PaneRows ResultPane::Rows() const {
    return {RowCount(), VisibleRows()};
}

void ResultPane::Show(const core::PaneCursor& cursor) {
    m_caret = cursor.caret;
    m_anchor = cursor.anchor;
    SetScroll(cursor.first, m_offset, true);
    // SetScroll returns early when the view stays where it is, but the caret or selection may
    // still have moved within it.
    InvalidateRect(m_window, nullptr, FALSE);
}

void ResultPane::ShowRow(std::size_t row) {
    Show(core::ShowRow(ClampToInt(row), Rows()));
}

void ResultPane::OnScrollBar(int bar, int request) {
    // SIF_ALL includes the track position in 32 bits; the position in the scroll message itself
    // has only 16 and would wrap in a long result.
    SCROLLINFO info = ScrollInfo(SIF_ALL);
    GetScrollInfo(m_window, bar, &info);
    const bool vertical = bar == SB_VERT;
    // The vertical bar counts rows and the horizontal one pixels, so a line step sideways is one
    // character's width.
    const int line = vertical ? 1 : m_charWidth;
    const int page = static_cast<int>(info.nPage);
    int position = info.nPos;
    switch (request) {
        case SB_LINEUP:
            position -= line;
            break;
        case SB_LINEDOWN:
            position += line;
            break;
        case SB_PAGEUP:
            position -= page;
            break;
        case SB_PAGEDOWN:
            position += page;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            position = info.nTrackPos;
            break;
        case SB_TOP:
            position = 0;
            break;
        case SB_BOTTOM:
            // Past the last reachable position by almost a page; SetScroll brings it back.
            position = info.nMax;
            break;
        default:
            return;
    }
    if (vertical) {
        SetScroll(position, m_offset, true);
    } else {
        SetScroll(m_first, position, true);
    }
}

void ResultPane::MoveCaret(int row, bool extend) {
    Show(core::CaretTo(Cursor(), row, extend, Rows()));
}

// Joins the rows from the first to the last selected, both included. Each ends in a newline, the
// last one too. Without a model the result is empty.
std::string ResultPane::SelectedText() const {
    std::string text;
    if (m_model == nullptr) return text;
    const core::PaneCursor cursor = Cursor();
    for (int row = cursor.SelectionFirst(); row <= cursor.SelectionLast(); ++row) {
        text += m_model->Text(static_cast<std::size_t>(row), m_side);
        text += '\n';
    }
    return text;
}

void ResultPane::OnKey(WPARAM key) {
    // GetKeyState reports a held key in the top bit of a SHORT, which makes the value negative.
    const bool control = GetKeyState(VK_CONTROL) < 0;
    if (key == 'C' && control) {
        if (m_model != nullptr && copyRequested) copyRequested(SelectedText());
        return;
    }
    const std::optional<core::PaneKey> paneKey =
        key == 'A' && control ? core::PaneKey::SelectAll : PaneKeyOf(key);
    if (!paneKey) return;
    const core::PaneStep step =
        core::StepByKey(Cursor(), *paneKey, GetKeyState(VK_SHIFT) < 0, control, Rows());
    // Stores the new top row first, so the sideways steps below pass m_first on unchanged.
    Show(step.cursor);
    switch (step.sideways) {
        case core::Sideways::Stay:
            break;
        case core::Sideways::Start:
            SetScroll(m_first, 0, true);
            break;
        case core::Sideways::End:
            // Clamped by SetScroll to the largest offset, so the text's width need not be worked
            // out here.
            SetScroll(m_first, std::numeric_limits<int>::max(), true);
            break;
        case core::Sideways::CharBack:
            SetScroll(m_first, m_offset - m_charWidth, true);
            break;
        case core::Sideways::CharForward:
            SetScroll(m_first, m_offset + m_charWidth, true);
            break;
    }
}

LRESULT ResultPane::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            Measure();
            UpdateScrollBars();
            return 0;
        case WM_SIZE:
            UpdateScrollBars();
            InvalidateRect(m_window, nullptr, FALSE);
            return 0;
        case WM_ERASEBKGND:
            // Claims the background as erased. Paint covers the whole client area, and erasing
            // first would flicker.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(m_window, &paint);
            RECT client{};
            GetClientRect(m_window, &client);
            // Painted off screen and copied at once, so that scrolling does not flicker; the
            // buffer is kept while the pane keeps its size.
            if (m_buffer == nullptr || m_bufferSize.cx != client.right ||
                m_bufferSize.cy != client.bottom) {
                ReleaseBuffer();
                m_bufferDc = CreateCompatibleDC(dc);
                // Made from the window's DC, because a fresh memory DC holds a monochrome bitmap
                // and would yield another. The size is kept at 1 or more for a pane with no area.
                m_buffer = CreateCompatibleBitmap(dc, std::max(1L, client.right),
                                                  std::max(1L, client.bottom));
                m_oldBuffer = SelectObject(m_bufferDc, m_buffer);
                m_bufferSize = {client.right, client.bottom};
            }
            // The whole pane is painted into the buffer, then only the invalid part is copied to
            // the screen.
            Paint(m_bufferDc, client);
            BitBlt(dc, paint.rcPaint.left, paint.rcPaint.top,
                   paint.rcPaint.right - paint.rcPaint.left,
                   paint.rcPaint.bottom - paint.rcPaint.top, m_bufferDc, paint.rcPaint.left,
                   paint.rcPaint.top, SRCCOPY);
            EndPaint(m_window, &paint);
            return 0;
        }
        case WM_DESTROY:
            ReleaseBuffer();
            return 0;
        case WM_VSCROLL:
            OnScrollBar(SB_VERT, LOWORD(wParam));
            return 0;
        case WM_HSCROLL:
            OnScrollBar(SB_HORZ, LOWORD(wParam));
            return 0;
        case WM_MOUSEWHEEL: {
            UINT lines = 3;
            SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
            // Fine wheels send parts of a notch, which is 120. Two turns of 60 leave a rest of 60
            // after the first, then make one step with a rest of 0.
            m_wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
            const int steps = m_wheelRest / WHEEL_DELTA;
            m_wheelRest %= WHEEL_DELTA;
            SetScroll(m_first - steps * static_cast<int>(lines), m_offset, true);
            return 0;
        }
        case WM_MOUSEHWHEEL: {
            // A tilt to the right scrolls right, three characters a notch.
            m_tiltRest += GET_WHEEL_DELTA_WPARAM(wParam);
            const int steps = m_tiltRest / WHEEL_DELTA;
            m_tiltRest %= WHEEL_DELTA;
            SetScroll(m_first, m_offset + steps * 3 * m_charWidth, true);
            return 0;
        }
        case WM_GETDLGCODE:
            // Inside a dialog the arrow keys would otherwise move the focus between controls. Tab
            // is not asked for, so it still does.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_KEYDOWN:
            OnKey(wParam);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // The caret's band and frame are coloured by whether the pane has the focus.
            InvalidateRect(m_window, nullptr, FALSE);
            return 0;
        case WM_NCCALCSIZE: {
            // The label's strip above the lines is part of the frame, so that the rows keep
            // the whole client area.
            const LRESULT result = DefWindowProcW(m_window, message, wParam, lParam);
            // After the default handling this rectangle is the client area. With wParam set it is
            // the first of the three in the structure, otherwise lParam points at it directly.
            RECT& client = wParam != FALSE ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                                           : *reinterpret_cast<RECT*>(lParam);
            // Stops at the bottom, so a pane lower than its label gets an empty client area and
            // not an inverted one.
            client.top = std::min(client.bottom, client.top + LabelHeight());
            return result;
        }
        case WM_NCPAINT:
            // The default drawing of borders and scroll bars comes first, so the label is painted
            // over it.
            DefWindowProcW(m_window, message, wParam, lParam);
            PaintLabel();
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            SetFocus(m_window);
            if (m_model == nullptr) return 0;
            // A click in the gutter returns before the capture is taken, so it neither moves the
            // caret nor starts a drag.
            if (GET_X_LPARAM(lParam) < GutterWidth()) {
                if (gutterClicked) gutterClicked();
                return 0;
            }
            m_dragging = true;
            // Keeps the mouse moves coming while the drag is outside the pane.
            SetCapture(m_window);
            MoveCaret(m_first + std::max(0, GET_Y_LPARAM(lParam)) / m_lineHeight,
                      (wParam & MK_SHIFT) != 0);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (m_dragging) {
                // Division rounds towards zero, so y = -5 at 16 a row would give the top row
                // itself; subtracting 1 makes it the row above. Above the pane the result can be
                // negative, and CaretTo is given the row counts along with it.
                MoveCaret(m_first + GET_Y_LPARAM(lParam) / m_lineHeight -
                              (GET_Y_LPARAM(lParam) < 0 ? 1 : 0),
                          true);
            }
            return 0;
        case WM_LBUTTONUP:
            m_dragging = false;
            ReleaseCapture();
            return 0;
        default:
            return DefWindowProcW(m_window, message, wParam, lParam);
    }
}

void ResultPane::Paint(HDC dc, const RECT& client) {
    FillSolid(dc, client, GetSysColor(COLOR_WINDOW));
    if (m_model == nullptr) return;
    const HGDIOBJ oldFont =
        SelectObject(dc, m_font != nullptr ? m_font : GetStockObject(ANSI_FIXED_FONT));
    SetBkMode(dc, TRANSPARENT);
    const int count = RowCount();
    const core::PaneCursor cursor = Cursor();
    // Runs until the bottom edge is passed, so a partly visible last row is drawn as well. The
    // caret's frame follows its own row, whose background would cover it.
    for (int y = 0, row = m_first; y < client.bottom && row < count; y += m_lineHeight, ++row) {
        PaintRow(dc, row, y, client.right, cursor.Selects(row));
        if (row == m_caret) PaintCaretFrame(dc, y, client.right);
    }
    SelectObject(dc, oldFont);
}

// Draws in layers: row background, boxes of differing operands, the find match, the text, then the
// gutter. A selected row has only the highlight and its text colours, without tints or boxes.
void ResultPane::PaintRow(HDC dc, int row, int y, int width, bool selected) {
    const auto index = static_cast<std::size_t>(row);
    const core::LineKind kind = m_model->SideKind(index, m_side);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const RECT line{0, y, width, y + m_lineHeight};
    if (selected) {
        FillSolid(dc, line, GetSysColor(COLOR_HIGHLIGHT));
    } else {
        std::uint32_t under = FromColorRef(window);
        if (core::LineTint(kind).alpha != 0) under = core::BlendOver(core::LineTint(kind), under);
        // The caret's row (the current difference, the line found) in a band of the highlight.
        if (row == m_caret) under = core::BlendOver(core::CaretBand(GetFocus() == m_window), under);
        FillSolid(dc, line, ToColorRef(under));
    }
    SetBkMode(dc, TRANSPARENT);

    const std::string_view text = m_model->Text(index, m_side);
    const std::size_t start = core::TextStart(text);
    const int gutter = GutterWidth();
    // The text slides left under the gutter's edge: a gutter of 96 with an offset of 40 starts it
    // at 58, and textArea cuts off what lies left of 96.
    const int textX = gutter + kMarginPixels - m_offset;
    const RECT textArea{gutter, y, width, y + m_lineHeight};
    if (!selected) {
        const COLORREF operand =
            ToColorRef(core::BlendOver(core::OperandTint(kind), FromColorRef(window)));
        // Placed by the measured width of the text before and through each span.
        const auto advance = [dc, shown = text.substr(start)](std::size_t bytes) {
            const std::wstring before = Widen(shown.substr(0, bytes));
            SIZE size{};
            GetTextExtentPoint32W(dc, before.data(), static_cast<int>(before.size()), &size);
            return static_cast<int>(size.cx);
        };
        for (const core::TextSpan& span : core::ShownDifferingSpans(*m_model, index, m_side)) {
            const int left = textX + advance(span.start);
            // Starts no further left than the gutter. A span scrolled out of view on that side
            // ends up with right at or before left and is skipped.
            const RECT box{std::max(left, gutter), y, textX + advance(span.start + span.length),
                           y + m_lineHeight};
            if (box.right > box.left) FillSolid(dc, box, operand);
        }
        // Drawn after the operand boxes, so the match stays visible where the two overlap.
        if (m_match && m_match->first == row) {
            const core::TextSpan& span = m_match->second;
            const RECT box{std::max(textX + advance(span.start), gutter), y,
                           textX + advance(span.start + span.length), y + m_lineHeight};
            if (box.right > box.left) {
                FillSolid(dc, box,
                          ToColorRef(core::BlendOver(core::MatchTint(), FromColorRef(window))));
            }
        }
        SetBkMode(dc, TRANSPARENT);
    }
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const std::wstring shown = Widen(text.substr(start));
    ExtTextOutW(dc, textX, y, ETO_CLIPPED, &textArea, shown.data(), static_cast<UINT>(shown.size()),
                nullptr);

    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_GRAYTEXT));
    // Placed without m_offset, so the gutter stays put while the text scrolls sideways.
    DrawText(dc, kMarginPixels, y, Widen(core::GutterText(*m_model, index, m_side, m_form)));
}

void ResultPane::PaintCaretFrame(HDC dc, int y, int width) const {
    const COLORREF frame = ToColorRef(core::BlendOver(core::CaretFrame(GetFocus() == m_window),
                                                      FromColorRef(GetSysColor(COLOR_WINDOW))));
    // Top, bottom, left and right edges, two pixels thick and inside the row: at a height of 16
    // the bottom edge covers 14 to 16, so neighbouring rows are not touched.
    for (const RECT& edge :
         {RECT{0, y, width, y + 2}, RECT{0, y + m_lineHeight - 2, width, y + m_lineHeight},
          RECT{0, y, 2, y + m_lineHeight}, RECT{width - 2, y, width, y + m_lineHeight}}) {
        FillSolid(dc, edge, frame);
    }
}

}  // namespace ferlo::win32
