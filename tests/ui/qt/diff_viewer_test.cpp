// The main window as a diff viewer: resizing and its place kept between runs, moving between
// differences, the list of differences, go to address, find, paths from the command line
// and the clipboard, the recent pairs, and stopping a comparison.
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include "engine/same_offset/job.h"
#include "tests/ui/qt/window_fixture.h"
#include "ui/qt/overview_strip.h"
#include "ui/qt/result_pane.h"

using namespace ferlo;
using namespace ferlo::test;
using core::LineKind;
using core::Side;

namespace {

// A PE32 image of 0x400 bytes of nops in .text. Three places differ between the two: at
// 0x40 File 1 has "mov eax, 1" where File 2 has five nops (a changed row, then four
// inserted), at 0x100 the other way round (changed, four deleted), at 0x200 one immediate.
// File 2 lies at another image base; the listings of both build on File 1's.
std::vector<std::uint8_t> NavImage(bool file2) {
    // Every byte is the one-byte instruction nop, so a listing line stands for one byte here and a
    // five-byte mov replaces exactly five lines. The patches below keep the length, so code behind
    // them stays at the same offset in both files.
    std::vector<std::uint8_t> code(0x400, 0x90);
    // Overwrites in place and never grows the section; at plus the patch length must stay within
    // 0x400.
    const auto put = [&code](std::size_t at, std::vector<std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), code.begin() + static_cast<std::ptrdiff_t>(at));
    };
    // The same mov goes to a different offset in each file, and the other file keeps its nops
    // there. That gives one hunk of insertions at 0x40 and one of deletions at 0x100.
    put(file2 ? 0x100 : 0x40, {0xB8, 0x01, 0x00, 0x00, 0x00});
    // B8 takes a 32-bit immediate with its low byte first, so this is "mov eax, 5" in File 1 and
    // "mov eax, 6" in File 2. Both are one line of equal length, which makes a single changed row.
    put(0x200, {0xB8, static_cast<std::uint8_t>(file2 ? 6 : 5), 0x00, 0x00, 0x00});
    // With the section at RVA 0x1000, offset 0x40 is VA 00401040 in File 1 and 10001040 in File 2.
    // The tests derive their addresses this way.
    return PeBuilder::Pe32()
        .ImageBase(file2 ? 0x10000000 : 0x400000)
        .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = code})
        .Build();
}

// Rows of the result: hunk 0 is rows 0-5, hunk 1 rows 6-11, hunk 2 rows 12-13.
constexpr int kHunkStarts[] = {0, 6, 12};

// A window that has already compared the two NavImage files. A failed check inside the constructor
// would leave the constructor alone and not the test, so the outcome goes into ok and each test
// verifies that first.
struct Compared : WindowFixture {
    Compared() {
        a = Write("a.exe", NavImage(false));
        b = Write("b.exe", NavImage(true));
        SetPaths(a, b);
        ok = CompareAndWait();
        left = Child<ResultPane>(*window, "edit1009");
        right = Child<ResultPane>(*window, "edit1010");
        // Key() sends to the focused widget, so every test starts with its keys going to the left
        // pane.
        left->setFocus();
    }
    // Looks up the focus at each call, because a search can move it to the other pane and the next
    // key has to follow it there. The window takes the key when nothing has the focus.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused != nullptr ? focused : window.get(), key, modifiers);
    }
    QString a, b;
    bool ok = false;
    // Both panes belong to the window, so this struct never deletes them.
    ResultPane* left = nullptr;
    ResultPane* right = nullptr;
};

