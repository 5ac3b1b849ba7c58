// The main window: set-up, choosing files by browsing and dropping, the Compare sequence,
// the result panes, the export and the guarded close.
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

#include "engine/report/report.h"
#include "engine/same_offset/job.h"
#include "engine/same_offset/run.h"
#include "tests/ui/qt/window_fixture.h"
#include "ui/core/utf8_path.h"
#include "ui/qt/my_list_ctrl.h"
#include "ui/qt/result_pane.h"

using namespace ferlo;
using namespace ferlo::test;

namespace {

// Runs the engine without a window to get the lines the panes should show. All sections are
// compared, so it only fits a window with that setting. A failure gives an empty store, and the
// caller has to check for that, or two empty results would pass as equal.
LineStore EngineLines(const QString& path1, const QString& path2, bool left) {
    CompareJob job;
    job.singleSection = 0;
    // Run() is reached only when both files were opened.
    if (!job.OpenFiles(core::PathFromUtf8(ToUtf8(path1)), core::PathFromUtf8(ToUtf8(path2))) ||
        Run(job) != CmpOk)
        return {};
    return (left ? job.lines1 : job.lines2).Text();
}

// Rows count from 0. In the section dialog list1005 and list1006 each need a row before OK is
// accepted.
void SelectRow(QDialog& dialog, const char* list, int row) {
    Child<CMyListCtrl>(dialog, list)->selectRow(row);
}

// button1 is the OK button in the section dialog and in the options dialog alike.
void PressOk(QDialog& dialog) {
    QTest::mouseClick(Child<QPushButton>(dialog, "button1"), Qt::LeftButton);
}

}  // namespace

// File choosers, dialogs and messages all go through the fixture's platform object, which replays
// queued answers and scripts and records what was asked. An answer must therefore be queued before
// the click that needs it.
class MainWindowTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void setUpShowsTheWindowAndStartsTheCheck();
    void browseSetsOnePathWithTheSixFilters();
    void dropRules_data();
    void dropRules();
    void compareNeedsTwoDifferentPaths_data();
    void compareNeedsTwoDifferentPaths();
    void pathsDifferingInCaseAreCompared();
    void sectionDialogNotEndedWithOkComparesNothing_data();
    void sectionDialogNotEndedWithOkComparesNothing();
    void sectionDialogHandsOverBothRows();
    void resultIsShownAndExported();
    void identicalFilesShowNoDifference();
    void aChangedPathForgetsTheResult();
    void exportThatCannotCreateTheFileSaysSo();
    void fileThatCannotBeLoadedStartsNothing();
    void tickShowsTheByteCountAndHidesTheBarBeforeAnyMessage();
    void optionsChangedInTheDialogReachTheFileAtClose();
    void closeIsRefusedWhileComparing();
    void enterPressesTheFocusedButtonAndNoKeyCloses();
};

