#pragma once
// A result pane: an owner-drawn virtual list of one side of the result model. It paints only
// the rows in view (a result of millions of rows shows at once), tints each row by its kind,
// shows the kind's marker and the address in a gutter, and tints the operands that differ
// from the other side's line. The two panes' scroll positions are kept in step by their owner
// through `scrolled`.

#include <windows.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "ui/core/image_layout.h"
#include "ui/core/operand_diff.h"
#include "ui/core/pane_cursor.h"
#include "ui/core/result_model.h"
#include "ui/win32/child_window.h"

namespace ferlo::win32 {

class ResultPane : public ChildWindow<ResultPane> {
  public:
    // Registers the window class the dialog templates name.
    static void Register(HINSTANCE instance);

    // `model` (nullptr: empty) must stay unchanged while shown; `columns` is the width of
    // the scrollable text, shared by both panes so they scroll sideways in step.
    void SetModel(const core::ResultModel* model, core::Side side, int columns);
    void SetAddressForm(core::AddressForm form);
    // The text a find matched on `row`, a span of the text after the gutter; none: no mark.
    void SetMatch(std::optional<std::pair<int, core::TextSpan>> match);
    // The fixed-pitch font, owned by the caller (one per DPI).
    void SetFont(HFONT font);

    int FirstRow() const { return m_first; }
    int Offset() const { return m_offset; }
    int VisibleRows() const;
    std::size_t CaretRow() const { return static_cast<std::size_t>(m_caret); }
    // Scrolls without telling `scrolled` (the other pane's position taken over).
    void ScrollTo(int firstRow, int offset);
    // Puts the caret on `row` and scrolls it into view a few rows below the top.
    void ShowRow(std::size_t row);

    std::function<void()> scrolled;
    std::function<void()> gutterClicked;
    std::function<void(const std::string&)> copyRequested;

  private:
    friend class ChildWindow<ResultPane>;
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc, const RECT& client);
    void PaintCaretFrame(HDC dc, int y, int width) const;
    int LabelHeight() const;
    void PaintLabel() const;
    void PaintRow(HDC dc, int row, int y, int width, bool selected);
    void Measure();
    void ReleaseBuffer();
    void UpdateScrollBars();
    void SetScroll(int firstRow, int offset, bool tell);
    void OnScrollBar(int bar, int request);
    void OnKey(WPARAM key);
    core::PaneRows Rows() const;
    core::PaneCursor Cursor() const { return {m_first, m_caret, m_anchor}; }
    void Show(const core::PaneCursor& cursor);
    void MoveCaret(int row, bool extend);
    int RowCount() const;
    int GutterWidth() const;
    int TextWidth() const;
    std::string SelectedText() const;

    HFONT m_font = nullptr;
    const core::ResultModel* m_model = nullptr;
    core::Side m_side = core::Side::Left;
    core::AddressForm m_form = core::AddressForm::VA;
    std::optional<std::pair<int, core::TextSpan>> m_match;
    int m_columns = 0;
    int m_lineHeight = 16;
    int m_charWidth = 8;
    int m_first = 0;   // the top row in view
    int m_offset = 0;  // pixels the text is scrolled sideways
    int m_caret = 0;
    int m_anchor = 0;
    bool m_dragging = false;
    int m_wheelRest = 0;  // wheel turns of less than a notch, kept for the next
    int m_tiltRest = 0;
    // The off-screen copy of the pane that paints go to first.
    HDC m_bufferDc = nullptr;
    HBITMAP m_buffer = nullptr;
    HGDIOBJ m_oldBuffer = nullptr;
    SIZE m_bufferSize{};
};

}  // namespace ferlo::win32
