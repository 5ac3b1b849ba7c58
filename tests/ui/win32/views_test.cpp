// The Windows views under Wine: text crossing to the wide calls, the dialog templates as the
// dialog manager lays them out, the main window showing a result (both panes in step, the
// list of differences) and following a resize, dropped files, the Compare button as Stop
// while a comparison runs.
#include <windows.h>
// The other Windows headers build on the types windows.h declares.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>
// The platform's MessageBox, not the macro for MessageBoxW.
#undef MessageBox

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/foundation/line_store.h"
#include "engine/same_offset/job.h"
#include "tests/support/window_images.h"
#include "ui/core/dialog_templates.h"
#include "ui/core/result_model.h"
#include "ui/win32/dialog_template.h"
#include "ui/win32/main_window.h"
#include "ui/win32/result_pane.h"
#include "ui/win32/wide_text.h"
#include "ui/win32/win32_platform.h"

namespace {

using namespace ferlo;
using win32::Narrow;
using win32::Widen;

TEST(WideText, PathsCrossToTheWideCallsWhole) {
    for (const std::string& text :
         {std::string("C:\\dossier-\xC3\xA9-\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB\\a.exe"),
          std::string("\xF0\x9F\x98\x80"),  // outside the basic plane: two UTF-16 units
          std::string()}) {
        EXPECT_EQ(Narrow(Widen(text)), text);
    }
    // A round trip would also pass if both directions were wrong in the same way, so the wide form
    // itself is checked too: C3 A9 is one unit, and the four-byte sequence is a surrogate pair.
    EXPECT_EQ(Widen("\xC3\xA9"), std::wstring(L"\u00E9"));
    EXPECT_EQ(Widen("\xF0\x9F\x98\x80").size(), 2u);
    // Listing bytes are shown one unit each, whatever they are.
    EXPECT_EQ(win32::WidenBytes("\x41\x80\xFF"), std::wstring(L"\x41\x80\xFF"));
}

// Registers the control and window classes before a test creates a dialog, since a dialog with a
// control of an unregistered class is not created. Derived fixtures inherit this static set-up, so
// it runs once for each suite in the process.
class Win32Views : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        win32::MainDialog::RegisterClasses(GetModuleHandleW(nullptr));
    }

    static RECT ClientRectOf(HWND control) {
        RECT rect{};
        GetWindowRect(control, &rect);
        // A RECT is two points in a row, so a count of 2 moves both corners from screen
        // coordinates into those of the control's direct parent.
        MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
};

// FALSE leaves each message to the dialog manager, so the test sees the layout that the template
// alone produces.
INT_PTR CALLBACK NoHandling(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

TEST_F(Win32Views, OptionsControlsLieAtTheirUnitsAndRadioGroupsStartWhereTheTemplateSays) {
    const std::vector<win32::ControlRow> rows = win32::RowsOf(core::kOptionsTemplate);
    // The template is held as DWORDs because the dialog manager needs it aligned to four bytes.
    const std::vector<DWORD> bytes =
        win32::BuildTemplate({"Options", core::kOptionsWidth, core::kOptionsHeight, false, rows},
                             win32::SystemDialogFont());
    HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                             reinterpret_cast<const DLGTEMPLATE*>(bytes.data()),
                                             nullptr, &NoHandling, 0);
    ASSERT_NE(dialog, nullptr);
    for (const core::ControlSpec& item : core::kOptionsTemplate) {
        // Id 0 does not single out a control, so GetDlgItem could not find the right one.
        if (item.id == 0) continue;
        SCOPED_TRACE(item.id);
        HWND control = GetDlgItem(dialog, item.id);
        ASSERT_NE(control, nullptr);
        // Dialog units depend on the dialog's font, so the expected rectangle is worked out from
        // this very dialog rather than from fixed pixels.
        const RECT expected = win32::DialogRect(dialog, item.x, item.y, item.width, item.height);
        const RECT shown = ClientRectOf(control);
        EXPECT_EQ(shown.left, expected.left);
        EXPECT_EQ(shown.top, expected.top);
        EXPECT_EQ(shown.right, expected.right);
        EXPECT_EQ(shown.bottom, expected.bottom);
    }
    struct Group {
        int id;
        bool starts;
    };
    // WS_GROUP marks the first button of a group, and an automatic radio button clears only the
    // others of its own group. Without the flag on 1009, a choice there could clear the one made
    // among 1000 and 1001.
    for (const Group group : {Group{1000, true}, Group{1001, false}, Group{1009, true},
                              Group{1008, false}, Group{1010, false}}) {
        SCOPED_TRACE(group.id);
        const LONG_PTR style = GetWindowLongPtrW(GetDlgItem(dialog, group.id), GWL_STYLE);
        EXPECT_EQ((style & WS_GROUP) != 0, group.starts);
        // The button type is a number in the low style bits and not a flag, so it is masked out
        // and compared whole.
        EXPECT_EQ(style & BS_TYPEMASK, BS_AUTORADIOBUTTON);
    }
    DestroyWindow(dialog);
}

