#pragma once
// The overview strip beside the right pane: where the differences lie over the whole result
// (ui/core/overview), a frame around the part the panes show, and a click to go there.

#include <windows.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "ui/core/overview.h"
#include "ui/core/result_model.h"
#include "ui/win32/child_window.h"

namespace ferlo::win32 {

class OverviewStrip : public ChildWindow<OverviewStrip> {
  public:
    static void Register(HINSTANCE instance);

    void SetModel(const core::ResultModel* model);
    // The rows the panes show.
    void SetView(int firstRow, int visibleRows);

    std::function<void(std::size_t row)> rowRequested;

  private:
    friend class ChildWindow<OverviewStrip>;
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void UpdateMarks();
    void Paint(HDC dc, const RECT& client);

    const core::ResultModel* m_model = nullptr;
    std::vector<core::OverviewMark> m_marks;
    int m_first = 0;
    int m_visible = 0;
};

}  // namespace ferlo::win32
