// Showing a result of a million rows in the window, as the window logic does at the end of a
// comparison: copy the job's lists into the display lists, build the model over them, show it
// in the panes, the strip and the list, and paint the window once; then page down through it,
// painting each step, and down by wheel notches. Times are the median of several runs, in
// milliseconds. Built with the Windows program (ui/win32/CMakeLists.txt), run under Wine:
//   cmake --build --preset windows --target ferlo_show_bench
//   wine build/windows/ui/win32/ferlo_show_bench.exe [ROWS]
#include <windows.h>
// The other Windows headers build on the types windows.h declares.
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "engine/foundation/line_store.h"
#include "ui/core/platform.h"
#include "ui/core/result_model.h"
#include "ui/win32/main_window.h"
#include "ui/win32/win32_platform.h"

namespace {

using Clock = std::chrono::steady_clock;

// Listing-like lines: "%08X " and an instruction text, arrow lines closing every region.
ferlo::LineStore ResultLines(std::size_t count, bool left) {
    ferlo::LineStore lines;
    lines.reserve(count);
    char text[96];
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 8 == 7) {
            lines.Append(left ? std::string(52, '-') + ">" : "<" + std::string(52, '-'));
            continue;
        }
        std::snprintf(text, sizeof text, "%08X mov dword ptr [esp+%02Xh], %08Xh",
                      static_cast<unsigned>(0x401000 + i * 4), static_cast<unsigned>(i % 256),
                      static_cast<unsigned>(left ? i : i * 3));
        lines.Append(text);
    }
    return lines;
}

double Milliseconds(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::size_t rows = argc > 1 ? std::wcstoul(argv[1], nullptr, 10) : 1'000'000;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    ferlo::win32::MainDialog::RegisterClasses(GetModuleHandleW(nullptr));
    ferlo::win32::Win32Platform platform;
    ferlo::win32::MainDialog window(platform);
    if (!window.Create()) return 1;
    SetWindowPos(window.Window(), nullptr, 0, 0, 1200, 800, SWP_NOZORDER | SWP_NOMOVE);
    ShowWindow(window.Window(), SW_SHOW);
    Pump();

    const ferlo::LineStore job1 = ResultLines(rows, true);
    const ferlo::LineStore job2 = ResultLines(rows, false);
    std::vector<double> copy;
    std::vector<double> model;
    std::vector<double> show;
    std::vector<double> paint;
    std::vector<double> step;
    std::vector<double> wheel;
    HWND pane1 = GetDlgItem(window.Window(), 1009);
    HWND pane2 = GetDlgItem(window.Window(), 1010);
    HWND strip = GetDlgItem(window.Window(), 1065);
    HWND list = GetDlgItem(window.Window(), 1064);
    for (int run = 0; run < 5; ++run) {
        window.ShowResult(nullptr, nullptr, nullptr);
        Pump();
        Clock::time_point start = Clock::now();
        const ferlo::LineStore display1 = job1;
        const ferlo::LineStore display2 = job2;
        copy.push_back(Milliseconds(start));
        start = Clock::now();
        const ferlo::core::ResultModel shown = ferlo::core::RegionModel(
            ferlo::core::LineView::Of(display1), ferlo::core::LineView::Of(display2), {}, {});
        model.push_back(Milliseconds(start));
        start = Clock::now();
        window.ShowResult(&display1, &display2, &shown);
        show.push_back(Milliseconds(start));
        // What showing a result repaints: both panes, the strip and the list.
        start = Clock::now();
        for (HWND part : {pane1, pane2, strip, list}) UpdateWindow(part);
        paint.push_back(Milliseconds(start));

        // What the window repaints on a page down: both panes and the strip.
        constexpr int kSteps = 50;
        const Clock::time_point paging = Clock::now();
        for (int page = 0; page < kSteps; ++page) {
            SendMessageW(pane1, WM_VSCROLL, SB_PAGEDOWN, 0);
            for (HWND part : {pane1, pane2, strip}) UpdateWindow(part);
        }
        step.push_back(Milliseconds(paging) / kSteps);

        // And on one notch of the wheel down.
        const Clock::time_point wheeling = Clock::now();
        for (int notch = 0; notch < kSteps; ++notch) {
            SendMessageW(pane1, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
            for (HWND part : {pane1, pane2, strip}) UpdateWindow(part);
        }
        wheel.push_back(Milliseconds(wheeling) / kSteps);
        window.ShowResult(nullptr, nullptr, nullptr);
    }
    std::printf(
        "rows %zu, median of %zu runs: shown in %.1f ms (lists copied %.1f, model %.1f, view "
        "%.1f, painted %.1f); a page down painted in %.2f ms, a wheel notch in %.2f ms\n",
        rows, show.size(), Median(copy) + Median(model) + Median(show) + Median(paint),
        Median(copy), Median(model), Median(show), Median(paint), Median(step), Median(wheel));
    return 0;
}