// geometry() counts from a widget's own parent, so controls at different depths, such as a pane
// inside the splitter, can't be compared by it. Mapping the top left corner to the window gives
// them one common origin.
QRect RelativeTo(const QWidget& window, const QWidget& control) {
    return QRect(control.mapTo(&window, QPoint(0, 0)), control.size());
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for its
// namesake, which then runs once per row. Each test builds its own fixture, so none depends on
// what another left behind.
class DiffViewerTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void resizeKeepsTheLayoutRules();
    void storedPlaceIsFittedToTheScreen_data();
    void storedPlaceIsFittedToTheScreen();
    void sizeAndSplitterComeBackAtTheNextStart();
    void lineKindsAreTheModelsRoles();
    void differencesAreWalkedInOrderAndWrapAround();
    void theListJumpsToItsDifference();
    void goToFindsAddressesOfBothFiles();
    void findWalksBothPanes();
    void commandLinePathsSetTheFilesAndCompare();
    void ctrlVPastesAPath();
    void recentPairsAreOfferedAtTheNextStart();
    void stopEndsTheWorkerAndLeavesThePanes_data();
    void stopEndsTheWorkerAndLeavesThePanes();
};

void DiffViewerTest::resizeKeepsTheLayoutRules() {
    WindowFixture fixture;
    CFerloDlg& window = *fixture.window;
    window.resize(window.minimumSize());  // the template's size, the smallest one
    // A shown window may take up a new size only after some events, hence the waiting form of the
    // comparison. All later sizes are measured from this base.
    QTRY_COMPARE(window.size(), window.minimumSize());
    const QSize base = window.size();
    const auto* pane1 = Child<ResultPane>(window, "edit1009");
    const auto* pane2 = Child<ResultPane>(window, "edit1010");
    const auto* list = Child<QListView>(window, "differenceList");
    QVERIFY(!list->isVisible());  // at the template's size the panes have the whole width
    // One pixel of difference is allowed, since an odd width can't be halved evenly.
    QVERIFY(std::abs(pane1->width() - pane2->width()) <= 1);
    const char* fixedToCorner[] = {"button1056", "button1057", "button1058", "button1014"};
    std::map<std::string, QRect> before;
    // The old places have to be recorded before the window grows; afterwards each must have moved
    // by exactly the growth, 700 to the right and 300 down.
    for (const char* name : fixedToCorner) {
        before[name] = RelativeTo(window, *Child<QWidget>(window, name));
    }
    const QRect path = Child<QLineEdit>(window, "edit1016")->geometry();
    const QRect browse = Child<QPushButton>(window, "button1053")->geometry();

    window.resize(base.width() + 700, base.height() + 300);
    QTRY_COMPARE(window.size(), QSize(base.width() + 700, base.height() + 300));
    for (const char* name : fixedToCorner) {
        QCOMPARE(RelativeTo(window, *Child<QWidget>(window, name)),
                 before[name].translated(700, 300));
    }
    // The path field takes up the whole 700 in width and the browse button behind it moves by the
    // same 700, so the gap between them stays. Neither moves down.
    QCOMPARE(Child<QLineEdit>(window, "edit1016")->geometry(), path.adjusted(0, 0, 700, 0));
    QCOMPARE(Child<QPushButton>(window, "button1053")->geometry(), browse.translated(700, 0));
    QVERIFY(list->isVisible());
    QVERIFY(std::abs(pane1->width() - pane2->width()) <= 1);
    // The list, once visible, lies to the left of the first pane without overlapping it.
    QVERIFY(RelativeTo(window, *pane1).left() > RelativeTo(window, *list).right());
    QCOMPARE(pane1->height(), Child<QSplitter>(window, "paneSplitter")->height());

    window.resize(base.width() / 2, base.height() / 2);  // never below the template's size
    QTRY_COMPARE(window.size(), base);
}

void DiffViewerTest::storedPlaceIsFittedToTheScreen_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("maximized");
    // Only the position is wrong in this row and only the size in the next, so each correction is
    // tested by itself.
    QTest::newRow("off every screen") << "X=9000\nY=9000\nWidth=700\nHeight=500\n" << false;
    QTest::newRow("larger than the screen") << "X=0\nY=0\nWidth=90000\nHeight=90000\n" << false;
    QTest::newRow("maximised") << "X=10\nY=10\nWidth=700\nHeight=500\nMaximized=1\n" << true;
}