void MainWindowTest::setUpShowsTheWindowAndStartsTheCheck() {
    WindowFixture checks(nullptr);  // no option.ini: defaults, automatic check on
    CFerloDlg& window = *checks.window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Ferlo+ v0.4 beta"));
    // No place stored: most of the screen, centred; the template's size is the smallest one.
    const QRect screen = window.screen()->availableGeometry();
    // The expected place comes from core::FirstWindowPlace itself, so this checks that the window
    // follows it on the present screen, not the numbers it works out.
    const core::Box first =
        core::FirstWindowPlace({screen.x(), screen.y(), screen.width(), screen.height()},
                               {0, 0, window.minimumWidth(), window.minimumHeight()});
    QCOMPARE(window.size(), QSize(first.width, first.height));
    // Makes sure the first size isn't simply the minimum, and the next line that the window can be
    // resized at all.
    QVERIFY(window.width() > window.minimumWidth());
    QVERIFY(window.maximumSize().width() > window.minimumSize().width());
    // The automatic check is the one thing that starts a thread here; the second window below,
    // with the check off, starts none.
    QCOMPARE(checks.platform.threadsStarted, 1);
    QCOMPARE(window.Core().Status(), 0);
    QVERIFY(!Child<QProgressBar>(window, "progress1011")->isVisible());
    for (const char* name : {"button1052", "button1053"}) {
        QCOMPARE(Child<QPushButton>(window, name)->toolTip(),
                 QStringLiteral("Browse file / drag n drop file"));
    }
    // Tab order: the template order of the tab stops.
    QStringList chain;
    QWidget* widget = Child<QWidget>(window, "edit1016");
    for (int i = 0; i < 10; ++i, widget = widget->nextInFocusChain()) {
        // Qt's focus chain is a ring of all widgets, including hidden ones and those that take no
        // focus, so these are skipped until the next real tab stop. Starting at edit1016 itself,
        // ten rounds list each of the ten stops once.
        while (widget->focusPolicy() == Qt::NoFocus || !widget->isVisible()) {
            widget = widget->nextInFocusChain();
        }
        chain << widget->objectName();
    }
    QCOMPARE(chain,
             QStringList({"edit1016", "edit1017", "button1052", "button1053", "button1056",
                          "button1057", "edit1009", "edit1010", "button1058", "button1014"}));
    // Paths arrive by browsing, dropping or pasting and are never typed.
    for (const char* name : {"edit1016", "edit1017"}) {
        QVERIFY(Child<QLineEdit>(window, name)->isReadOnly());
    }
    // QFontInfo describes the font really in use, where QFont would only tell which one was asked
    // for. Columns of the listing line up only in a fixed pitch.
    QVERIFY(QFontInfo(Child<ResultPane>(window, "edit1009")->font()).fixedPitch());

    // A second start in the same test, as the counterpart: these options turn the automatic check
    // off.
    WindowFixture quiet(kAllSections);
    QCOMPARE(quiet.platform.threadsStarted, 0);
}

void MainWindowTest::browseSetsOnePathWithTheSixFilters() {
    WindowFixture fixture;
    // One answer for each click, in order; the null string stands for a cancelled dialog. File 1
    // must still be one.exe after the second click.
    fixture.platform.openAnswers = {QStringLiteral("/x/one.exe"), QString(),
                                    QStringLiteral("/x/two.dll")};
    fixture.Click("button1052");
    fixture.Click("button1052");  // cancelled: nothing changes
    fixture.Click("button1053");
    QCOMPARE(ToQString(fixture.window->Core().File1()), QStringLiteral("/x/one.exe"));
    QCOMPARE(ToQString(fixture.window->Core().File2()), QStringLiteral("/x/two.dll"));
    QCOMPARE(Child<QLineEdit>(*fixture.window, "edit1017")->text(), QStringLiteral("/x/two.dll"));

    // The first request is examined for its defaults: the extension exe and no suggested name.
    const core::FileDialogRequest& request = fixture.platform.openRequests.at(0);
    QCOMPARE(ToQString(request.defaultExtension), QStringLiteral("exe"));
    QVERIFY(request.initialName.empty());
    QStringList filters;
    for (const core::FileFilter& filter : request.filters)
        filters << ToQString(filter.shown + "=" + filter.patterns);
    // Each entry joins the shown text and the patterns with "=". The first filter separates its
    // shown list by commas but its patterns by semicolons.
    QCOMPARE(filters, QStringList({"*.exe,*.dll,*.ilc,*.ocx,*.cpl,*.sys,*.mpd,*.dmp="
                                   "*.exe;*.dll;*.ilc;*.ocx;*.cpl;*.sys;*.mpd;*.dmp",
                                   "*.exe=*.exe", "*.dll=*.dll", "*.ocx=*.ocx", "*.sys=*.sys",
                                   QString::fromUtf8("*.* (所有文件)=*.*")}));
}

