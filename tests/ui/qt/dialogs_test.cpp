// The section dialog and the Options dialog.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "settings/compare_options.h"
#include "tests/ui/qt/window_fixture.h"
#include "ui/core/update_prompt.h"
#include "ui/core/utf8_path.h"
#include "ui/qt/about_dialog.h"
#include "ui/qt/my_list_ctrl.h"
#include "ui/qt/options_dialog.h"
#include "ui/qt/section_dialog.h"

using namespace ferlo;
using namespace ferlo::test;

namespace {

// Every cell of the row must have been filled, because item() returns null for a cell that was not
// set.
QStringList RowCells(const CMyListCtrl& list, int row) {
    QStringList cells;
    for (int column = 0; column < list.columnCount(); ++column)
        cells << list.item(row, column)->text();
    return cells;
}

// As with the cells, each column needs a heading item before this is called.
QStringList Headings(const CMyListCtrl& list) {
    QStringList headings;
    for (int column = 0; column < list.columnCount(); ++column) {
        headings << list.horizontalHeaderItem(column)->text();
    }
    return headings;
}

// Places the sections 1000h apart, starting at 1000h, each with 16 bytes of content. The tests
// below count on this: the third section is at 00003000, the sixth at 00006000, and each size
// shows as 00000010. The builder is taken by value, so the caller's own is left as it was.
PeBuilder WithSections(PeBuilder builder, const std::vector<std::string>& names) {
    std::uint32_t address = 0x1000;
    for (const std::string& name : names) {
        builder.AddSection({.name = name, .virtualAddress = address, .bytes = Bytes(16, 0x90)});
        address += 0x1000;
    }
    return builder;
}

// Holds a section dialog over two image files written to a temporary directory. The paths are
// filled in after the dialog has been constructed, so a test has to call OnInitDialog itself to
// get the lists filled.
struct SectionDialog {
    SectionDialog(const std::vector<std::uint8_t>& image1, const std::vector<std::uint8_t>& image2)
        : dialog(platform, chooser) {
        chooser.path1 = core::Utf8FromPath(WriteFile(dir.Path() / "1.exe", image1));
        chooser.path2 = core::Utf8FromPath(WriteFile(dir.Path() / "2.exe", image2));
    }
    // Members are constructed in this order and destroyed in reverse. The dialog is built from the
    // platform and the chooser, so it must stay below them.
    TempDir dir;
    ScriptedPlatform platform;
    core::SectionChooser chooser;
    CSelectSection dialog;
};

// The text a control shows: a button's or label's text, a group box's title.
QString TextOf(const QWidget& control) {
    // This one cast covers push buttons, radio buttons and check boxes, which all derive from
    // QAbstractButton.
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(&control)) return label->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(&control)) return group->title();
    // Other widgets, such as edit fields and lists, give an empty text, which the helpers below
    // take as a sign to skip them.
    return {};
}

// "name=text" for every control that shows a text, sorted.
QStringList ControlTexts(const QWidget& dialog) {
    QStringList texts;
    // The search goes through all levels of children, not just the direct ones.
    for (const QWidget* control : dialog.findChildren<QWidget*>()) {
        // A control without an object name comes out as "=text", which is why several expected
        // entries start with the equals sign.
        if (!TextOf(*control).isEmpty()) texts << control->objectName() + "=" + TextOf(*control);
    }
    // Sorting makes the result independent of the order in which the controls were created.
    texts.sort();
    return texts;
}

// The room a control's text needs: one line of it, or the wrapped lines of a wrapping label.
QSize TextRoom(const QWidget& control) {
    // The control's own font is measured, so the room needed grows with a scaled window font.
    const QFontMetrics metrics = control.fontMetrics();
    const QString text = TextOf(control);
    if (const auto* label = qobject_cast<const QLabel*>(&control); label && label->wordWrap()) {
        // A wrapping label adapts its lines to its width, so the width is reported as 0 and cannot
        // fail; what counts is whether the lines at the present width fit its height.
        return {0, label->heightForWidth(label->width())};
    }
    if (qobject_cast<const QPushButton*>(&control) != nullptr) {
        const int margin = control.style()->pixelMetric(QStyle::PM_ButtonMargin);
        // The margin of the style is added because a button draws its text inside a frame.
        return {metrics.horizontalAdvance(text) + margin, metrics.height()};
    }
    if (qobject_cast<const QGroupBox*>(&control) != nullptr) {
        return {metrics.horizontalAdvance(text), metrics.height()};
    }
    // The size hint includes the indicator of a radio button or check box, which the bare text
    // width would miss.
    return {control.sizeHint().width(), metrics.height()};  // labels, radio buttons, check boxes
}