void DiffViewerTest::storedPlaceIsFittedToTheScreen() {
    QFETCH(QString, stored);
    QFETCH(bool, maximized);
    // The section header has to stand between the two parts, or the keys would fall into the last
    // section of kAllSections. The text is a named variable because the fixture gets a bare
    // pointer into it.
    const QByteArray text = QByteArray(kAllSections) + "[Ferlo_Window]\n" + stored.toUtf8();
    WindowFixture fixture(text.constData());
    CFerloDlg& window = *fixture.window;
    const QRect screen = window.screen()->availableGeometry();
    // The window's frame, which the platform adds around this place, may stand out a little.
    QVERIFY2(screen.intersects(window.geometry()), qPrintable(stored));
    // Touching the screen with one corner would pass the check above; the top left corner must lie
    // on it too.
    QVERIFY(screen.contains(window.geometry().topLeft()));
    QVERIFY(window.width() <= screen.width() && window.height() <= screen.height());
    QVERIFY(window.width() >= window.minimumWidth());
    // The oversized row expects false here: a window that is too large is to be shrunk, not
    // maximised.
    QCOMPARE(window.isMaximized(), maximized);
}

void DiffViewerTest::sizeAndSplitterComeBackAtTheNextStart() {
    WindowFixture fixture;
    const QSize base = fixture.window->minimumSize();
    fixture.window->resize(base + QSize(200, 100));
    QTRY_COMPARE(fixture.window->size(), base + QSize(200, 100));
    auto* splitter = Child<QSplitter>(*fixture.window, "paneSplitter");
    QList<int> sizes = splitter->sizes();
    // The 40 pixels go from one part to its neighbour, which keeps the sum. QSplitter would
    // otherwise spread the difference over its parts.
    sizes[1] -= 40;
    sizes[2] += 40;
    splitter->setSizes(sizes);
    // Read back instead of using the requested values, because QSplitter may adjust them to the
    // minimum sizes of its parts.
    const QList<int> kept = splitter->sizes();
    // Closing writes the place to the options file, so it must come before Restart(), which reads
    // it.
    fixture.window->close();
    QVERIFY(fixture.OptionsText().contains("[Ferlo_Window]"));

    fixture.Restart();
    // The window size is checked first, as the splitter can only have the same parts within the
    // same width.
    QCOMPARE(fixture.window->size(), base + QSize(200, 100));
    QCOMPARE(Child<QSplitter>(*fixture.window, "paneSplitter")->sizes(), kept);
}

