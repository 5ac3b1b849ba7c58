#pragma once
// A read-only, non-wrapping, fixed-width text pane over a list of ASCII lines owned by the
// caller. It paints only the visible lines, so a result of millions of lines shows at once;
// every scroll path (scroll bars, wheel, keys, caret moves) goes through its two scroll bars.

#include <QAbstractScrollArea>

#include "engine/line_store.h"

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
    // Puts the caret on `line` and scrolls it into view a few lines below the top, so the
    // lines before a difference show too.
    void ShowLine(int line);
    // The lines from the selection's anchor to the caret, each ended by "\n".
    QString SelectedText() const;

  Q_SIGNALS:
    void copyRequested(const QString& text);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    int LineHeight() const;
    int CharWidth() const;
    int VisibleLines() const;
    int LastLine() const;
    int LineAt(const QPoint& point) const;
    void UpdateScrollBars();
    void MoveCaret(int line, bool extendSelection);
    void ScrollToCaret();

    const LineStore* m_lines = nullptr;
    int m_longest = 0;
    int m_columns = 0;
    int m_caret = 0;
    int m_anchor = 0;
};

}  // namespace ferlo
