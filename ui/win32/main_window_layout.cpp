// The main window's own parts beside the template: the splitter with the list of differences,
// the arrow buttons and the note, the Recent menu, the tips, the keys (Ctrl+V in a path field
// among them); how they all follow a resize and a change of DPI; the window's place kept
// between runs.
#include <windows.h>
// The other Windows headers build on the types windows.h declares.
#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <array>

#include "ui/core/commands.h"
#include "ui/core/texts.h"
#include "ui/win32/main_window.h"
#include "ui/win32/main_window_controls.h"
#include "ui/win32/result_pane.h"
#include "ui/win32/wide_text.h"

namespace ferlo::win32 {

namespace {

constexpr int kPanePoints = 10;

// Picks out the controls that Layout places from Split and not by their own anchors.
bool InSplitter(const core::Anchor& anchor) {
    return anchor.horizontal == core::kSplitterAnchor.horizontal &&
           anchor.vertical == core::kSplitterAnchor.vertical;
}

// Translates the logic's keys to Windows' codes; a letter's virtual key is its capital in ASCII.
// TakeKey looks here first, so a binding whose key has no row cannot fire.
struct KeyCode {
    core::Key key;
    UINT virtualKey;
};
constexpr std::array<KeyCode, 6> kKeyCodes{{
    {core::Key::F3, VK_F3},
    {core::Key::F8, VK_F8},
    {core::Key::F9, VK_F9},
    {core::Key::G, 'G'},
    {core::Key::F, 'F'},
    {core::Key::Escape, VK_ESCAPE},
}};

// A RECT's right and bottom lie just outside it, so the plain differences are the sizes: {10, 20,
// 110, 70} becomes 100 wide and 50 high at (10, 20).
core::Box ToBox(const RECT& rect) {
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

RECT ToRect(const core::Box& box) {
    return {box.x, box.y, box.x + box.width, box.y + box.height};
}

// The function is looked up at run time because older Windows lacks it, and linking to it directly
// would keep the program from starting there. The fallback is the DPI of the window's device
// context.
UINT WindowDpi(HWND window) {
    using GetDpiForWindowProc = UINT(WINAPI*)(HWND);
    static const auto getDpi = reinterpret_cast<GetDpiForWindowProc>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpi != nullptr) return getDpi(window);
    HDC dc = GetDC(window);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(window, dc);
    return static_cast<UINT>(dpi);
}

// `screens` is the vector RestorePlace passes in. A monitor that cannot be queried is left out,
// and TRUE keeps the enumeration going.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM screens) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        reinterpret_cast<std::vector<core::Box>*>(screens)->push_back(ToBox(info.rcWork));
    }
    return TRUE;
}

}  // namespace

// Built at the first call and shared afterwards by Create and Layout. The order is the order of
// creation, so it sets the tab order and which control is the first child, which BuildExtras
// relies on.
const std::vector<PlacedControl>& MainControls() {
    static const std::vector<PlacedControl> controls = [] {
        std::vector<PlacedControl> all;
        // Anchors are matched to the template's controls by index, so the two tables must keep the
        // same order and length.
        for (std::size_t i = 0; i < core::kMainTemplate.size(); ++i) {
            all.push_back({RowOf(core::kMainTemplate[i]), core::kMainAnchors[i]});
        }
        // Zero wide, as the list and the strip get their real places from Split at the first
        // layout.
        const core::Box splitterStart{core::kSplitterUnits.x, core::kSplitterUnits.y, 0,
                                      core::kSplitterUnits.height};
        all.push_back({RowOf(kRecent, ControlKind::PushButton, core::text::kRecent.data(),
                             core::kRecentUnits),
                       core::kRecentAnchor});
        all.push_back({RowOf(kPrevious, ControlKind::PushButton, "\xE2\x96\xB2",  // ▲
                             core::kPreviousUnits),
                       core::kArrowAnchor});
        all.push_back({RowOf(kNext, ControlKind::PushButton, "\xE2\x96\xBC",  // ▼
                             core::kNextUnits),
                       core::kArrowAnchor});
        all.push_back({RowOf(kNote, ControlKind::Label, "", core::kNoteUnits), core::kNoteAnchor});
        all.push_back(
            {RowOf(kSummary, ControlKind::Link, "", core::kSummaryUnits), core::kSummaryAnchor});
        all.push_back(
            {RowOf(kList, ControlKind::VirtualList, "", splitterStart), core::kSplitterAnchor});
        all.push_back(
            {RowOf(kStrip, ControlKind::OverviewStrip, "", splitterStart), core::kSplitterAnchor});
        return all;
    }();
    return controls;
}