void DiffViewerTest::lineKindsAreTheModelsRoles() {
    Compared compared;
    QVERIFY(compared.ok);
    const core::ResultModel& model = compared.window->Core().Model();
    // Hunk 0 has one changed row, four inserted and an end row, six in all; hunk 1 has six
    // likewise with deleted rows; hunk 2 has one changed row and its end. 6 + 6 + 2 = 14.
    QCOMPARE(model.RowCount(), std::size_t{14});
    QCOMPARE(model.Hunks().size(), std::size_t{3});
    QCOMPARE(model.SideKind(0, Side::Left), LineKind::Changed);
    // Row 0 pairs the mov with the first of five nops. The other four nops have no partner, so
    // rows 1 to 4 are filler on the side of the mov.
    QCOMPARE(model.SideKind(1, Side::Left), LineKind::Filler);
    QCOMPARE(model.SideKind(1, Side::Right), LineKind::Inserted);
    QCOMPARE(model.SideKind(7, Side::Left), LineKind::Deleted);
    QCOMPARE(model.SideKind(7, Side::Right), LineKind::Filler);
    QCOMPARE(model.SideKind(5, Side::Right), LineKind::HunkEnd);
    QCOMPARE(Child<QListView>(*compared.window, "differenceList")->model()->rowCount(), 3);

    // The panes show those kinds, with a marker and each file's own address in the gutter.
    QCOMPARE(compared.left->KindAt(1), LineKind::Filler);
    QCOMPARE(compared.right->KindAt(1), LineKind::Inserted);
    // The address is image base + 0x1000 + offset: 0x400000 + 0x1000 + 0x40 here. Row 1 on the
    // right is the second nop of File 2, at 0x10000000 + 0x1000 + 0x41, and row 7 on the left is
    // File 1's second nop at offset 0x101.
    QCOMPARE(compared.left->GutterText(0), QStringLiteral("~ 00401040"));
    QCOMPARE(compared.right->GutterText(1), QStringLiteral("+ 10001041"));
    QCOMPARE(compared.left->GutterText(7), QStringLiteral("- 00401101"));
    // An end row stands for no instruction, so its gutter has neither marker nor address.
    QCOMPARE(compared.right->GutterText(5), QStringLiteral("  "));
    // A click on the gutter turns both to RVAs, then file offsets; the choice is kept.
    const QPoint gutter(4, 4);
    QTest::mouseClick(compared.left->viewport(), Qt::LeftButton, {}, gutter);
    // The click went to the left pane and the right one is read, which shows that both share one
    // address form. Without the image base 10001041 becomes 00001041.
    QCOMPARE(compared.right->GutterText(1), QStringLiteral("+ 00001041"));
    QTest::mouseClick(compared.right->viewport(), Qt::LeftButton, {}, gutter);
    // The section's place in the file is taken from the layout, so the expected offset doesn't
    // depend on how the builder arranges the file.
    const std::uint32_t raw =
        compared.window->Core().Model().Layout(Side::Left).sections[0].pointerToRawData;
    QCOMPARE(compared.left->GutterText(0),
             QStringLiteral("~ %1").arg(raw + 0x40, 8, 16, QLatin1Char('0')).toUpper());
    // Two clicks, one on either pane, have moved the one shared setting on to 2.
    QCOMPARE(compared.window->Core().Settings().addressForm, 2);

    // The strip beside the right scroll bar: changed and inserted rows at the top, the rows of
    // the next two hunks further down.
    auto* strip = Child<OverviewStrip>(*compared.window, "overviewStrip");
    QVERIFY(strip->isVisible());
    QVERIFY(!strip->Marks().empty());
    QCOMPARE(strip->Marks().front().top, 0);
    QCOMPARE(strip->Marks().front().kind, core::RowKind::Changed);
    // The 14 rows share the strip's height, so row 12 begins at 12/14 of it. The extra pixel makes
    // up for the division rounding down: at a height of 300 it gives 257, which is still in row 11
    // (257 * 14 / 300 = 11.99), while 258 is in row 12.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(2, strip->height() * 12 / 14 + 1));
    QCOMPARE(compared.left->CaretLine(), 12);
}

void DiffViewerTest::differencesAreWalkedInOrderAndWrapAround() {
    Compared compared;
    QVERIFY(compared.ok);
    QList<int> rows;
    QStringList notes;
    // The caret starts at row 0, inside hunk 0, so the first press goes to hunk 1. Four presses
    // pass hunks 1 and 2, wrap to 0 and reach 1 again.
    for (int i = 0; i < 4; ++i) {
        compared.Key(Qt::Key_F8);
        rows << compared.left->CaretLine();
        // Read after every press, because the note belongs to the latest step.
        notes << ToQString(compared.window->Core().Note());
    }
    QCOMPARE(rows, QList<int>({kHunkStarts[1], kHunkStarts[2], kHunkStarts[0], kHunkStarts[1]}));
    QVERIFY(notes[0].isEmpty());
    // Index 2 is the third press, the one that wraps from hunk 2 to hunk 0.
    QCOMPARE(notes[2], QStringLiteral("Went on from the first difference."));
    QCOMPARE(compared.right->CaretLine(), kHunkStarts[1]);  // both panes go there

    // Backwards from hunk 1: the first press reaches hunk 0 and the second wraps to hunk 2.
    compared.Key(Qt::Key_F8, Qt::ShiftModifier);
    QCOMPARE(compared.left->CaretLine(), kHunkStarts[0]);
    compared.Key(Qt::Key_F8, Qt::ShiftModifier);
    QCOMPARE(compared.left->CaretLine(), kHunkStarts[2]);
    QCOMPARE(ToQString(compared.window->Core().Note()),
             QStringLiteral("Went on from the last difference."));

    // The two arrow buttons do the same.
    compared.Click("previousDifference");
    QCOMPARE(compared.left->CaretLine(), kHunkStarts[1]);
    compared.Click("nextDifference");
    QCOMPARE(compared.left->CaretLine(), kHunkStarts[2]);
}

