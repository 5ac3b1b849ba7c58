#pragma once
// The main window on Win32: a resizable dialog whose first and smallest size is the
// template's, the two panes and the overview strip in a splitter with the list of
// differences, the buttons, the Recent menu, the keys, dropped files. A view over
// core::MainWindow: every user action goes there, and it decides what the window shows.

#include <windows.h>
// The other Windows headers build on the types windows.h declares.
#include <shellapi.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/core/main_view.h"
#include "ui/core/main_window.h"
#include "ui/core/window_geometry.h"

namespace ferlo::core {
class Platform;
}

namespace ferlo::win32 {

class OverviewStrip;
class ResultPane;

class MainDialog final : public core::MainView {
  public:
    // Registers the window classes the template names.
    static void RegisterClasses(HINSTANCE instance);

    explicit MainDialog(core::Platform& platform, std::filesystem::path settingsFile = {});
    ~MainDialog() override;
    MainDialog(const MainDialog&) = delete;
    MainDialog& operator=(const MainDialog&) = delete;

    // Creates the window (hidden); false when it could not be made.
    bool Create();
    // The window logic's set-up with the command line's paths, then the window shown and
    // its messages run until it ends.
    int Run(const std::vector<std::string>& startPaths);
    HWND Window() const { return m_window; }
    core::MainWindow& Logic() { return *m_logic; }

    void ShowPaths(std::string_view file1, std::string_view file2) override;
    void ShowResult(const LineStore* lines1, const LineStore* lines2,
                    const core::ResultModel* model) override;
    void ShowSummary(const std::vector<core::SummaryEntry>& entries) override;
    void ShowMatch(const std::optional<FoundText>& found) override;
    void ShowAddressForm(core::AddressForm form) override;
    void ShowNote(std::string_view text) override;
    void EnableSteps(bool enabled) override;
    void SetCompareCaption(std::string_view caption) override;
    void ShowIdleControls(bool shown) override;
    void ShowProgress(bool shown) override;
    void SetProgress(int maximum, int value) override;
    void SetTimer(int periodMs) override;
    void KillTimer() override;
    void ShowRecent(const std::vector<RecentFiles>& pairs) override;
    core::Place CurrentPlace() const override;
    void ShowPlace(core::Place place, std::optional<std::size_t> entry) override;
    void RunOptions(CompareOptions& options) override;
    bool RunSectionChooser(core::SectionChooser& chooser) override;
    void RunAbout() override;
    void RestorePlace(const WindowSettings& settings) override;
    void KeepPlace(WindowSettings& settings) override;
    void Post(std::function<void()> task) override;
    void EndWindow() override;

  private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void OnInit();
    void OnButton(int id);
    void OnDrop(HDROP drop);
    INT_PTR OnNotify(const NMHDR& header);
    // The main window's keys (core::kKeyBindings, Ctrl+V in a path field, Enter on the
    // list); true when the message was one of them.
    bool TakeKey(const MSG& message);
    void ShowRecentMenu();
    // The window's own parts beside the template's controls (main_window_layout.cpp), once
    // the window logic and the controls are there; then the first layout.
    void BuildExtras();
    void MakeFonts();
    void AddTips();
    void Layout();
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    // Where the splitter's parts lie in the window's client area now.
    struct SplitPlaces {
        RECT list, pane1, pane2, strip;
        int handle1 = -1;  // x of the handle after the list (-1: the list is hidden)
        int handle2 = 0;   // x of the handle between the panes
        int handleWidth = 0;
    };
    SplitPlaces Split() const;
    // The sizing cursor over a splitter handle; true when it was set.
    bool OnSplitterCursor(HWND over);
    // A handle pressed, dragged or let go (WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP); true
    // when the message was the splitter's.
    bool OnSplitterMouse(UINT message, LPARAM lParam);
    void OnSplitterDrag(int x);
    void UpdateStripView();
    void FillList();
    // The list's current entry, once the list shows.
    void SelectEntry();
    HWND Item(int id) const { return GetDlgItem(m_window, id); }

    core::Platform& m_platform;
    std::filesystem::path m_settingsFile;
    std::unique_ptr<core::MainWindow> m_logic;
    HWND m_window = nullptr;
    HWND m_list = nullptr;
    HWND m_tips = nullptr;
    ResultPane* m_pane1 = nullptr;
    ResultPane* m_pane2 = nullptr;
    OverviewStrip* m_strip = nullptr;
    HFONT m_paneFont = nullptr;
    const core::ResultModel* m_model = nullptr;
    std::vector<RecentFiles> m_recent;
    std::wstring m_entryText;            // the list's text asked for last
    std::optional<std::size_t> m_entry;  // the list's current entry
    SIZE m_minimum{};                    // the window's first size, its smallest
    UINT m_dpi = 96;                     // what m_minimum and the list's width were measured at
    bool m_startMaximized = false;
    // The splitter: the list's width once it has one, the left pane's share of both panes.
    int m_listWidth = 0;
    bool m_listShown = false;
    double m_leftShare = 0.5;
    int m_dragging = 0;  // 1 or 2: the handle being dragged
};

}  // namespace ferlo::win32