void MainWindowTest::dropRules_data() {
    // Drops in turn, each a "+"-joined list of names (a, b, c: files; dir: a folder;
    // gone: no such file), then the expected File 1 and File 2.
    QTest::addColumn<QStringList>("drops");
    QTest::addColumn<QString>("file1");
    QTest::addColumn<QString>("file2");
    QTest::newRow("one file fills File 1") << QStringList{"a"} << "a"
                                           << "";
    QTest::newRow("a second fills File 2") << QStringList{"a", "b"} << "a"
                                           << "b";
    QTest::newRow("a third replaces File 2") << QStringList{"a", "b", "c"} << "a"
                                             << "c";
    // File 1 is c before this drop, so the row also shows that a drop of several files replaces
    // both paths rather than filling the free one.
    QTest::newRow("three at once: the first two") << QStringList{"c", "a+b+c"} << "a"
                                                  << "b";
    // The first item decides for the whole drop: b isn't taken either, though it is a proper file.
    QTest::newRow("folder first: nothing") << QStringList{"a", "dir+b"} << "a"
                                           << "";
    QTest::newRow("missing first: nothing") << QStringList{"gone"} << ""
                                            << "";
    // Only the first item has to be a file, so a folder in second place becomes File 2.
    QTest::newRow("folder second is taken") << QStringList{"a+dir"} << "a"
                                            << "dir";
}

void MainWindowTest::dropRules() {
    QFETCH(QStringList, drops);
    QFETCH(QString, file1);
    QFETCH(QString, file2);
    WindowFixture fixture;
    // The contents play no part in this test, only that the names exist.
    for (const char* name : {"a", "b", "c"}) fixture.Write(name, {1, 2, 3});
    std::filesystem::create_directory(fixture.dir.Path() / "dir");
    const QString base = QString::fromStdU16String(fixture.dir.Path().u16string()) + "/";
    // An empty name stays empty, so an expected "" isn't turned into the path of the folder.
    const auto full = [&base](const QString& name) { return name.isEmpty() ? name : base + name; };

    // Drops land on different parts of the window: a pane, a path edit, a button.
    const std::array<const char*, 3> targets{"edit1009", "edit1016", "button1056"};
    for (qsizetype i = 0; i < drops.size(); ++i) {
        QStringList paths;
        for (const QString& name : drops[i].split('+')) paths << full(name);
        // The first drop goes to a pane, the second to a path field and the third to a button, and
        // after three the round begins again.
        QWidget* target = Child<QWidget>(*fixture.window, targets[static_cast<std::size_t>(i) % 3]);
        // A scroll area receives drops on its viewport, not on the frame around it.
        if (auto* pane = qobject_cast<ResultPane*>(target)) target = pane->viewport();
        Drop(*target, paths);
    }
    // Only the state after the last drop is compared, the sum of all drops of the row.
    QCOMPARE(ToQString(fixture.window->Core().File1()), full(file1));
    QCOMPARE(ToQString(fixture.window->Core().File2()), full(file2));
    QCOMPARE(Child<QLineEdit>(*fixture.window, "edit1016")->text(), full(file1));
}

void MainWindowTest::compareNeedsTwoDifferentPaths_data() {
    QTest::addColumn<QStringList>("drops");
    QTest::newRow("no paths") << QStringList{};
    QTest::newRow("File 2 missing") << QStringList{"a"};
    // Two paths that are equal count as no selection, just as missing ones do.
    QTest::newRow("the same path twice") << QStringList{"a+a"};
}