void DiffViewerTest::theListJumpsToItsDifference() {
    Compared compared;
    QVERIFY(compared.ok);
    // The list is hidden in a narrow window, and a click needs it visible. Showing it follows the
    // resize, so the test waits for it.
    compared.window->resize(compared.window->size() + QSize(600, 200));
    auto* list = Child<QListView>(*compared.window, "differenceList");
    QTRY_VERIFY(list->isVisible());
    const auto entry = [list](int row) { return list->model()->index(row, 0); };
    // Hunk 1 begins at offset 0x100 of .text; the entry gives File 1's VA and then the offset
    // within the section in hexadecimal.
    QCOMPARE(entry(1).data().toString(), QStringLiteral("00401100  .text+100"));
    // Item views receive the mouse in their viewport, and visualRect() is in the viewport's
    // coordinates too.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry(2)).center());
    QCOMPARE(compared.left->CaretLine(), kHunkStarts[2]);
    list->setFocus();
    // A different entry from the one clicked, so the caret can't be right merely because it stayed
    // where the click had put it.
    list->setCurrentIndex(entry(1));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(compared.right->CaretLine(), kHunkStarts[1]);
    // F8 marks the difference it went to in the list.
    compared.left->setFocus();
    compared.Key(Qt::Key_F8);
    // From hunk 1 the key goes on to hunk 2, and list rows are numbered as the hunks are.
    QCOMPARE(list->currentIndex().row(), 2);
}