// The controls whose text does not fit them, or which stick out of their dialog.
QStringList CutControls(const QWidget& dialog) {
    QStringList cut;
    for (const QWidget* control : dialog.findChildren<QWidget*>()) {
        if (TextOf(*control).isEmpty()) continue;
        const QSize room = TextRoom(*control);
        if (room.width() > control->width() || room.height() > control->height() ||
            !dialog.rect().contains(control->geometry())) {
            // Each entry gives the needed and the actual size and the position, so a failed test
            // says by how much a control has to grow or move.
            cut << QStringLiteral("%1 needs %2x%3, has %4x%5 at %6,%7 in %8x%9")
                       .arg(TextOf(*control))
                       .arg(room.width())
                       .arg(room.height())
                       .arg(control->width())
                       .arg(control->height())
                       .arg(control->x())
                       .arg(control->y())
                       .arg(dialog.width())
                       .arg(dialog.height());
        }
    }
    return cut;
}

}  // namespace

// A slot whose name ends in _data supplies the rows for the slot of the same name without that
// ending, which Qt Test then runs once per row.
class DialogsTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void windowsShowTheirTextsUncut_data();
    void windowsShowTheirTextsUncut();
    void sectionListsShowEachTableInOrder();
    void sectionCellsComeFromTheHeaderFields();
    void sectionListsStayEmptyForFilesThatCannotBeListed_data();
    void sectionListsStayEmptyForFilesThatCannotBeListed();
    void sectionDialogOkNeedsARowInBothLists();
    void sectionDialogWithAnEmptyPathEndsAtOnce();
    void doubleClickCopiesTheRow();
    void optionsShowTheRecord();
    void optionsOkAndCloseBoxTakeTheStatesOver_data();
    void optionsOkAndCloseBoxTakeTheStatesOver();
    void optionsEscapeAndCheckButtonStartAChecksAndStayOpen();
    void optionsAlignedModeLeavesTheNormalOrHardChoice();
    void updatePromptAsksInAnOwnerlessBoxAndOpensThePage();
};

void DialogsTest::windowsShowTheirTextsUncut_data() {
    // The layouts are drawn in dialog units of the window font, so a larger font must not
    // cut any text either.
    QTest::addColumn<double>("fontScale");
    QTest::newRow("system font") << 1.0;
    QTest::newRow("large font") << 1.75;
}

void DialogsTest::windowsShowTheirTextsUncut() {
    QFETCH(double, fontScale);
    const QFont systemFont = QApplication::font();
    QFont font = systemFont;
    font.setPointSizeF(systemFont.pointSizeF() * fontScale);
    // The four windows are constructed while the scaled font is the application's font. It is put
    // back before the first check, since a failing check returns at once and would otherwise leave
    // the large font to the tests that follow.
    QApplication::setFont(font);
    ScriptedPlatform platform;
    TempDir dir;
    // The settings path lies in a temporary directory, so the user's own settings do not affect
    // the texts shown.
    CFerloDlg main(platform, dir.Path() / "option.ini");
    core::SectionChooser chooser;
    CSelectSection select(platform, chooser);
    CSettingCmp options(platform);
    CAboutDlg about;
    QApplication::setFont(systemFont);

    // Each list is complete: a control with a text that is added to a window, renamed or
    // relabelled makes the comparison fail until its entry is changed here.
    const std::vector<std::pair<QDialog*, QStringList>> windows{
        {&main,
         {"=Select File:", "=File 1:", "=File 2:", "button1052=...", "button1053=...",
          "button1056=Compare", "button1057=Export", "button1058=Options", "button1014=?",
          "recentPairs=Recent", "gutterLabel=File 1: VA", "gutterLabel=File 2: VA"}},
        {&select, {"button1=OK", "=Select one section from each file."}},
        {&options,
         {"button1=OK", "radio1000=All Sections", "radio1001=Single Section", "=Compare Range",
          "radio1009=Hard mode", "radio1008=Normal mode", "radio1010=Aligned mode",
          "=Compare Method", "button2=Check For Updates",
          "check1012=Check for updates automatically"}},
        {&about,
         {"staticVersion=Ferlo+ v0.4 beta",
          "staticPurpose=Compares two Windows PE files section by section and shows, side by "
          "side, the x86 / x86-64 instructions that differ.",
          "button1=OK"}},
    };
    // The pair is copied on purpose: the vector is const, and the expected texts have to be sorted
    // before they can be compared with the sorted actual ones.
    for (auto [window, texts] : windows) {
        window->show();
        // Sizes and positions are measured after the window is exposed, when its layout has been
        // carried out.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        texts.sort();
        QCOMPARE(ControlTexts(*window), texts);
        // Comparing the joined entries with an empty string makes a failure print the controls
        // that are cut.
        QCOMPARE(CutControls(*window).join(QLatin1Char(';')), QString());
        window->hide();
    }
    QCOMPARE(select.windowTitle(), QStringLiteral("Select sections to be compared"));
    QCOMPARE(about.windowTitle(), QStringLiteral("About Ferlo+"));
}

