#pragma once
// The overview strip beside the right pane: where the differences lie over the whole result
// (ui/core/overview), a frame around the part the panes show, and a click to go there.

#include <windows.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "ui/core/overview.h"
#include "ui/core/result_model.h"

namespace ferlo::win32 {

class OverviewStrip {
  public:
    static void Register(HINSTANCE instance);
    static OverviewStrip* Of(HWND window);

    void SetModel(const core::ResultModel* model);
    // The rows the panes show.
    void SetView(int firstRow, int visibleRows);

    std::function<void(std::size_t row)> rowRequested;

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void UpdateMarks();
    void Paint(HDC dc, const RECT& client);

    HWND m_window = nullptr;
    const core::ResultModel* m_model = nullptr;
    std::vector<core::OverviewMark> m_marks;
    int m_first = 0;
    int m_visible = 0;
};

}  // namespace ferlo::win32