void MainWindowTest::compareNeedsTwoDifferentPaths() {
    QFETCH(QStringList, drops);
    WindowFixture fixture;
    const QString a = fixture.Write("a", TwoSectionImage(0, 0));
    for (const QString& drop : drops) {
        QStringList paths;
        // The letters themselves aren't used, only how many there are: "a+a" drops the path of
        // file a twice.
        for (qsizetype i = 0; i < drop.split('+').size(); ++i) paths << a;
        Drop(*fixture.window, paths);
    }
    fixture.Click("button1056");
    // A drop of two (the same path twice) compares at once, and is refused as the click is.
    QVERIFY(!fixture.platform.messages.isEmpty());
    // A loop because the number of messages differs: the row with two paths gets one from the drop
    // and one from the click, the others one from the click.
    for (const QString& message : fixture.platform.messages)
        QCOMPARE(message, QStringLiteral("Please select files at first."));
    // Status 0 means that no comparison was begun.
    QCOMPARE(fixture.window->Core().Status(), 0);
}

void MainWindowTest::pathsDifferingInCaseAreCompared() {
    WindowFixture fixture;
    const QString lower = fixture.Write("same.exe", TwoSectionImage(0, 0));
    const QString upper = fixture.Write("SAME.exe", TwoSectionImage(0, 0));
    fixture.SetPaths(lower, upper);
    // The contents are equal, so the message below proves that a comparison took place; paths
    // taken for the same one would have brought the request to select files. This holds too where
    // the file system makes both names one file.
    QVERIFY(fixture.CompareAndWait());
    QCOMPARE(fixture.platform.messages, QStringList{"No difference found."});
}

void MainWindowTest::sectionDialogNotEndedWithOkComparesNothing_data() {
    QTest::addColumn<bool>("chooseOne");
    QTest::newRow("cancelled") << false;
    QTest::newRow("OK with one list unchosen") << true;
}

void MainWindowTest::sectionDialogNotEndedWithOkComparesNothing() {
    QFETCH(bool, chooseOne);
    WindowFixture fixture(kSingleSection);
    fixture.SetPaths(fixture.Write("a.exe", TwoSectionImage(0, 0)),
                     fixture.Write("b.exe", TwoSectionImage(1, 0)));
    // First a result, so that emptying the panes shows.
    fixture.platform.modalScripts.push_back([](QDialog& dialog) {
        // The first sections are the ones that differ, so choosing row 0 twice gives a result with
        // lines.
        SelectRow(dialog, "list1005", 0);
        SelectRow(dialog, "list1006", 0);
        PressOk(dialog);
    });
    QVERIFY(fixture.CompareAndWait());
    auto* pane = Child<ResultPane>(*fixture.window, "edit1009");
    QVERIFY(pane->LineCount() != 0);
    // A copy, because the last check compares the core's later state with it.
    const LineStore shown = fixture.window->Core().Display1();

    // chooseOne is captured by value, as the script is run later, when the click opens the dialog.
    // One branch cancels, the other presses OK with the second list still without a choice.
    fixture.platform.modalScripts.push_back([chooseOne](QDialog& dialog) {
        if (!chooseOne) {
            dialog.reject();
            return;
        }
        SelectRow(dialog, "list1005", 0);
        PressOk(dialog);
    });
    fixture.Click("button1056");
    // Two dialogs in all, one for each comparison: after an OK with a missing choice it isn't
    // opened again, and no message explains it.
    QCOMPARE(fixture.platform.modalTitles, QStringList(2, "Select sections to be compared"));
    QVERIFY(fixture.platform.messages.isEmpty());
    QCOMPARE(fixture.window->Core().Status(), 0);
    // The pane is emptied as the comparison begins, while the core still holds the old lines, as
    // the next check shows. What the user sees has to be asked of the pane, not of Display1().
    QCOMPARE(pane->LineCount(), std::size_t{0});
    QVERIFY(fixture.window->Core().Display1() == shown);
}