void DialogsTest::sectionListsShowEachTableInOrder() {
    // The files have different numbers of sections, so a list filled from the wrong file would
    // show.
    SectionDialog fixture(
        WithSections(PeBuilder::Pe32(), {".text", ".rdata", ".data", ".rsrc", ".reloc"}).Build(),
        WithSections(PeBuilder::Pe32(), {"a", "b", "c", "d", "e", "f"}).Build());
    QVERIFY(fixture.dialog.OnInitDialog());
    CMyListCtrl& list1 = *fixture.dialog.list1;
    CMyListCtrl& list2 = *fixture.dialog.list2;
    QCOMPARE(list1.rowCount(), 5);
    QCOMPARE(list2.rowCount(), 6);
    QCOMPARE(Headings(list1),
             QStringList({"File 1", "V Addr.", "V Size", "R Offset", "R Size", "Sign"}));
    QCOMPARE(Headings(list2).front(), QStringLiteral("File 2"));
    // All cells but those of the last column end in two spaces, so the expected texts carry them
    // too.
    QCOMPARE(list1.item(3, 0)->text(), QStringLiteral(".rsrc  "));
    QCOMPARE(list2.item(5, 1)->text(), QStringLiteral("00006000  "));

    // The script is queued first and runs while RunModal shows the dialog, where it plays the
    // user. The rows differ between the lists, 2 and 4, so swapped results would be noticed.
    fixture.platform.modalScripts.push_back([](QDialog& dialog) {
        Child<CMyListCtrl>(dialog, "list1005")->selectRow(2);
        Child<CMyListCtrl>(dialog, "list1006")->selectRow(4);
        QTest::mouseClick(Child<QPushButton>(dialog, "button1"), Qt::LeftButton);
    });
    QCOMPARE(fixture.platform.RunModal(fixture.dialog), int{kModalOk});
    // The chooser receives zero-based row numbers, which match the order of the section table.
    QCOMPARE(fixture.chooser.section1, 2);
    QCOMPARE(fixture.chooser.section2, 4);
}

void DialogsTest::sectionCellsComeFromTheHeaderFields() {
    // Delimiter characters in a name stay inside its cell; eight characters show whole.
    SectionDialog fixture(WithSections(PeBuilder::Pe32(), {".text", "a,b|c", "12345678"}).Build(),
                          WithSections(PeBuilder::Pe32(), {".text"}).Build());
    QVERIFY(fixture.dialog.OnInitDialog());
    const CMyListCtrl& list = *fixture.dialog.list1;
    QCOMPARE(list.rowCount(), 3);
    // The offset is taken from a builder set up the same way rather than written out, so the test
    // does not depend on how the builder lays out its file. It is formatted like the cell: eight
    // hex digits in capitals, then two spaces.
    const QString offset =
        QStringLiteral("%1  ")
            .arg(WithSections(PeBuilder::Pe32(), {".text", "a,b|c", "12345678"}).RawDataOffset(0),
                 8, 16, QLatin1Char('0'))
            .toUpper();
    // The order is name, virtual address, virtual size, raw offset, raw size and flags. The 16
    // bytes of content appear as 00000010 in both sizes.
    QCOMPARE(RowCells(list, 0), QStringList({".text  ", "00001000  ", "00000010  ", offset,
                                             "00000010  ", "60000020"}));
    QCOMPARE(RowCells(list, 1).front(), QStringLiteral("a,b|c  "));
    // A comma or bar that split the name would shift the later cells or change their number.
    QCOMPARE(RowCells(list, 1).size(), 6);
    // A section name field has eight bytes, and a name that fills it has no terminating zero, so
    // reading has to stop at the length.
    QCOMPARE(RowCells(list, 2).front(), QStringLiteral("12345678  "));
    QCOMPARE(RowCells(list, 2)[1], QStringLiteral("00003000  "));
}

