// The main window itself: made from its template, its messages sent where they belong, its
// buttons, dropped files, the timer, tasks posted back from a worker and the modal dialogs it
// opens.
#include "ui/win32/main_window.h"

#include <windows.h>
// The other Windows headers build on the types windows.h declares.
#include <commctrl.h>
#include <shellapi.h>

#include <array>

#include "ui/core/commands.h"
#include "ui/core/platform.h"
#include "ui/core/texts.h"
#include "ui/win32/dialog_template.h"
#include "ui/win32/main_window_controls.h"
#include "ui/win32/modal_dialog.h"
#include "ui/win32/overview_strip.h"
#include "ui/win32/result_pane.h"
#include "ui/win32/secondary_dialogs.h"
#include "ui/win32/wide_text.h"

namespace ferlo::win32 {

namespace {

// Windows uses the low four bits of a system command itself, so the id must be a multiple of 16,
// and it must stay below 0xF000, where the system's own commands begin.
constexpr UINT kAboutCommand = 16;
constexpr UINT_PTR kTimerId = 1;
// In the WM_APP range, clear of the WM_USER messages that the dialog manager uses.
constexpr UINT kPostedTask = WM_APP + 1;

struct ButtonCommand {
    int id;
    core::Command command;
};
constexpr std::array<ButtonCommand, 8> kButtonCommands{{
    {kBrowse1, core::Command::Browse1},
    {kBrowse2, core::Command::Browse2},
    {kCompare, core::Command::Compare},
    {kExport, core::Command::Export},
    {kOptions, core::Command::Options},
    {kAbout, core::Command::About},
    {kPrevious, core::Command::PreviousDifference},
    {kNext, core::Command::NextDifference},
}};

}  // namespace

// Must run before Create: the dialog manager cannot make a template's control whose class is not
// registered, and the creation then fails.
void MainDialog::RegisterClasses(HINSTANCE instance) {
    // The summary bar is a SysLink control.
    INITCOMMONCONTROLSEX links{sizeof links, ICC_LINK_CLASS};
    InitCommonControlsEx(&links);
    ResultPane::Register(instance);
    OverviewStrip::Register(instance);
}

MainDialog::MainDialog(core::Platform& platform, std::filesystem::path settingsFile)
    : m_platform(platform), m_settingsFile(std::move(settingsFile)) {}

// The logic goes first, while the window that a worker's Post sends to still exists. The font goes
// last, after the panes drawn with it. DestroyWindow runs the WM_DESTROY case, which clears
// m_window; a window that has already ended is therefore not destroyed twice.
MainDialog::~MainDialog() {
    m_logic.reset();  // waits for a worker still running
    if (m_window != nullptr) DestroyWindow(m_window);
    if (m_paneFont != nullptr) DeleteObject(m_paneFont);
}

// WM_INITDIALOG arrives inside CreateDialogIndirectParamW, so OnInit has run and m_logic exists
// when this returns true. `rows` is a named vector because the spec holds just a span over it.
bool MainDialog::Create() {
    std::vector<ControlRow> rows;
    for (const PlacedControl& control : MainControls()) rows.push_back(control.row);
    const std::vector<DWORD> bytes = BuildTemplate(
        {core::text::kWindowTitle.data(), core::kMainWidth, core::kMainHeight, true, rows},
        SystemDialogFont());
    m_window = CreateDialogIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), nullptr,
        &MainDialog::Procedure, reinterpret_cast<LPARAM>(this));
    return m_window != nullptr;
}

// Needs a successful Create, which makes m_logic. The loop ends at WM_QUIT, posted by the
// WM_DESTROY case, and also when GetMessageW fails with -1.
int MainDialog::Run(const std::vector<std::string>& startPaths) {
    m_logic->OnInitDialog(startPaths);
    // m_startMaximized is set by RestorePlace, so a stored maximised state counts if that has run
    // by now.
    ShowWindow(m_window, m_startMaximized ? SW_SHOWMAXIMIZED : SW_SHOW);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Before IsDialogMessageW, which would otherwise turn Enter and Escape into IDOK and
        // IDCANCEL.
        if (TakeKey(message)) continue;
        if (m_window != nullptr && IsDialogMessageW(m_window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

// Messages that come before WM_INITDIALOG find DWLP_USER still null and get the default handling.
// From then on it holds the object that Create passed.
INT_PTR CALLBACK MainDialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* dialog = reinterpret_cast<MainDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<MainDialog*>(lParam);
        dialog->m_window = window;
        SetWindowLongPtrW(window, DWLP_USER, lParam);
    }
    return dialog == nullptr ? FALSE : dialog->Handle(message, wParam, lParam);
}

// The order matters: BuildExtras ends in a layout and sets the panes' font, so the logic, the
// panes, the strip and the list must be in place before it.
void MainDialog::OnInit() {
    m_logic = std::make_unique<core::MainWindow>(m_platform, *this, m_settingsFile);
    m_pane1 = ResultPane::Of(Item(kPane1));
    m_pane2 = ResultPane::Of(Item(kPane2));
    m_strip = OverviewStrip::Of(Item(kStrip));
    m_pane2->SetModel(nullptr, core::Side::Right, 0);  // its side, for the label above it
    m_list = Item(kList);
    SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(AppIcon(SM_CXICON)));
    SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(AppIcon(SM_CXSMICON)));
    // With FALSE this returns the window's own copy of the system menu, which may be changed.
    if (HMENU menu = GetSystemMenu(m_window, FALSE)) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, kAboutCommand, Widen(core::text::kAboutMenuItem).c_str());
    }
    // Either pane's scrolling moves the other to the same first row and sideways offset, so that
    // the two stay side by side.
    m_pane1->scrolled = [this] {
        m_pane2->ScrollTo(m_pane1->FirstRow(), m_pane1->Offset());
        UpdateStripView();
    };
    m_pane2->scrolled = [this] {
        m_pane1->ScrollTo(m_pane2->FirstRow(), m_pane2->Offset());
        UpdateStripView();
    };
    for (ResultPane* pane : {m_pane1, m_pane2}) {
        pane->gutterClicked = [this] { m_logic->OnCycleAddressForm(); };
        pane->copyRequested = [this](const std::string& text) {
            m_platform.SetClipboardText(text);
        };
    }
    m_strip->rowRequested = [this](std::size_t row) { m_logic->OnOverviewRow(row); };
    BuildExtras();
}