// A Normal mode result of `rows` rows: a region of four changed lines and its arrow row, again
// and again.
struct Result {
    // Rows 0 to 3 are changed lines, row 4 is an arrow row, and so on. A changed line reads
    // "00401000 nop" on the left and has one more space at its end on the right, which is all that
    // differs. Arrow rows use up an address too, so row 5 shows 00401005.
    explicit Result(std::size_t rows) {
        char line[32];
        for (std::size_t row = 0; row < rows; ++row) {
            const bool arrow = row % 5 == 4;
            std::snprintf(line, sizeof line, "%08zX nop", 0x401000 + row);
            left.Append(arrow ? std::string(20, '-') + ">" : std::string(line));
            right.Append(arrow ? "<" + std::string(20, '-') : std::string(line) + " ");
        }
        // Made from views of the two stores, so both are filled first. The stores are declared
        // before the model and are therefore destroyed after it.
        model = core::RegionModel(core::LineView::Of(left), core::LineView::Of(right), {}, {});
    }
    LineStore left;
    LineStore right;
    core::ResultModel model;
};

class MainWindowView : public Win32Views {
  protected:
    void SetUp() override {
        const auto ini = std::filesystem::temp_directory_path() / L"ferlo_views_test.ini";
        m_dialog = std::make_unique<win32::MainDialog>(m_platform, ini);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // window without checking it again.
        ASSERT_TRUE(m_dialog->Create());
        ShowWindow(m_dialog->Window(), SW_SHOW);
    }
    HWND Item(int id) const { return GetDlgItem(m_dialog->Window(), id); }
    // The result of Of is dereferenced unchecked, so the id has to be that of a pane, 1009 or
    // 1010.
    win32::ResultPane& Pane(int id) const { return *win32::ResultPane::Of(Item(id)); }
    void Resize(int width, int height) const {
        // The size is that of the whole window with its frame. The two flags make the zero
        // position and the null window order count for nothing.
        SetWindowPos(m_dialog->Window(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    }

    // Declared before the dialog that is built on it, so that it is destroyed after the dialog.
    win32::Win32Platform m_platform;
    std::unique_ptr<win32::MainDialog> m_dialog;
};

TEST_F(MainWindowView, PanesShowTheWholeResultAndScrollInStep) {
    const Result result(300);
    Resize(1000, 700);
    m_dialog->ShowResult(&result.left, &result.right, &result.model);
    for (const int pane : {1009, 1010}) {
        SCROLLINFO info{};
        // GetScrollInfo needs cbSize set beforehand and fills in only what fMask asks for.
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE;
        GetScrollInfo(Item(pane), SB_VERT, &info);
        // The range ends at the index of the last row, so 300 rows give 299.
        EXPECT_EQ(info.nMax, 299) << pane;
    }
    SendMessageW(Item(1009), WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_GT(Pane(1009).FirstRow(), 0);
    EXPECT_EQ(Pane(1010).FirstRow(), Pane(1009).FirstRow()) << "the right pane follows";
    // The vertical scroll went to the left pane and this one goes to the right, so following is
    // tested in both directions. SB_LINEDOWN has the same value as SB_LINERIGHT.
    SendMessageW(Item(1010), WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(Pane(1009).Offset(), Pane(1010).Offset()) << "and the left one sideways";

    // The place is on the right side, yet the caret row is read from the left pane below: both
    // panes have to know the row. A first row under 200 means that some rows stay visible above
    // the place.
    m_dialog->ShowPlace({200, core::Side::Right}, std::nullopt);
    EXPECT_EQ(Pane(1009).CaretRow(), 200u);
    EXPECT_EQ(Pane(1010).FirstRow(), Pane(1009).FirstRow());
    EXPECT_LT(Pane(1009).FirstRow(), 200);
    EXPECT_EQ(m_dialog->CurrentPlace().side, core::Side::Right);
    EXPECT_EQ(m_dialog->CurrentPlace().row, 200u);

    // Wide enough for the list of differences: one entry per region.
    EXPECT_TRUE(IsWindowVisible(Item(1064)));
    EXPECT_EQ(SendMessageW(Item(1064), LVM_GETITEMCOUNT, 0, 0),
              static_cast<LRESULT>(result.model.Entries().size()));

    // Nulls take the result away, after which the list has to be empty and the scroll position
    // back at the top.
    m_dialog->ShowResult(nullptr, nullptr, nullptr);
    EXPECT_EQ(SendMessageW(Item(1064), LVM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_EQ(Pane(1009).FirstRow(), 0);
}

TEST_F(MainWindowView, ResizeKeepsTheButtonsInTheirCornerAndTheTemplateIsTheSmallestSize) {
    RECT first{};
    GetWindowRect(m_dialog->Window(), &first);
    // Zeroed, and the message is sent directly, so the limits compared below are those the window
    // itself fills in.
    MINMAXINFO limits{};
    SendMessageW(m_dialog->Window(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, first.right - first.left);
    EXPECT_EQ(limits.ptMinTrackSize.y, first.bottom - first.top);
    EXPECT_FALSE(IsWindowVisible(Item(1064))) << "no list at the first size";

    RECT client{};
    GetClientRect(m_dialog->Window(), &client);
    const RECT compare = ClientRectOf(Item(1056));
    const RECT path = ClientRectOf(Item(1016));
    Resize(first.right - first.left + 300, first.bottom - first.top + 200);
    RECT grown{};
    GetClientRect(m_dialog->Window(), &grown);
    const RECT compareNow = ClientRectOf(Item(1056));
    const RECT pathNow = ClientRectOf(Item(1016));
    // The button's distance from the client area's right and bottom edges has to stay the same,
    // which means it moved by as much as the window grew.
    EXPECT_EQ(grown.right - compareNow.right, client.right - compare.right);
    EXPECT_EQ(grown.bottom - compareNow.bottom, client.bottom - compare.bottom);
    EXPECT_EQ(pathNow.left, path.left);
    // The path field keeps its left edge and takes up all the growth: with a client area 300
    // wider, a field of 200 becomes 500.
    EXPECT_EQ(pathNow.right - pathNow.left, path.right - path.left + grown.right - client.right);
    // The panes share the splitter's width half and half, side by side.
    const RECT pane1 = ClientRectOf(Item(1009));
    const RECT pane2 = ClientRectOf(Item(1010));
    EXPECT_EQ(pane1.top, pane2.top);
    // An odd width cannot be halved evenly, so one pixel of difference is allowed.
    EXPECT_LE(std::abs((pane1.right - pane1.left) - (pane2.right - pane2.left)), 1);

    // A difference gone to while the list was hidden is its current entry once it shows.
    Resize(first.right - first.left, first.bottom - first.top);
    const Result result(50);
    m_dialog->ShowResult(&result.left, &result.right, &result.model);
    ASSERT_EQ(result.model.Entries().size(), 1u);
    // Row 16 is a changed line, as 16 % 5 is 1. The second argument names entry 0, the one looked
    // for in the list once it is visible.
    m_dialog->ShowPlace({16, core::Side::Left}, 0);
    EXPECT_FALSE(IsWindowVisible(Item(1064)));
    Resize(1000, 700);
    // The message returns only the state bits named in the mask, so equality means that the entry
    // is selected.
    EXPECT_EQ(SendMessageW(Item(1064), LVM_GETITEMSTATE, 0, LVIS_SELECTED), LVIS_SELECTED);
}

// Files dropped from Explorer: WM_DROPFILES with the paths, wide, in the drop's order.
HDROP DropOf(const std::vector<std::wstring>& paths) {
    std::wstring names;
    // Each path ends with a null and one more null closes the list: "a" and "bc" become a, null,
    // b, c, null, null, six units in all.
    for (const std::wstring& path : paths) names += path + L'\0';
    names += L'\0';
    const std::size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
    // GHND gives movable memory filled with zeros, so the fields of DROPFILES not set below are
    // zero.
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // pFiles is the distance in bytes from the start of the block to the names, which stand right
    // behind the structure.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::copy(names.begin(), names.end(), reinterpret_cast<wchar_t*>(drop + 1));
    GlobalUnlock(memory);
    // The block is not freed here: whoever handles WM_DROPFILES releases it with DragFinish.
    return static_cast<HDROP>(memory);
}

TEST_F(MainWindowView, DroppedFilesFillThePathsAsTheDropRulesSay) {
    // Explorer offers files only to a window with this style. The messages sent below would arrive
    // without it, so it needs a check of its own.
    EXPECT_NE(GetWindowLongPtrW(m_dialog->Window(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    // Accented and Cyrillic letters in the folder and in the second file's name would be damaged
    // by a call that goes through a narrow code page.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / L"ferlo_drop_\u00E9\u0424";
    std::filesystem::create_directories(folder);
    const std::wstring first = (folder / L"a.exe").wstring();
    const std::wstring second = (folder / L"\u0431.exe").wstring();
    // Two images that differ: a drop of both compares them at once, with no message to answer.
    for (const auto& [path, variant] : {std::pair{first, 0}, std::pair{second, 1}}) {
        const std::vector<std::uint8_t> image =
            test::TwoSectionImage(static_cast<std::uint8_t>(variant), 0);
        std::ofstream(std::filesystem::path(path), std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size()));
    }
    m_dialog->Logic().OnInitDialog();  // the options a comparison starts from
    const auto dropped = [this](const std::vector<std::wstring>& paths) {
        // SendMessageW returns after the window has handled the drop, so both fields can be read
        // at once.
        SendMessageW(m_dialog->Window(), WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(paths)), 0);
        wchar_t shown[2][MAX_PATH] = {};
        GetDlgItemTextW(m_dialog->Window(), 1016, shown[0], MAX_PATH);
        GetDlgItemTextW(m_dialog->Window(), 1017, shown[1], MAX_PATH);
        return std::pair{std::wstring(shown[0]), std::wstring(shown[1])};
    };
    // The drops build on each other, each starting from the fields the last one left, so their
    // order cannot be changed.
    EXPECT_EQ(dropped({folder.wstring(), first}), (std::pair{std::wstring(), std::wstring()}))
        << "a folder first is no drop";
    EXPECT_EQ(dropped({first}), (std::pair{first, std::wstring()})) << "one file fills File 1";
    EXPECT_EQ(dropped({second}), (std::pair{first, second})) << "then File 2";
    EXPECT_FALSE(m_dialog->Logic().Comparing()) << "one file at a time is no pair to compare";
    // The pair comes in the opposite order to what the fields hold, which shows that both are
    // replaced.
    EXPECT_EQ(dropped({second, first}), (std::pair{second, first})) << "two fill both";
    // The logic keeps its own narrow copy of the path, and the field's text does not prove that
    // the copy was updated.
    EXPECT_EQ(m_dialog->Logic().File2(), Narrow(first));
    EXPECT_TRUE(m_dialog->Logic().Comparing()) << "and are compared at once";
    m_dialog.reset();  // waits for the worker before the files go
    std::filesystem::remove_all(folder);
}

// The program's platform with its comparisons held until released, so that a test sees the
// window while one runs.
class HeldWorkers final : public win32::Win32Platform {
  public:
    std::thread StartWorker(std::function<void()> procedure) override {
        // The thread starts at once but waits for the gate before doing its work. It captures its
        // own copy of the shared future, so it stays tied to the gate it began with even after
        // Hold has put a new one in place.
        return std::thread([released = m_released, procedure = std::move(procedure)] {
            released.wait();
            procedure();
        });
    }
    // Applies to workers started afterwards and belongs after a Release: replacing a promise that
    // is still unfulfilled would break it and so wake the workers waiting on it.
    void Hold() {
        m_release = {};
        m_released = m_release.get_future().share();
        m_done = false;
    }
    void Release() {
        // Setting a promise twice throws, and TearDown releases again after a test has already
        // done so.
        if (!m_done) m_release.set_value();
        m_done = true;
    }

  private:
    std::promise<void> m_release;
    // Initialised from m_release, so it has to be declared after it. A new platform therefore
    // holds its workers without a call to Hold.
    std::shared_future<void> m_released = m_release.get_future().share();
    bool m_done = false;
};

// Has a folder of its own with an option file and two differing images, so that a real comparison
// can be started, held and stopped.
class RunningComparison : public Win32Views {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(m_folder);
        std::ofstream(m_folder / L"option.ini") << test::kAllSections;
        for (const auto& [name, variant] : {std::pair{L"a.exe", 0}, std::pair{L"b.exe", 1}}) {
            const std::vector<std::uint8_t> image =
                test::TwoSectionImage(static_cast<std::uint8_t>(variant), 0);
            std::ofstream(m_folder / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(image.data()),
                       static_cast<std::streamsize>(image.size()));
        }
        m_dialog = std::make_unique<win32::MainDialog>(m_platform, m_folder / L"option.ini");
        ASSERT_TRUE(m_dialog->Create());
        ShowWindow(m_dialog->Window(), SW_SHOW);
    }
    void TearDown() override {
        // The worker is let go first, as destroying the dialog waits for it and a held worker
        // would never end. The folder goes last, when nothing reads its files any more.
        m_platform.Release();
        m_dialog.reset();
        std::filesystem::remove_all(m_folder);
    }
    std::string Path(const wchar_t* name) const { return Narrow((m_folder / name).wstring()); }
    std::wstring Text(int id) const {
        wchar_t text[256] = {};
        GetDlgItemTextW(m_dialog->Window(), id, text, 256);
        return text;
    }
    // Runs the window's messages until `done` holds, for at most ten seconds.
    template <typename Done>
    bool PumpUntil(Done done) const {
        // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms.
        const DWORD start = GetTickCount();
        while (!done() && GetTickCount() - start < 10000) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
            Sleep(10);
        }
        // Asked once more, so a condition met by the last messages before the time ran out still
        // counts.
        return done();
    }
    // Sends what a click on the control sends: id and code packed in one parameter, the control's
    // handle in the other. With IDCANCEL it is also the command that Escape produces in a dialog.
    void Command(int id, UINT code) const {
        SendMessageW(m_dialog->Window(), WM_COMMAND, MAKEWPARAM(id, code),
                     reinterpret_cast<LPARAM>(GetDlgItem(m_dialog->Window(), id)));
    }

    const std::filesystem::path m_folder =
        std::filesystem::temp_directory_path() / L"ferlo_views_stop";
    HeldWorkers m_platform;
    std::unique_ptr<win32::MainDialog> m_dialog;
};

TEST_F(RunningComparison, TheCompareButtonIsStopWhileItRunsAndItOrEscapeStopsIt) {
    // The command line's two files compare once the window is up.
    m_dialog->Logic().OnInitDialog({Path(L"a.exe"), Path(L"b.exe")});
    for (const int stop : {1056, IDCANCEL}) {
        SCOPED_TRACE(stop);
        // The first round uses the comparison begun by OnInitDialog on a platform that starts out
        // held. Its Release opened that gate, so the second round has to hold again before it
        // clicks Compare.
        if (stop == IDCANCEL) {
            m_platform.Hold();
            Command(1056, BN_CLICKED);
        }
        ASSERT_TRUE(PumpUntil([this] { return Text(1056) == L"Stop"; }));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(m_dialog->Window(), 1061)))
            << "the arrows give way";
        ASSERT_TRUE(PumpUntil([this] {
            return IsWindowVisible(GetDlgItem(m_dialog->Window(), 1011));
        })) << "the progress bar shows at the first tick";
        // Stop is asked for while the worker is still held, so the comparison cannot have finished
        // first and the outcome does not depend on timing.
        Command(stop, BN_CLICKED);
        m_platform.Release();
        // The caption's return marks the end of the comparison, so the checks that follow wait for
        // it.
        ASSERT_TRUE(PumpUntil([this] { return Text(1056) == L"Compare"; }));
        EXPECT_EQ(Text(1062), L"Comparison stopped.");
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(m_dialog->Window(), 1011)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(m_dialog->Window(), 1061)));
        EXPECT_EQ(m_dialog->Logic().Status(), CmpCancelled);
        EXPECT_NE(m_dialog->Window(), nullptr) << "Escape while comparing does not close";
    }
}

}  // namespace