void MainWindowTest::sectionDialogHandsOverBothRows() {
    // Only the second sections differ: the chosen pair decides what is found.
    WindowFixture fixture(kSingleSection);
    fixture.SetPaths(fixture.Write("a.exe", TwoSectionImage(0, 0)),
                     fixture.Write("b.exe", TwoSectionImage(0, 1)));
    // Builds a script that chooses the same row in both lists. The row is captured by value, since
    // the script outlives this call.
    const auto choose = [](int row) {
        return [row](QDialog& dialog) {
            SelectRow(dialog, "list1005", row);
            SelectRow(dialog, "list1006", row);
            PressOk(dialog);
        };
    };
    // Used in order, one for each comparison: first the equal sections, then the differing ones.
    fixture.platform.modalScripts = {choose(0), choose(1)};
    QVERIFY(fixture.CompareAndWait());
    QCOMPARE(fixture.platform.messages, QStringList{"No difference found."});
    QVERIFY(fixture.CompareAndWait());
    // Still the one message of the first run; the second found differences and said nothing.
    QCOMPARE(fixture.platform.messages.size(), 1);
    QVERIFY(!fixture.window->Core().Display1().empty());
}

void MainWindowTest::resultIsShownAndExported() {
    WindowFixture fixture;
    const QString a = fixture.Write("a.exe", TwoSectionImage(0, 0));
    const QString b = fixture.Write("b.exe", TwoSectionImage(1, 2));
    fixture.SetPaths(a, b);
    QVERIFY(fixture.CompareAndWait());
    QCOMPARE(fixture.window->Core().Status(), CmpOk);
    QVERIFY(fixture.platform.messages.isEmpty());
    // The bar is gone once the result is shown.
    QVERIFY(!Child<QProgressBar>(*fixture.window, "progress1011")->isVisible());

    // Computed from the same two files by the engine alone, so the window must neither lose nor
    // add a line on the way.
    const LineStore expected1 = EngineLines(a, b, true);
    const LineStore expected2 = EngineLines(a, b, false);
    // Without this, two failed runs would compare as equal.
    QVERIFY(!expected1.empty());
    QVERIFY(fixture.window->Core().Display1() == expected1);
    QVERIFY(fixture.window->Core().Display2() == expected2);
    auto* left = Child<ResultPane>(*fixture.window, "edit1009");
    auto* right = Child<ResultPane>(*fixture.window, "edit1010");
    QCOMPARE(left->LineCount(), expected1.size());
    QCOMPARE(right->LineText(0), QString::fromStdString(std::string(expected2[0])));

    const QString out = QString::fromStdU16String((fixture.dir.Path() / "out.txt").u16string());
    // Queued before Export is clicked, which asks for the name.
    fixture.platform.saveAnswers = {out};
    fixture.Click("button1057");
    const core::FileDialogRequest& request = fixture.platform.saveRequests.at(0);
    QCOMPARE(ToQString(request.initialName), QStringLiteral("Compare_result.txt"));
    QCOMPARE(ToQString(request.defaultExtension), QStringLiteral("txt"));
    QStringList filters;
    for (const core::FileFilter& filter : request.filters)
        filters << ToQString(filter.shown + "=" + filter.patterns);
    QCOMPARE(filters, QStringList({QString::fromUtf8("文本文件=*.txt"), "HTML=*.html;*.htm"}));
    // The expected text is built from the engine's lines with "\r\n" as the line end on every
    // platform, and compared byte by byte with the file.
    const std::string written =
        FormatExport(a.toStdString(), b.toStdString(), expected1, expected2, "\r\n");
    QCOMPARE(ReadBytes(out), QByteArray::fromStdString(written));
    // The exported file is opened after it was written, once.
    QCOMPARE(fixture.platform.opened, QStringList{out});
}

void MainWindowTest::identicalFilesShowNoDifference() {
    WindowFixture fixture;
    fixture.SetPaths(fixture.Write("a.exe", TwoSectionImage(3, 3)),
                     fixture.Write("b.exe", TwoSectionImage(3, 3)));
    QVERIFY(fixture.CompareAndWait());
    QCOMPARE(fixture.platform.messages, QStringList{"No difference found."});
    // Equal files leave the panes empty, and Export then doesn't even ask for a name.
    QCOMPARE(Child<ResultPane>(*fixture.window, "edit1010")->LineCount(), std::size_t{0});
    fixture.Click("button1057");
    QVERIFY(fixture.platform.saveRequests.empty());
}