void DiffViewerTest::goToFindsAddressesOfBothFiles() {
    Compared compared;
    QVERIFY(compared.ok);
    struct Case {
        const char* typed;
        int row;
        const char* note;
    };
    // The order matters, since the last two cases expect the caret where the fourth left it.
    // 401102 is two bytes into hunk 1, which starts at row 6, so row 8. 401050 lies between hunks
    // 0 and 1 and gets row 4, the last row of hunk 0 before its end row. 401000 is before the
    // first difference at 401040.
    const Case cases[] = {
        {"401102", 8, ""},       // File 1's VA
        {"0x10001200", 12, ""},  // File 2's VA
        {"1100h", 6, ""},        // an RVA
        {"401050", 4, "No line at 401050: the nearest before it."},
        {"401000", 4, "No difference at or before 401000 in its section."},  // stays
        {"hello", 4, "\"hello\" is no hexadecimal address."},
    };
    for (const Case& c : cases) {
        compared.platform.textAnswers = {QString::fromLatin1(c.typed)};
        compared.Key(Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(compared.left->CaretLine(), c.row);
        QCOMPARE(ToQString(compared.window->Core().Note()), QString::fromLatin1(c.note));
    }
    // One prompt for each case: an entry that can't be used is answered by a note, not by asking
    // again.
    QCOMPARE(compared.platform.prompts.size(), 6);
    compared.platform.textAnswers = {std::nullopt};  // cancelled: nothing moves
    compared.Key(Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(compared.left->CaretLine(), 4);
}

void DiffViewerTest::findWalksBothPanes() {
    Compared compared;
    QVERIFY(compared.ok);
    // "0 nop" is in "00401040 nop" on the right of row 0 and in "00401100 nop" on the left
    // of row 6; the search starts after the left line of row 0.
    compared.platform.textAnswers = {QStringLiteral("0 NOP")};
    compared.Key(Qt::Key_F, Qt::ControlModifier);
    // The text was typed as "NOP" while the listing has "nop", so the search ignores case.
    QCOMPARE(compared.right->CaretLine(), 0);
    QCOMPARE(QApplication::focusWidget(), compared.right);
    // F3 repeats the last search without a prompt. It goes on from the pane that now has the
    // focus, right of row 0, and finds the next match on the left of row 6.
    compared.Key(Qt::Key_F3);
    QCOMPARE(compared.left->CaretLine(), 6);
    QCOMPARE(QApplication::focusWidget(), compared.left);
    QVERIFY(ToQString(compared.window->Core().Note()).isEmpty());
    compared.Key(Qt::Key_F3);
    QCOMPARE(compared.right->CaretLine(), 0);
    QCOMPARE(ToQString(compared.window->Core().Note()),
             QStringLiteral("Searched on from the other end."));
    // Backwards from the first match there is nothing before it, so this step wraps to the last
    // one.
    compared.Key(Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(compared.left->CaretLine(), 6);
    compared.platform.textAnswers = {QStringLiteral("jmp")};
    compared.Key(Qt::Key_F, Qt::ControlModifier);
    // A search without a match leaves the caret where it was.
    QCOMPARE(compared.left->CaretLine(), 6);
    QCOMPARE(ToQString(compared.window->Core().Note()), QStringLiteral("\"jmp\" was not found."));
}

void DiffViewerTest::commandLinePathsSetTheFilesAndCompare() {
    WindowFixture fixture;
    const QString a = fixture.Write("a.exe", NavImage(false));
    const QString b = fixture.Write("b.exe", NavImage(true));
    // The first window only served for writing the files; it is closed before the program starts
    // again with arguments.
    fixture.window->close();

    fixture.Restart({a, b});
    // Nothing is clicked here: two paths on the command line start the comparison by themselves.
    QVERIFY(fixture.WaitForEnd());
    QTRY_COMPARE(Child<ResultPane>(*fixture.window, "edit1009")->LineCount(), std::size_t{14});
    QCOMPARE(ToQString(fixture.window->Core().File2()), b);
    fixture.window->close();

    fixture.Restart({a});
    QCOMPARE(ToQString(fixture.window->Core().File1()), a);
    // The File 2 of the run before must not come back when only one path is given.
    QVERIFY(ToQString(fixture.window->Core().File2()).isEmpty());
    // Gives a comparison started by mistake the time to show its message, as Compare with one path
    // missing would.
    QTest::qWait(50);
    QVERIFY(fixture.platform.messages.isEmpty());  // one path: nothing compared
    fixture.window->close();

    fixture.Restart({a, a + ".missing"});
    QTRY_COMPARE(fixture.platform.messages, QStringList{"Failed to open File."});
}

void DiffViewerTest::ctrlVPastesAPath() {
    WindowFixture fixture;
    auto* edit1 = Child<QLineEdit>(*fixture.window, "edit1016");
    auto* edit2 = Child<QLineEdit>(*fixture.window, "edit1017");
    fixture.platform.clipboardText = QStringLiteral("\"/x/a b.exe\"\n/ignored");
    edit1->setFocus();
    // The field is read-only, and QLineEdit itself ignores a paste then, so the window has to
    // handle the key. Of the clipboard only the first line counts, without its quotes.
    QTest::keyClick(edit1, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(ToQString(fixture.window->Core().File1()), QStringLiteral("/x/a b.exe"));
    QCOMPARE(edit1->text(), QStringLiteral("/x/a b.exe"));
    fixture.platform.clipboardText = QStringLiteral("file:///x/two%20files.dll");
    edit2->setFocus();
    QTest::keyClick(edit2, Qt::Key_V, Qt::ControlModifier);
    // A file URL is turned into a plain path, with %20 decoded to a space.
    QCOMPARE(ToQString(fixture.window->Core().File2()), QStringLiteral("/x/two files.dll"));
    // Typing still changes nothing.
    QTest::keyClicks(edit2, "xyz");
    QCOMPARE(edit2->text(), QStringLiteral("/x/two files.dll"));
}

void DiffViewerTest::recentPairsAreOfferedAtTheNextStart() {
    WindowFixture fixture;
    const QString a = fixture.Write("a.exe", NavImage(false));
    const QString b = fixture.Write("b.exe", NavImage(true));
    const QString c = fixture.Write("c.exe", TwoSectionImage(0, 0));
    fixture.SetPaths(a, b);
    QVERIFY(fixture.CompareAndWait());
    // File a appears in both pairs, on different sides, so pairs are remembered and not single
    // files.
    fixture.SetPaths(c, a);
    QVERIFY(fixture.CompareAndWait());
    fixture.window->close();

    fixture.Restart();
    auto* recent = Child<QToolButton>(*fixture.window, "recentPairs");
    QVERIFY(recent->isEnabled());
    const QList<QAction*> actions = recent->menu()->actions();
    QCOMPARE(actions.size(), 2);
    // The newest pair stands first: c and a were compared last.
    QCOMPARE(actions[0]->text(), c + "   |   " + a);
    // The older pair is chosen, which can't be confused with simply restoring the last one.
    actions[1]->trigger();
    QCOMPARE(ToQString(fixture.window->Core().File1()), a);
    QCOMPARE(ToQString(fixture.window->Core().File2()), b);
    QCOMPARE(Child<QLineEdit>(*fixture.window, "edit1017")->text(), b);
}

void DiffViewerTest::stopEndsTheWorkerAndLeavesThePanes_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Stop") << false;
    QTest::newRow("Escape") << true;
}

void DiffViewerTest::stopEndsTheWorkerAndLeavesThePanes() {
    QFETCH(bool, escape);
    Compared compared;
    QVERIFY(compared.ok);
    const std::size_t shown = compared.left->LineCount();
    // Has to come before the click, or such a small comparison could be over before it is stopped.
    compared.platform.HoldWorkers();
    compared.Click("button1056");
    auto* button = Child<QPushButton>(*compared.window, "button1056");
    // While a comparison runs the same button stops it, so the second click below has the opposite
    // meaning of the first.
    QCOMPARE(button->text(), QStringLiteral("Stop"));
    if (escape) {
        QTest::keyClick(compared.window.get(), Qt::Key_Escape);
    } else {
        compared.Click("button1056");
    }
    // The workers are let go only after the stop was asked for, so they must find the request
    // waiting instead of finishing normally.
    compared.platform.ReleaseWorkers();
    QVERIFY(compared.WaitForEnd());
    QCOMPARE(compared.window->Core().Status(), CmpCancelled);
    QCOMPARE(button->text(), QStringLiteral("Compare"));
    // The former result stays, in the panes and in the model alike, because the stopped run has
    // nothing to put in its place.
    QCOMPARE(compared.left->LineCount(), shown);
    QCOMPARE(compared.window->Core().Model().Hunks().size(), std::size_t{3});
    QCOMPARE(ToQString(compared.window->Core().Note()), QStringLiteral("Comparison stopped."));
    QVERIFY(compared.platform.messages.isEmpty());
    // Escape ends the comparison only and must not close the window as well.
    QVERIFY(compared.window->isVisible());
}

// Supplies main() with a QApplication and runs the slots. The .moc file is included below because
// a class with Q_OBJECT is defined in this source file instead of a header.
QTEST_MAIN(DiffViewerTest)
#include "diff_viewer_test.moc"