// Runs once, from OnInit. The window must still have the size the template gave it when m_minimum
// is measured, and the layout comes last because it uses what the other steps set up.
void MainDialog::BuildExtras() {
    // Matches m_listShown, which starts false; Layout shows the list when that changes.
    ShowWindow(m_list, SW_HIDE);
    // The group box (the first child) goes under the controls it frames and the Recent
    // button on its edge, so that its frame never paints over them.
    SetWindowPos(GetWindow(m_window, GW_CHILD), HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    // A placeholder: Layout sets the column to the list's full width whenever the list shows.
    column.cx = 100;
    SendMessageW(m_list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    MakeFonts();
    AddTips();
    RECT window{};
    GetWindowRect(m_window, &window);
    // The outer size with the frame, as WM_GETMINMAXINFO expects it. The DPI is noted with it so
    // that OnDpiChanged can scale it.
    m_minimum = {window.right - window.left, window.bottom - window.top};
    m_dpi = WindowDpi(m_window);
    Layout();
}

// Called at the start and after each DPI change, as the font's height is in pixels.
void MainDialog::MakeFonts() {
    if (m_paneFont != nullptr) DeleteObject(m_paneFont);
    // Negative asks for the height of the characters without the internal leading. 10 points are
    // -13 at 96 DPI and -20 at 144.
    const int height = -MulDiv(kPanePoints, static_cast<int>(WindowDpi(m_window)), 72);
    m_paneFont = CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                             FIXED_PITCH | FF_MODERN, L"Consolas");
    m_pane1->SetFont(m_paneFont);
    m_pane2->SetFont(m_paneFont);
}

void MainDialog::AddTips() {
    m_tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_window,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    // A tip shows after kToolTipDelayMs, stays ten times as long and comes back after a fifth
    // of that.
    SendMessageW(m_tips, TTM_SETDELAYTIME, TTDT_AUTOMATIC, core::kToolTipDelayMs);
    // TTF_IDISHWND makes the control's window the tool, and TTF_SUBCLASS lets the tip watch that
    // window's mouse messages itself, so the message loop need not relay them.
    const auto add = [this](int id, std::string_view text) {
        std::wstring wide = Widen(text);
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = m_window;
        tool.uId = reinterpret_cast<UINT_PTR>(Item(id));
        tool.lpszText = wide.data();
        SendMessageW(m_tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    };
    add(kBrowse1, core::text::kBrowseTip);
    add(kBrowse2, core::text::kBrowseTip);
    add(kRecent, core::text::kRecentTip);
    add(kPrevious, core::text::kPreviousTip);
    add(kNext, core::text::kNextTip);
    add(kStrip, core::text::kOverviewTip);
}

// Works out the places from the client size, m_listShown, m_listWidth and m_leftShare, and moves
// nothing. Layout, the cursor and the dragging all ask here, so a handle is grabbed exactly where
// it was laid out.
MainDialog::SplitPlaces MainDialog::Split() const {
    RECT client{};
    GetClientRect(m_window, &client);
    // The template's size in pixels at the present dialog font; what the client area has beyond it
    // is the growth that core::Resized spreads by anchor.
    const RECT first = DialogRect(m_window, 0, 0, core::kMainWidth, core::kMainHeight);
    const core::Box units = core::kSplitterUnits;
    const RECT areaBase = DialogRect(m_window, units.x, units.y, units.width, units.height);
    const RECT area =
        ToRect(core::Resized(ToBox(areaBase), core::kSplitterAnchor, client.right - first.right,
                             client.bottom - first.bottom));
    SplitPlaces places{};
    // Rounding may take a narrow unit to 0 pixels; the handle keeps at least 1 and the strip at
    // least 6.
    places.handleWidth =
        std::max(1L, DialogRect(m_window, 0, 0, core::kSplitterHandleUnits, 0).right);
    const int strip = std::max(6L, DialogRect(m_window, 0, 0, core::kStripUnits, 0).right);
    int left = area.left;
    const int width = area.right - area.left;
    if (m_listShown) {
        // The list gets at most half the area, but m_listWidth itself stays, so a wider window
        // gives the old width back. With 1000 pixels and a wish for 700 it shows 500.
        const int list = std::clamp(m_listWidth, 0, std::max(0, width / 2));
        places.list = {left, area.top, left + list, area.bottom};
        places.handle1 = left + list;
        left += list + places.handleWidth;
    }
    // Example without the list: an area from 0 to 1000, a handle of 4 and a strip of 16 leave 980
    // for the panes. A share of 0.5 puts the first at 0 to 490, the handle at 490, the second at
    // 494 to 984 and the strip at 984 to 1000.
    const int panes = std::max(0, static_cast<int>(area.right) - left - places.handleWidth - strip);
    const int pane1 = static_cast<int>(panes * m_leftShare + 0.5);
    places.pane1 = {left, area.top, left + pane1, area.bottom};
    places.handle2 = left + pane1;
    const int pane2Left = places.handle2 + places.handleWidth;
    // The second pane takes the remainder, so no pixel is lost to rounding the first.
    places.pane2 = {pane2Left, area.top, pane2Left + panes - pane1, area.bottom};
    places.strip = {places.pane2.right, area.top, area.right, area.bottom};
    return places;
}

// Puts all movable controls where the present client size wants them. It may be called at any time
// after OnInit has found the controls, and again without harm: places are computed from the
// template's units and the stored splitter state, not from where the controls are now.
void MainDialog::Layout() {
    RECT client{};
    GetClientRect(m_window, &client);
    const RECT first = DialogRect(m_window, 0, 0, core::kMainWidth, core::kMainHeight);
    const int grownWidth = client.right - first.right;
    const int grownHeight = client.bottom - first.bottom;
    const bool showList = core::DifferenceListShown(client.right, first.right);
    // Acts just when the list appears or disappears, so an ordinary resize does not fill it again.
    if (showList != m_listShown) {
        m_listShown = showList;
        // m_listShown has to be set already: with it Split reports the list's left edge, at a
        // width of 0 for now, and the second handle. The default is then taken from the whole area
        // less both handles. A width restored or dragged earlier is kept.
        if (showList && m_listWidth == 0) {
            const SplitPlaces places = Split();
            // What the list and both panes share, the strip beside them counted in, as the
            // Qt view's splitter does.
            m_listWidth = core::DefaultListWidth(places.strip.right - places.list.left -
                                                 2 * places.handleWidth);
        }
        ShowWindow(m_list, showList ? SW_SHOW : SW_HIDE);
        FillList();
    }
    const std::vector<PlacedControl>& controls = MainControls();
    // Collects the moves and applies them together in EndDeferWindowPos, which avoids drawing the
    // steps between. The count is a first guess that the system may exceed.
    HDWP moves = BeginDeferWindowPos(static_cast<int>(controls.size()));
    for (const PlacedControl& control : controls) {
        const ControlRow& row = control.row;
        // The labels keep their places; the group box (the only other row without an id)
        // is the last child since BuildExtras.
        const bool group = row.kind == ControlKind::GroupBox;
        // Rows with id 0 share the id -1 in the dialog, so Item could not find them.
        if ((row.id == 0 && !group) || InSplitter(control.anchor)) continue;
        HWND window = group ? GetWindow(GetWindow(m_window, GW_CHILD), GW_HWNDLAST) : Item(row.id);
        const RECT base = DialogRect(m_window, row.x, row.y, row.width, row.height);
        const RECT place =
            ToRect(core::Resized(ToBox(base), control.anchor, grownWidth, grownHeight));
        // The call may return a different handle as the structure grows, so the result must
        // replace the old one.
        moves =
            DeferWindowPos(moves, window, nullptr, place.left, place.top, place.right - place.left,
                           place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Asked after the block above, which may have changed both m_listShown and m_listWidth.
    const SplitPlaces places = Split();
    for (const auto& [id, rect] :
         {std::pair{kList, places.list}, std::pair{kPane1, places.pane1},
          std::pair{kPane2, places.pane2}, std::pair{kStrip, places.strip}}) {
        moves =
            DeferWindowPos(moves, Item(id), nullptr, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    EndDeferWindowPos(moves);
    if (m_listShown) {
        RECT list{};
        // After the moves are applied, so that this is the new width; the client area leaves out a
        // vertical scroll bar.
        GetClientRect(m_list, &list);
        SendMessageW(m_list, LVM_SETCOLUMNWIDTH, 0, list.right);
    }
    // Everything again, the window's background first: the window does not clip its
    // children (the group box would leave its inside unpainted), so its background must not
    // be drawn after them.
    RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    UpdateStripView();
}

// Changes the stored width or share and lays out anew. `x` is in client pixels and can lie outside
// the window, as the mouse is captured.
void MainDialog::OnSplitterDrag(int x) {
    const SplitPlaces places = Split();
    if (m_dragging == 1) {
        // No upper limit here, because Split caps what is shown at half the area.
        m_listWidth = std::max(0, x - static_cast<int>(places.list.left));
    } else {
        const int panes = places.pane2.right - places.pane1.left;
        // A window too narrow for panes would make this a division by zero. With panes from 0 to
        // 984, x = 246 gives a share of 0.25; the limits keep either pane from being dragged shut.
        if (panes > 0) {
            m_leftShare =
                std::clamp(static_cast<double>(x - places.pane1.left) / panes, 0.05, 0.95);
        }
    }
    Layout();
}

// Going from 96 to 144 DPI scales by 1.5, so a list of 200 pixels becomes 300. m_leftShare is a
// ratio and needs no scaling.
void MainDialog::OnDpiChanged(UINT dpi, const RECT& suggested) {
    const double scale = dpi / static_cast<double>(m_dpi);
    m_dpi = dpi;
    m_minimum = {static_cast<LONG>(m_minimum.cx * scale), static_cast<LONG>(m_minimum.cy * scale)};
    m_listWidth = static_cast<int>(m_listWidth * scale);
    // Comes after the scaling because the resize sends WM_SIZE, whose Layout already reads the new
    // list width.
    SetWindowPos(m_window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    MakeFonts();
    // Needed in its own right, as no WM_SIZE comes if the suggested size equals the present one.
    Layout();
}

bool MainDialog::OnSplitterCursor(HWND over) {
    // WM_SETCURSOR carries no position, so the cursor is asked for it.
    POINT point{};
    GetCursorPos(&point);
    ScreenToClient(m_window, &point);
    const SplitPlaces places = Split();
    const auto onHandle = [&](int x) {
        // A hidden list's handle is at -1, which the first test rules out.
        return x >= 0 && point.x >= x && point.x < x + places.handleWidth &&
               point.y >= places.pane1.top && point.y < places.pane1.bottom;
    };
    // Over a child control the cursor is that control's business.
    if (over != m_window || !(onHandle(places.handle1) || onHandle(places.handle2))) return false;
    SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
    // A dialog procedure hands back a message's result through DWLP_MSGRESULT. TRUE stops further
    // processing, which would put the arrow back.
    SetWindowLongPtrW(m_window, DWLP_MSGRESULT, TRUE);
    return true;
}

// m_dragging is the whole state: set by a press on a handle, read by the moves, cleared by the
// release. Moves and releases without a drag are reported as not handled.
bool MainDialog::OnSplitterMouse(UINT message, LPARAM lParam) {
    if (message == WM_MOUSEMOVE) {
        // GET_X_LPARAM keeps the sign, which a captured mouse left of the window needs.
        if (m_dragging != 0) OnSplitterDrag(GET_X_LPARAM(lParam));
        return m_dragging != 0;
    }
    if (message == WM_LBUTTONUP) {
        if (m_dragging == 0) return false;
        m_dragging = 0;
        ReleaseCapture();
        return true;
    }
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    const SplitPlaces places = Split();
    if (y < places.pane1.top || y >= places.pane1.bottom) return false;
    // The first test skips the handle of a hidden list, whose -1 could otherwise match.
    if (places.handle1 >= 0 && x >= places.handle1 && x < places.handle1 + places.handleWidth) {
        m_dragging = 1;
    } else if (x >= places.handle2 && x < places.handle2 + places.handleWidth) {
        m_dragging = 2;
    } else {
        return false;
    }
    // Without the capture the moves over the panes, or outside the window, would go elsewhere and
    // the drag would stall.
    SetCapture(m_window);
    return true;
}

// Sees keys ahead of the control that has the focus; returning true swallows the key, and false
// lets it go on to the dialog manager.
bool MainDialog::TakeKey(const MSG& message) {
    if (m_window == nullptr || message.message != WM_KEYDOWN) return false;
    // Keys for windows other than this one and its children, such as another dialog's, are left
    // alone.
    if (message.hwnd != m_window && !IsChild(m_window, message.hwnd)) return false;
    // The state as of this message: a negative value means the key is down.
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    // Ctrl+V anywhere but in the two path fields keeps its usual meaning.
    if (message.wParam == 'V' && control && !shift &&
        (message.hwnd == Item(kFile1) || message.hwnd == Item(kFile2))) {
        m_logic->OnPastePath(message.hwnd == Item(kFile1) ? core::PathField::File1
                                                          : core::PathField::File2);
        return true;
    }
    // Taken even when no row has the focus (-1), so that Enter on the list never reaches the
    // dialog's default button.
    if (message.wParam == VK_RETURN && message.hwnd == m_list) {
        const int item = static_cast<int>(
            SendMessageW(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
        if (item >= 0) m_logic->OnListEntry(static_cast<std::size_t>(item));
        return true;
    }
    for (const KeyCode& code : kKeyCodes) {
        if (code.virtualKey != message.wParam) continue;
        for (const core::KeyBinding& binding : core::kKeyBindings) {
            // Both modifiers must match exactly, so a binding for F3 alone does not fire with
            // Shift held. The first match wins.
            if (binding.key == code.key && binding.shift == shift && binding.control == control) {
                m_logic->OnCommand(binding.command);
                return true;
            }
        }
    }
    return false;
}

// Blocks until the menu closes, then passes the chosen pair's index to the logic.
void MainDialog::ShowRecentMenu() {
    if (m_recent.empty()) return;
    HMENU menu = CreatePopupMenu();
    for (std::size_t i = 0; i < m_recent.size(); ++i) {
        // Numbered from 1, because TrackPopupMenu returns 0 when nothing was chosen; a result of 3
        // is the pair at index 2.
        AppendMenuW(menu, MF_STRING, i + 1, Widen(core::RecentPairText(m_recent[i])).c_str());
    }
    RECT button{};
    GetWindowRect(Item(kRecent), &button);
    // TPM_RETURNCMD hands the choice back here and TPM_NONOTIFY sends no WM_COMMAND, so these
    // small numbers cannot be taken for control ids. The menu's right edge lines up with the
    // button's.
    const auto chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTALIGN | TPM_TOPALIGN | TPM_NONOTIFY,
                       button.right, button.bottom, 0, m_window, nullptr));
    DestroyMenu(menu);
    if (chosen != 0) m_logic->OnRecentPair(chosen - 1);
}

void MainDialog::ShowRecent(const std::vector<RecentFiles>& pairs) {
    // A copy, since the menu is built from it later, at the click.
    m_recent = pairs;
    EnableWindow(Item(kRecent), !pairs.empty());
}

// Needs m_minimum and m_dpi from BuildExtras. The splitter's values come first, as the
// SetWindowPos below can already cause a layout that uses them.
void MainDialog::RestorePlace(const WindowSettings& settings) {
    if (const std::optional<core::SplitterSizes> sizes = core::KeptSplitter(settings)) {
        // The kept pixel widths become a ratio: 300 and 100 give 0.75, whatever the window's width
        // is now.
        m_leftShare = static_cast<double>(sizes->pane1) / (sizes->pane1 + sizes->pane2);
        // A width of 0, which KeepPlace stores for a hidden list, makes Layout choose the default
        // when the list next shows.
        m_listWidth = sizes->list;
    }
    if (settings.place) {
        std::vector<core::Box> screens;
        EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&screens));
        const WindowPlace& stored = *settings.place;
        // Without a fitting place the window stays where it was created, but the maximised state
        // is still taken over below.
        const std::optional<core::Box> fitted = core::FitToScreens(
            {stored.x, stored.y, stored.width, stored.height}, screens,
            {0, 0, m_minimum.cx, m_minimum.cy}, GetSystemMetrics(SM_CYCAPTION) + 8);
        if (fitted) {
            SetWindowPos(m_window, nullptr, fitted->x, fitted->y, fitted->width, fitted->height,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        m_startMaximized = stored.maximized;
    } else {
        // With nothing stored, the first place is chosen within the primary monitor's work area.
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        const core::Box first =
            core::FirstWindowPlace(ToBox(work), {0, 0, m_minimum.cx, m_minimum.cy});
        SetWindowPos(m_window, nullptr, first.x, first.y, first.width, first.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Called directly, as an unchanged size brings no WM_SIZE to apply the restored splitter.
    Layout();
}

// The counterpart of RestorePlace; the window must still exist, for its placement and its client
// size are read here.
void MainDialog::KeepPlace(WindowSettings& settings) {
    // The place the window has when it is neither maximised nor minimised, in screen
    // coordinates as the screens' boxes are (the placement's are the work area's).
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement needs the length filled in beforehand.
    placement.length = sizeof placement;
    GetWindowPlacement(m_window, &placement);
    RECT normal = placement.rcNormalPosition;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromRect(&normal, MONITOR_DEFAULTTONEAREST), &monitor)) {
        // With a taskbar 40 pixels high at the top of the screen, the placement's y is 40 too
        // small and is moved down by 40; with one at the bottom the shift is 0.
        OffsetRect(&normal, monitor.rcWork.left - monitor.rcMonitor.left,
                   monitor.rcWork.top - monitor.rcMonitor.top);
    }
    settings.place = WindowPlace{normal.left, normal.top, normal.right - normal.left,
                                 normal.bottom - normal.top, IsZoomed(m_window) != FALSE};
    const SplitPlaces places = Split();
    // The panes' widths are stored in pixels, but RestorePlace uses just their ratio.
    settings.splitter = {m_listShown ? m_listWidth : 0,
                         static_cast<int>(places.pane1.right - places.pane1.left),
                         static_cast<int>(places.pane2.right - places.pane2.left)};
}

}  // namespace ferlo::win32