void DialogsTest::sectionListsStayEmptyForFilesThatCannotBeListed_data() {
    QTest::addColumn<std::vector<std::uint8_t>>("image1");
    QTest::addColumn<std::vector<std::uint8_t>>("image2");
    QTest::addColumn<int>("rows1");  // File 2's list has none in every case
    const std::vector<std::uint8_t> pe32 = WithSections(PeBuilder::Pe32(), {".text"}).Build();
    // A mixed pair leaves both lists empty although each file could be listed by itself.
    QTest::newRow("32-bit and 64-bit")
        << pe32 << WithSections(PeBuilder::Pe32Plus(), {".text"}).Build() << 0;
    QTest::newRow("not a PE image") << pe32 << std::vector<std::uint8_t>(600, 'x') << 0;
    // Here File 1 keeps its row: a File 2 without sections does not empty the other list.
    QTest::newRow("no sections") << pe32 << PeBuilder::Pe32().Build() << 1;
}

void DialogsTest::sectionListsStayEmptyForFilesThatCannotBeListed() {
    QFETCH(std::vector<std::uint8_t>, image1);
    QFETCH(std::vector<std::uint8_t>, image2);
    QFETCH(int, rows1);
    SectionDialog fixture(image1, image2);
    // Initialising succeeds even if nothing can be listed; the dialog then opens with empty lists
    // and shows no message.
    QVERIFY(fixture.dialog.OnInitDialog());
    QCOMPARE(fixture.dialog.list1->rowCount(), rows1);
    QCOMPARE(fixture.dialog.list2->rowCount(), 0);
    QCOMPARE(fixture.dialog.list1->columnCount(), 6);
    QCOMPARE(fixture.dialog.list2->columnCount(), 6);
    QVERIFY(fixture.platform.messages.isEmpty());
    QTest::mouseClick(Child<QPushButton>(fixture.dialog, "button1"), Qt::LeftButton);
    // Rejected is also the result of a dialog that has not ended, so this shows that OK did not
    // accept.
    QCOMPARE(fixture.dialog.result(), int{QDialog::Rejected});
}

void DialogsTest::sectionDialogOkNeedsARowInBothLists() {
    const std::vector<std::uint8_t> image = WithSections(PeBuilder::Pe32(), {".a", ".b"}).Build();
    // Each round selects a row in one list and leaves the other without one, so both halves of the
    // condition are tried.
    for (bool first : {true, false}) {
        SectionDialog fixture(image, image);
        QVERIFY(fixture.dialog.OnInitDialog());
        (first ? fixture.dialog.list1 : fixture.dialog.list2)->selectRow(1);
        // A selection reaches the chooser at once, before OK is pressed.
        QCOMPARE(first ? fixture.chooser.section1 : fixture.chooser.section2, 1);
        // OK is refused quietly: the dialog is not accepted and no message appears.
        fixture.dialog.OnBnClickedOk();
        QCOMPARE(fixture.dialog.result(), int{QDialog::Rejected});
        QVERIFY(fixture.platform.messages.isEmpty());
    }
}

void DialogsTest::sectionDialogWithAnEmptyPathEndsAtOnce() {
    ScriptedPlatform platform;
    core::SectionChooser chooser;
    CSelectSection dialog(platform, chooser);
    // The second path stays empty, and one missing path is enough to stop the dialog.
    chooser.path1 = "/x/a.exe";
    QCOMPARE(dialog.DoModal(), int{kModalCancel});
    QCOMPARE(platform.messages, QStringList{"Please select files to be compared."});
    // No modal run was recorded, so the dialog ended before it was shown, and the lists were not
    // filled.
    QVERIFY(platform.modalTitles.isEmpty());
    QCOMPARE(dialog.list1->rowCount(), 0);
}

