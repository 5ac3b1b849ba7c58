// The result panes: two panes scrolled alike by every scroll path; and the small helpers
// of the platform layer and the progress bar.
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "ui/core/progress_scale.h"
#include "ui/qt/pane_link.h"
#include "ui/qt/platform.h"
#include "ui/qt/result_pane.h"

using namespace ferlo;

namespace {

// Each line is its own index followed by width letters, so Lines(500, 4) holds "7xxxx" at index 7.
// The index makes every line distinct, which lets a test tell which ones were copied.
LineStore Lines(std::size_t count, std::size_t width) {
    LineStore lines;
    for (std::size_t i = 0; i < count; ++i)
        lines.Append(std::to_string(i) + std::string(width, 'x'));
    return lines;
}

// Member order matters here. The stores and the window are built before the panes that use them,
// and the link comes last because it takes both panes. Destruction runs backwards, so the panes
// detach from their parent window before it goes and are not deleted twice.
struct TwoPanes {
    TwoPanes() : left(&window), right(&window), link(left, right) {
        left.setGeometry(0, 0, 300, 200);
        right.setGeometry(310, 0, 300, 200);
        link.Show(&lines1, &lines2);
        window.resize(620, 200);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    // The right pane's lines are much shorter: the shared width must still let both scroll
    // to the far right.
    LineStore lines1 = Lines(500, 120);
    LineStore lines2 = Lines(500, 4);
    QWidget window;
    ResultPane left;
    ResultPane right;
    PaneLink link;
};

// Qt measures wheel angles in eighths of a degree, 120 to a usual notch, so -240 is two notches
// down, or sideways when given as x. sendEvent delivers at once, so the scroll bars can be read as
// soon as this returns.
void Wheel(QWidget& target, QPoint angle) {
    const QPointF at = QRectF(target.rect()).center();
    QWheelEvent wheel(at, target.mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&target, &wheel);
}

}  // namespace

class PanesTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name ending in _data, and runs the test once
    // for each row that one adds.
    void everyScrollPathMovesBothPanes_data();
    void everyScrollPathMovesBothPanes();
    void paneShowsLinesAndCopiesTheSelection();
    void progressFitsTheBar_data();
    void progressFitsTheBar();
};

// Ten actions from two sides give twenty rows. The action texts must match the comparisons in the
// test exactly, since an unmatched one scrolls nothing and fails there.
void PanesTest::everyScrollPathMovesBothPanes_data() {
    QTest::addColumn<bool>("fromRight");
    QTest::addColumn<QString>("action");
    for (bool fromRight : {false, true}) {
        for (const char* action :
             {"vertical bar", "horizontal bar", "wheel", "sideways wheel", "down keys", "page down",
              "ctrl end", "end", "right key", "click then up"}) {
            QTest::addRow("%s from the %s", action, fromRight ? "right" : "left")
                << fromRight << QString::fromLatin1(action);
        }
    }
}

void PanesTest::everyScrollPathMovesBothPanes() {
    QFETCH(bool, fromRight);
    QFETCH(QString, action);
    TwoPanes panes;
    ResultPane& source = fromRight ? panes.right : panes.left;
    ResultPane& other = fromRight ? panes.left : panes.right;
    source.setFocus();
    if (action == "vertical bar") {
        source.verticalScrollBar()->setValue(123);
    } else if (action == "horizontal bar") {
        source.horizontalScrollBar()->setValue(source.horizontalScrollBar()->maximum());
    } else if (action == "wheel") {
        Wheel(*source.viewport(), QPoint(0, -240));
    } else if (action == "sideways wheel") {
        Wheel(*source.viewport(), QPoint(-240, 0));
    } else if (action == "down keys") {
        // The caret has to pass the bottom edge before the view moves. Forty steps leave a pane
        // 200 pixels high no room unless lines were 5 pixels or less.
        for (int i = 0; i < 40; ++i) QTest::keyClick(&source, Qt::Key_Down);
    } else if (action == "page down") {
        QTest::keyClick(&source, Qt::Key_PageDown);
        QTest::keyClick(&source, Qt::Key_PageDown);
    } else if (action == "ctrl end") {
        QTest::keyClick(&source, Qt::Key_End, Qt::ControlModifier);
    } else if (action == "end") {
        QTest::keyClick(&source, Qt::Key_End);
    } else if (action == "right key") {
        for (int i = 0; i < 5; ++i) QTest::keyClick(&source, Qt::Key_Right);
    } else if (action == "click then up") {
        source.verticalScrollBar()->setValue(200);
        QTest::mouseClick(source.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 2));
        for (int i = 0; i < 3; ++i) QTest::keyClick(&source, Qt::Key_Up);
        QCOMPARE(source.CaretLine(), 197);
    }
    const int vertical = source.verticalScrollBar()->value();
    const int horizontal = source.horizontalScrollBar()->value();
    // Without this check, an action that did nothing would pass, as both panes would still agree
    // at zero.
    QVERIFY2(vertical != 0 || horizontal != 0, "the action scrolled nothing");
    QCOMPARE(other.verticalScrollBar()->value(), vertical);
    QCOMPARE(other.horizontalScrollBar()->value(), horizontal);
    // A pane with a smaller maximum would clamp the shared value, so the ranges must agree too,
    // even after a vertical scroll.
    QCOMPARE(other.horizontalScrollBar()->maximum(), source.horizontalScrollBar()->maximum());
}

void PanesTest::paneShowsLinesAndCopiesTheSelection() {
    TwoPanes panes;
    QCOMPARE(panes.left.LineCount(), std::size_t{500});
    QCOMPARE(panes.right.LineText(7), QStringLiteral("7xxxx"));
    QStringList copied;
    // The signal is delivered directly within the same thread, so the text is already in the list
    // when keyClick returns.
    connect(&panes.right, &ResultPane::copyRequested, this,
            [&copied](const QString& text) { copied << text; });
    panes.right.setFocus();
    QTest::keyClick(&panes.right, Qt::Key_Down);
    QTest::keyClick(&panes.right, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&panes.right, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(copied, QStringList{"1xxxx\n2xxxx\n"});
    panes.link.Show(nullptr, nullptr);
    QCOMPARE(panes.left.LineCount(), std::size_t{0});
    QCOMPARE(panes.left.verticalScrollBar()->maximum(), 0);
}

void PanesTest::progressFitsTheBar_data() {
    QTest::addColumn<quint32>("range");
    QTest::addColumn<quint32>("position");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    // A QProgressBar whose minimum and maximum are both 0 shows a busy animation, so an empty
    // range becomes 0 of 1.
    QTest::newRow("nothing yet: no busy animation") << 0u << 0u << 1 << 0;
    QTest::newRow("more than 65,535 bytes") << 100000u << 40000u << 100000 << 40000;
    // Both numbers are halved to fit a signed int: 0xFFFFFFFF becomes 0x7FFFFFFF and 0x80000000
    // becomes 0x40000000, which keeps the proportion.
    QTest::newRow("beyond the bar's int") << 0xFFFFFFFFu << 0x80000000u << 0x7FFFFFFF << 0x40000000;
    QTest::newRow("position past the range") << 10u << 20u << 10 << 10;
}

void PanesTest::progressFitsTheBar() {
    QFETCH(quint32, range);
    QFETCH(quint32, position);
    QFETCH(int, maximum);
    QFETCH(int, value);
    const core::ProgressSteps steps = core::ScaleProgress(range, position);
    QCOMPARE(steps.maximum, maximum);
    QCOMPARE(steps.value, value);
}

QTEST_MAIN(PanesTest)
#include "panes_test.moc"