// For a dialog procedure TRUE means handled, and FALSE leaves the message to the dialog manager's
// default.
INT_PTR MainDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            OnInit();
            return TRUE;
        case WM_COMMAND:
            // Controls send other notifications through WM_COMMAND too, such as an edit field's
            // changes; their non-zero code and window handle keep them out of OnButton.
            if (HIWORD(wParam) == BN_CLICKED || lParam == 0) OnButton(LOWORD(wParam));
            return TRUE;
        case WM_NOTIFY:
            return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
        case WM_SYSCOMMAND:
            // The low four bits are the system's and have to be masked off before the comparison.
            if ((wParam & 0xFFF0) == kAboutCommand) {
                m_logic->OnBnClickedAbout();
                return TRUE;
            }
            return FALSE;
        case WM_CLOSE:
            // Closing is put to the logic; the window itself goes in EndWindow.
            m_logic->OnCommand(core::Command::Close);
            return TRUE;
        case WM_DESTROY:
            // Run's loop and the destructor test this pointer, so it must not outlive the window.
            m_window = nullptr;
            PostQuitMessage(0);
            return FALSE;
        case WM_TIMER:
            if (wParam == kTimerId) m_logic->OnTimer();
            return TRUE;
        case kPostedTask: {
            // Takes over the task that Post allocated, and frees it even if the call throws.
            std::unique_ptr<std::function<void()>> task(
                reinterpret_cast<std::function<void()>*>(lParam));
            (*task)();
            return TRUE;
        }
        case WM_DROPFILES:
            OnDrop(reinterpret_cast<HDROP>(wParam));
            return TRUE;
        case WM_SIZE:
            // Sizes reported before OnInit has made the logic are skipped, and so is a minimised
            // window, which has no client area to lay out.
            if (wParam != SIZE_MINIMIZED && m_logic) Layout();
            return TRUE;
        case WM_GETMINMAXINFO:
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {m_minimum.cx, m_minimum.cy};
            return TRUE;
        case WM_DPICHANGED:
            OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return TRUE;
        case WM_SETCURSOR:
            return OnSplitterCursor(reinterpret_cast<HWND>(wParam));
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            return OnSplitterMouse(message, lParam);
        default:
            return FALSE;
    }
}

// An id that is neither handled here nor in kButtonCommands does nothing.
void MainDialog::OnButton(int id) {
    if (id == IDOK) return;  // Enter outside a button: the window stays
    if (id == IDCANCEL) {
        m_logic->OnCommand(core::Command::Cancel);
        return;
    }
    if (id == kRecent) {
        ShowRecentMenu();
        return;
    }
    for (const ButtonCommand& button : kButtonCommands) {
        if (button.id == id) m_logic->OnCommand(button.command);
    }
}

void MainDialog::OnDrop(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The length leaves out the terminating null, hence one more character for the call and
        // the resize afterwards, which drops it.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        DragQueryFileW(drop, i, path.data(), length + 1);
        path.resize(length);
        paths.push_back(Narrow(path));
    }
    // Frees the drop's memory; the paths are copies by now.
    DragFinish(drop);
    m_logic->OnDropFiles(paths);
}

void MainDialog::ShowPaths(std::string_view file1, std::string_view file2) {
    SetDlgItemTextW(m_window, kFile1, Widen(file1).c_str());
    SetDlgItemTextW(m_window, kFile2, Widen(file2).c_str());
    SetWindowTextW(m_window, Widen(core::WindowTitle(file1, file2)).c_str());
}

void MainDialog::SetCompareCaption(std::string_view caption) {
    SetDlgItemTextW(m_window, kCompare, Widen(caption).c_str());
}

// Setting the timer again under the same id replaces the running one, so there is at most one. The
// `::` is needed because the method hides the Windows function of the same name.
void MainDialog::SetTimer(int periodMs) {
    ::SetTimer(m_window, kTimerId, static_cast<UINT>(periodMs), nullptr);
}

void MainDialog::KillTimer() {
    ::KillTimer(m_window, kTimerId);
}

void MainDialog::RunOptions(CompareOptions& options) {
    RunOptionsDialog(m_window, m_platform, options);
}

bool MainDialog::RunSectionChooser(core::SectionChooser& chooser) {
    return RunSectionDialog(m_window, m_platform, chooser);
}

void MainDialog::RunAbout() {
    RunAboutDialog(m_window);
}

// A message carries no more than a pointer, so the task moves to the heap and Handle owns it from
// there. PostMessageW does not wait for the window's thread, where the task will run.
void MainDialog::Post(std::function<void()> task) {
    PostMessageW(m_window, kPostedTask, 0,
                 reinterpret_cast<LPARAM>(new std::function<void()>(std::move(task))));
}

// WM_DESTROY is handled before this returns: m_window is then null, and the posted quit message
// ends Run's loop.
void MainDialog::EndWindow() {
    DestroyWindow(m_window);
}

}  // namespace ferlo::win32