void DialogsTest::doubleClickCopiesTheRow() {
    const std::vector<std::uint8_t> image =
        WithSections(PeBuilder::Pe32(), {".text", ".data"}).Build();
    SectionDialog fixture(image, image);
    QVERIFY(fixture.dialog.OnInitDialog());
    fixture.dialog.show();
    // The cell's rectangle is used for mouse positions, so the list needs its real layout on the
    // screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.dialog));
    CMyListCtrl& list = *fixture.dialog.list1;
    list.CopyRowToClipboard();  // no row selected: nothing
    QVERIFY(fixture.platform.clipboard.isEmpty());
    list.selectRow(1);
    const QRect cell = list.visualItemRect(list.item(1, 2));
    // A single click comes first, as with a real mouse, where the first press of a double click
    // already lands on the row.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    const QString offset =
        QStringLiteral("%1")
            .arg(WithSections(PeBuilder::Pe32(), {".text", ".data"}).RawDataOffset(1), 8, 16,
                 QLatin1Char('0'))
            .toUpper();
    // The copied line is each cell followed by one space. Cells that end in two spaces therefore
    // give three between the columns, and the flags, which have none, give one at the end. A
    // single entry in the clipboard record also shows that the plain click copied nothing.
    QCOMPARE(fixture.platform.clipboard,
             QStringList{".data   00002000   00000010   " + offset + "   00000010   60000020 "});
}

void DialogsTest::optionsShowTheRecord() {
    ScriptedPlatform platform;
    // The path leads nowhere, so the values set below are the ones that count, not those of a
    // stored file.
    CompareOptions options(std::filesystem::path("/nonexistent/option.ini"));
    options.singleSection = 1;
    options.scanMode = 0;
    options.autoCheckUpdate = 0;
    options.alignedMode = 0;
    CSettingCmp dialog(platform);
    // The dialog works on the caller's record through a pointer. It must be set before
    // OnInitDialog, which reads the record, and the record has to outlive the dialog.
    dialog.options = &options;
    dialog.OnInitDialog();
    QVERIFY(Child<QRadioButton>(dialog, "radio1001")->isChecked());
    // A scan mode of 0 selects Hard mode and 1 Normal mode, although the Normal button has the
    // lower number.
    QVERIFY(Child<QRadioButton>(dialog, "radio1009")->isChecked());
    QVERIFY(!Child<QRadioButton>(dialog, "radio1000")->isChecked());
    QVERIFY(!Child<QCheckBox>(dialog, "check1012")->isChecked());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Options"));
}

void DialogsTest::optionsOkAndCloseBoxTakeTheStatesOver_data() {
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("OK") << false;
    QTest::newRow("close box") << true;
}

void DialogsTest::optionsOkAndCloseBoxTakeTheStatesOver() {
    QFETCH(bool, closeBox);
    ScriptedPlatform platform;
    CompareOptions options(std::filesystem::path("/nonexistent/option.ini"));
    // Each of the three values changed below starts as the opposite of what is expected, so a
    // state that is not taken over fails the test. Aligned mode is off, as it would disable the
    // range buttons and the click on them would have no effect.
    options.singleSection = 1;
    options.scanMode = 0;
    options.autoCheckUpdate = 1;
    options.alignedMode = 0;
    CSettingCmp dialog(platform);
    dialog.options = &options;
    // The flag is captured by value and the script runs later, inside DoModal.
    platform.modalScripts.push_back([closeBox](QDialog& shown) {
        QTest::mouseClick(Child<QRadioButton>(shown, "radio1000"), Qt::LeftButton);
        QTest::mouseClick(Child<QRadioButton>(shown, "radio1008"), Qt::LeftButton);
        QTest::mouseClick(Child<QCheckBox>(shown, "check1012"), Qt::LeftButton);
        if (closeBox) {
            // Closing by the box counts as OK: the same result is returned and the changes are
            // kept.
            shown.close();
        } else {
            QTest::mouseClick(Child<QPushButton>(shown, "button1"), Qt::LeftButton);
        }
    });
    QCOMPARE(dialog.DoModal(), int{kModalOk});
    QCOMPARE(options.singleSection, 0);
    QCOMPARE(options.scanMode, 1);
    QCOMPARE(options.autoCheckUpdate, 0);
    // Taking the states over does not start an update check by itself.
    QCOMPARE(platform.threadsStarted, 0);
}