void MainWindowTest::aChangedPathForgetsTheResult() {
    WindowFixture fixture;
    const QString a = fixture.Write("a.exe", TwoSectionImage(0, 0));
    const QString b = fixture.Write("b.exe", TwoSectionImage(1, 0));
    fixture.SetPaths(a, b);
    QVERIFY(fixture.CompareAndWait());
    // Kept so that its size can be compared after the refused drop.
    const LineStore shown1 = fixture.window->Core().Display1();
    QVERIFY(!shown1.empty());
    auto* pane = Child<ResultPane>(*fixture.window, "edit1009");
    // A drop whose first item is a folder changes nothing, not even the panes.
    std::filesystem::create_directory(fixture.dir.Path() / "folder");
    // The second item is a proper file, yet the folder in front of it stops the whole drop.
    Drop(*fixture.window,
         {QString::fromStdU16String((fixture.dir.Path() / "folder").u16string()), a});
    QCOMPARE(pane->LineCount(), shown1.size());
    QCOMPARE(ToQString(fixture.window->Core().File2()), b);

    // Ctrl+V of another path: the panes empty, and Export has nothing to write.
    fixture.platform.clipboardText = fixture.Write("c.exe", TwoSectionImage(0, 1));
    // Pasting into the second field replaces b by c. The result on show belonged to a and b, so it
    // no longer fits the paths.
    QTest::keyClick(Child<QLineEdit>(*fixture.window, "edit1017"), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(pane->LineCount(), std::size_t{0});
    fixture.Click("button1057");
    QVERIFY(fixture.platform.saveRequests.empty());

    // Two files dropped: compared at once; a refusal then leaves nothing to export.
    const QString wide = fixture.Write("wide.exe", TwoSectionImage64());
    // a is a PE32 image and wide.exe a 64-bit one, which the comparison refuses. No click is
    // needed, since a drop of two files starts it.
    Drop(*fixture.window, {a, wide});
    QVERIFY(fixture.WaitForEnd());
    // The list holds this one message only, so the export attempt before it was silent.
    QCOMPARE(fixture.platform.messages, QStringList{"Different file type."});
    QCOMPARE(pane->LineCount(), std::size_t{0});
    fixture.Click("button1057");
    QVERIFY(fixture.platform.saveRequests.empty());
}

void MainWindowTest::exportThatCannotCreateTheFileSaysSo() {
    WindowFixture fixture;
    fixture.SetPaths(fixture.Write("a.exe", TwoSectionImage(0, 0)),
                     fixture.Write("b.exe", TwoSectionImage(1, 0)));
    QVERIFY(fixture.CompareAndWait());
    const QString out =
        QString::fromStdU16String((fixture.dir.Path() / "no such folder" / "out.txt").u16string());
    // The folder in this path doesn't exist, so the file can't be created although a name was
    // given.
    fixture.platform.saveAnswers = {out};
    fixture.Click("button1057");
    QCOMPARE(fixture.platform.messages, QStringList{"Failed to create file."});
    // Opening the file depends on having written it.
    QVERIFY(fixture.platform.opened.isEmpty());
}

void MainWindowTest::fileThatCannotBeLoadedStartsNothing() {
    WindowFixture fixture;
    fixture.SetPaths(fixture.Write("a.exe", TwoSectionImage(0, 0)), fixture.Write("empty.exe", {}));
    fixture.Click("button1056");
    // The message is there as soon as the click returns, without waiting for a worker, because
    // loading fails before one is started.
    QCOMPARE(fixture.platform.messages, QStringList{"Failed to open File."});
    QCOMPARE(fixture.window->Core().Status(), 0);
    // The button must be usable again so that another file can be tried.
    QVERIFY(Child<QPushButton>(*fixture.window, "button1056")->isEnabled());
    QTest::qWait(400);  // longer than a timer period: no tick may come
    QVERIFY(!Child<QProgressBar>(*fixture.window, "progress1011")->isVisible());
}

namespace {

// Records the progress bar's showing and hiding, and what it looked like as a message opened.
class BarWatch : public QObject {
  public:
    // Sees the bar's events through an event filter. It keeps a reference, so the bar must live
    // longer; the test declares the watcher after the fixture, which destroys it first.
    explicit BarWatch(QProgressBar& bar) : m_bar(bar) { bar.installEventFilter(this); }
    // Events of the bar and messages go into one list, because their order is what the test is
    // about.
    QStringList events;

    void MessageOpens(const QString& text) {
        events << QStringLiteral("message %1, bar %2")
                      .arg(text, m_bar.isVisible() ? "shown" : "hidden");
    }

  protected:
    // Returning false passes every event on to the bar, so watching doesn't change how it behaves.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) events << QStringLiteral("show");
        if (event->type() == QEvent::Hide) events << QStringLiteral("hide");
        return false;
    }

  private:
    QProgressBar& m_bar;
};

}  // namespace

