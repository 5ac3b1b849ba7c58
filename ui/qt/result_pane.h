#pragma once
// A read-only, non-wrapping, fixed-width text pane over a list of ASCII lines owned by the
// caller. It paints only the visible lines, so a result of millions of lines shows at once;
// every scroll path (scroll bars, wheel, keys, caret moves) goes through its two scroll bars.
// Given the result model, it tints each line by its kind, marks the kind in a column of its
// own, shows the line's address in a fixed gutter in the chosen form, and tints the operands
// that differ from the other side's line.

#include <QAbstractScrollArea>
#include <QLabel>
#include <optional>
#include <utility>

#include "engine/foundation/line_store.h"
#include "ui/core/image_layout.h"
#include "ui/core/operand_diff.h"
#include "ui/core/pane_cursor.h"
#include "ui/core/result_model.h"

namespace ferlo {

class ResultPane : public QAbstractScrollArea {
    Q_OBJECT

  public:
    explicit ResultPane(QWidget* parent = nullptr);

    // Shows `lines`, which must stay unchanged while shown; nullptr empties the pane.
    void SetLines(const LineStore* lines);
    std::size_t LineCount() const;
    QString LineText(std::size_t index) const;
    // Width of the longest line, in characters.
    int LongestLine() const { return m_longest; }
    // Width of the scrollable content in characters (at least the longest line), so that
    // two panes shown side by side can share one horizontal range.
    void SetContentColumns(int columns);
    int CaretLine() const { return m_caret; }
    // The model the shown lines belong to (nullptr: plain lines) and which side they are.
    void SetModel(const core::ResultModel* model, core::Side side);
    void SetAddressForm(core::AddressForm form);
    // The text a find matched on `line`, a span of the text after the gutter; none: no mark.
    void SetMatch(std::optional<std::pair<int, core::TextSpan>> match);
    // The kind the pane shows a line as, when it has a model.
    std::optional<core::LineKind> KindAt(std::size_t index) const;
    // The gutter's text for a line: marker and address ("~ 00401000").
    QString GutterText(std::size_t index) const;
    // A widget shown beside the vertical scroll bar, `width` pixels wide.
    void AttachStrip(QWidget* strip, int width);
    // Puts the caret on `line` and scrolls it into view a few lines below the top, so the
    // lines before a difference show too.
    void ShowLine(int line);
    // The lines from the selection's anchor to the caret, each ended by "\n".
    QString SelectedText() const;

  Q_SIGNALS:
    void copyRequested(const QString& text);
    void gutterClicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    int LineHeight() const;
    int CharWidth() const;
    int VisibleLines() const;
    // The row under `point`, beyond the last one below it.
    int LineAt(const QPoint& point) const;
    void UpdateScrollBars();
    core::PaneRows Rows() const;
    // The caret and the selection, with the vertical scroll bar's value as the top row.
    core::PaneCursor Cursor() const;
    void Show(const core::PaneCursor& cursor);
    void MoveCaret(int line, bool extendSelection);
    int GutterWidth() const;
    void PaintCaretBand(QPainter& painter, int y);
    void PaintModelLine(QPainter& painter, int line, int y, int x, bool selected);

    std::optional<std::pair<int, core::TextSpan>> m_match;
    QLabel* m_label = nullptr;  // above the lines: the file and the address form
    const LineStore* m_lines = nullptr;
    int m_longest = 0;
    int m_columns = 0;
    int m_caret = 0;
    int m_anchor = 0;
    const core::ResultModel* m_model = nullptr;
    core::Side m_side = core::Side::Left;
    core::AddressForm m_form = core::AddressForm::VA;
    int m_addressChars = 8;
    QWidget* m_strip = nullptr;
    int m_stripWidth = 0;
};

}  // namespace ferlo