void DialogsTest::optionsEscapeAndCheckButtonStartAChecksAndStayOpen() {
    ScriptedPlatform platform;
    CompareOptions options(std::filesystem::path("/nonexistent/option.ini"));
    options.alignedMode = 0;  // the range applies
    CSettingCmp dialog(platform);
    dialog.options = &options;
    platform.modalScripts.push_back([&platform](QDialog& shown) {
        // Escape does not close this dialog but starts an update check, just like the button
        // below; hence two threads are counted, one for each.
        QTest::keyClick(&shown, Qt::Key_Escape);
        QVERIFY(shown.isVisible());
        QTest::mouseClick(Child<QPushButton>(shown, "button2"), Qt::LeftButton);
        QVERIFY(shown.isVisible());
        QCOMPARE(platform.threadsStarted, 2);
        QTest::mouseClick(Child<QRadioButton>(shown, "radio1000"), Qt::LeftButton);
        // The dialog is still open after both checks, so the script has to end it with OK or
        // DoModal would not return.
        QTest::mouseClick(Child<QPushButton>(shown, "button1"), Qt::LeftButton);
    });
    QCOMPARE(dialog.DoModal(), int{kModalOk});
    QCOMPARE(options.singleSection, 0);
}

void DialogsTest::optionsAlignedModeLeavesTheNormalOrHardChoice() {
    ScriptedPlatform platform;
    CompareOptions options(std::filesystem::path("/nonexistent/option.ini"));
    options.scanMode = 0;
    CSettingCmp dialog(platform);
    dialog.options = &options;
    // Each call is one full visit to the dialog: queue a script that picks a button and presses
    // OK, then run it. The same dialog object is used again, so every visit has to start from the
    // record as it stands.
    const auto choose = [&](const char* radio) {
        platform.modalScripts.push_back([radio](QDialog& shown) {
            QTest::mouseClick(Child<QRadioButton>(shown, radio), Qt::LeftButton);
            QTest::mouseClick(Child<QPushButton>(shown, "button1"), Qt::LeftButton);
        });
        QCOMPARE(dialog.DoModal(), int{kModalOk});
    };
    choose("radio1010");
    QCOMPARE(options.alignedMode, 1);
    // Aligned mode has a setting of its own, so the Hard choice made before stays stored and is
    // not overwritten.
    QCOMPARE(options.scanMode, 0);
    // Loading the record again shows Aligned mode taking precedence: its button is checked, and
    // the Hard button is not, even though the scan mode is still 0.
    dialog.OnInitDialog();
    QVERIFY(Child<QRadioButton>(dialog, "radio1010")->isChecked());
    QVERIFY(!Child<QRadioButton>(dialog, "radio1009")->isChecked());
    // The compare range is greyed out while Aligned mode is chosen.
    QVERIFY(!Child<QRadioButton>(dialog, "radio1000")->isEnabled());
    QVERIFY(!Child<QRadioButton>(dialog, "radio1001")->isEnabled());
    // Choosing Normal mode turns Aligned mode off and sets the scan mode in one go, and the range
    // buttons become usable again.
    choose("radio1008");
    QCOMPARE(options.alignedMode, 0);
    QCOMPARE(options.scanMode, 1);
    QVERIFY(Child<QRadioButton>(dialog, "radio1001")->isEnabled());
}

void DialogsTest::updatePromptAsksInAnOwnerlessBoxAndOpensThePage() {
    ScriptedPlatform platform;
    core::PlatformUpdatePrompt prompt(platform);
    for (bool answer : {true, false}) {
        platform.noticeAnswer = answer;
        // The value starts as the opposite of the answer, so the comparison fails if the prompt's
        // answer does not arrive.
        bool confirmed = !answer;
        // The check asks from a thread of its own and waits there for the answer.
        std::thread([&] { confirmed = prompt.ShowNewVersionFound(); }).join();
        // Reading the value here is free of a race because join has already waited for the thread
        // to end.
        QCOMPARE(confirmed, answer);
    }
    // Both rounds must have asked, whatever the answer was.
    QCOMPARE(platform.notices, QStringList(2, "Attention:New Version Found."));
    prompt.OpenPage("http://example.org/ferlo.html");
    // The address goes to the platform unchanged, and opening the page does not depend on the
    // answers given above.
    QCOMPARE(platform.opened, QStringList{"http://example.org/ferlo.html"});
}

// The macro supplies the main function and creates the application object that the widgets need.
// The moc code follows it because the test class lives in this source file.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