void MainWindowTest::tickShowsTheByteCountAndHidesTheBarBeforeAnyMessage() {
    // Identical sections of more than 65,535 bytes: done long before the first tick, which
    // shows the bar with the whole byte count as its range, hides it and only then tells.
    WindowFixture fixture;
    // 0x12345 is 74,565. A range kept in 16 bits would be cut to 0x2345, or 9,029, and the last
    // check would notice.
    constexpr std::uint32_t kBytes = 0x12345;
    const std::vector<std::uint8_t> image =
        PeBuilder::Pe32()
            .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = Bytes(kBytes, 0x90)})
            .Build();
    fixture.SetPaths(fixture.Write("a.exe", image), fixture.Write("b.exe", image));
    auto* bar = Child<QProgressBar>(*fixture.window, "progress1011");
    BarWatch watch(*bar);
    // Called as the message opens, which is the moment at which the bar must already be hidden.
    fixture.platform.onMessage = [&watch](const QString& text) { watch.MessageOpens(text); };
    // The watcher and the message hook are in place before this, or the first showing would be
    // missed.
    QVERIFY(fixture.CompareAndWait());
    QCOMPARE(watch.events,
             QStringList({"show", "hide", "message No difference found., bar hidden"}));
    QCOMPARE(bar->maximum(), static_cast<int>(kBytes));
}

