#pragma once
// Keeps two result panes scrolled alike, vertically and horizontally, whichever of them
// scrolls and however (scroll bar, wheel, keys, caret moves).

#include <QObject>

#include "engine/foundation/line_store.h"

class QScrollBar;

namespace ferlo {

class ResultPane;

class PaneLink : public QObject {
    Q_OBJECT

  public:
    PaneLink(ResultPane& left, ResultPane& right, QObject* parent = nullptr);

    // Shows both lists (nullptr: empty) with one shared content width, so that both panes
    // have the same scroll ranges.
    void Show(const LineStore* leftLines, const LineStore* rightLines);

  private:
    void Mirror(QScrollBar& source, QScrollBar& target);

    ResultPane& m_left;
    ResultPane& m_right;
    // Set while a value passed on to the other pane is being applied, so that its echo
    // goes no further.
    bool m_echo = false;
};

}  // namespace ferlo