void MainWindowTest::optionsChangedInTheDialogReachTheFileAtClose() {
    WindowFixture fixture(nullptr);  // defaults: the automatic check on
    // The check is on by default, so the thread count of 1 here and 0 after the restart shows that
    // the change took effect.
    QCOMPARE(fixture.platform.threadsStarted, 1);
    fixture.platform.modalScripts.push_back([](QDialog& dialog) {
        QVERIFY(Child<QRadioButton>(dialog, "radio1001")->isChecked());  // Single Section
        QVERIFY(Child<QRadioButton>(dialog, "radio1010")->isChecked());  // Aligned mode
        QVERIFY(Child<QCheckBox>(dialog, "check1012")->isChecked());
        // The box was ticked, so this click clears it; the other settings keep their defaults and
        // are confirmed by OK.
        QTest::mouseClick(Child<QCheckBox>(dialog, "check1012"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(dialog, "button1"), Qt::LeftButton);
    });
    fixture.Click("button1058");
    QCOMPARE(fixture.platform.modalTitles, QStringList{"Options"});
    QVERIFY(!std::filesystem::exists(fixture.OptionsFile()));  // written only at close
    fixture.window->close();
    // Numbers are written with eight digits. Only the automatic check was changed, yet the
    // defaults of the other three are written out as well.
    for (const char* line : {"Compare_Single_Section=00000001", "Compare_Scan_Mode=00000001",
                             "Auto_Check_Update=00000000", "Aligned_Mode=00000001"}) {
        QVERIFY2(fixture.OptionsText().contains(QLatin1String(line)), line);
    }

    // Starts a second window on the same file by hand. The platform is declared first, so that it
    // outlives the dialog that uses it.
    ScriptedPlatform next;
    CFerloDlg restarted(next, fixture.OptionsFile());
    // Called directly, without showing the window: this is the step that would start the automatic
    // check.
    restarted.OnInitDialog();
    QCOMPARE(next.threadsStarted, 0);
}

void MainWindowTest::closeIsRefusedWhileComparing() {
    WindowFixture fixture;
    // The text of the file before anything happens, to show later that a refused close writes
    // nothing.
    const QString before = fixture.OptionsText();
    fixture.SetPaths(fixture.Write("a.exe", TwoSectionImage(0, 0)),
                     fixture.Write("b.exe", TwoSectionImage(1, 0)));
    // Holds the comparison in the running state for as long as the test needs it.
    fixture.platform.HoldWorkers();
    fixture.Click("button1056");
    QCOMPARE(fixture.window->Core().Status(), CmpRunning);
    QCOMPARE(Child<QPushButton>(*fixture.window, "button1056")->text(), QStringLiteral("Stop"));
    QTRY_VERIFY(Child<QProgressBar>(*fixture.window, "progress1011")->isVisible());  // ticking

    // The close box (and Alt+F4) asks through the guard; Enter never closes.
    fixture.window->close();
    Child<QLineEdit>(*fixture.window, "edit1016")->setFocus();
    QTest::keyClick(Child<QLineEdit>(*fixture.window, "edit1016"), Qt::Key_Return);
    // Exactly one message: the close brought it, and Enter in the path field added none.
    QCOMPARE(fixture.platform.messages, QStringList{"Comparing...\nPatient..."});
    QVERIFY(fixture.window->isVisible());
    QCOMPARE(fixture.OptionsText(), before);

    // The window agrees to close only when no comparison is running, so the workers are released
    // and their end is awaited first.
    fixture.platform.ReleaseWorkers();
    QVERIFY(fixture.WaitForEnd());
    fixture.window->close();
    QVERIFY(!fixture.window->isVisible());
    // The accepted close is the one that writes the options, now with eight digits.
    QVERIFY(fixture.OptionsText().contains("Compare_Single_Section=00000000"));
    QVERIFY(fixture.OptionsText().contains("Auto_Check_Update=00000000"));
}

void MainWindowTest::enterPressesTheFocusedButtonAndNoKeyCloses() {
    // Both Enter keys: Return on the main block, Enter on the keypad (with the keypad
    // modifier, as a keyboard sends it).
    WindowFixture fixture;
    auto* about = Child<QPushButton>(*fixture.window, "button1014");
    about->setFocus();
    QTest::keyClick(about, Qt::Key_Return);
    QTest::keyClick(about, Qt::Key_Enter, Qt::KeypadModifier);
    // One dialog for each of the two keys; had the window treated one as its own default key, the
    // count would be off.
    QCOMPARE(fixture.platform.modalTitles, QStringList(2, "About Ferlo+"));
    QVERIFY(fixture.window->isVisible());
    // In a pane, the list or a path field, Enter and Escape leave the window up.
    for (const char* name : {"edit1009", "edit1010", "differenceList", "edit1016"}) {
        auto* widget = Child<QWidget>(*fixture.window, name);
        widget->setFocus();
        // Each key is checked by itself, and the message names the widget, so a failure shows
        // where the window closed.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(widget, key);
            QVERIFY2(fixture.window->isVisible(), name);
        }
    }
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
