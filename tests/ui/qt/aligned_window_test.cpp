// The main window in Aligned mode on the example pair: the result's rows and list, F8 and
// go to over both files, the export equal to what `ferlo-cli compare --aligned -o` writes,
// Stop, a difference in the headers only, and a file that is no image.
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "engine/same_offset/job.h"
#include "tests/ui/qt/window_fixture.h"
#include "ui/qt/result_pane.h"

using namespace ferlo;
using namespace ferlo::test;
using core::LineKind;
using core::RowKind;
using core::Side;

namespace {

// Single Section is on: Aligned mode compares whole images and asks for no sections.
const char* const kAligned =
    "[DI_Ruvidad]\nCompare_Single_Section=1\nCompare_Scan_Mode=1\nAuto_Check_Update=0\n"
    "[Ferlo_Options]\nAligned_Mode=1\n";

const QString kExamples = QStringLiteral(FERLO_TEST_EXAMPLES_DIR);

// Runs a whole comparison in its constructor. The outcome goes into a field because QVERIFY merely
// returns from the function it stands in; each test therefore checks ok first and stops itself if
// the comparison failed.
struct AlignedCompared : WindowFixture {
    AlignedCompared() : WindowFixture(kAligned) {
        a = kExamples + QStringLiteral("/sample32_a.exe");
        b = kExamples + QStringLiteral("/sample32_c.exe");
        SetPaths(a, b);
        ok = CompareAndWait();
        left = Child<ResultPane>(*window, "edit1009");
        right = Child<ResultPane>(*window, "edit1010");
        // Key presses in the tests go to whichever widget has the focus, so a pane must hold it
        // before F8 or Ctrl+G is sent.
        left->setFocus();
    }
    QString a, b;
    bool ok = false;
    ResultPane* left = nullptr;
    ResultPane* right = nullptr;
};

}  // namespace

// Each slot builds its own window, so recorded messages, queued answers and caret positions do not
// carry over from one test to the next.
class AlignedWindowTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void hunksShowAsHeaderAndLineRows();
    void f8AndGoToWalkBothFiles();
    void exportWritesWhatTheCommandLineWrites();
    void stopLeavesTheAlignedResult();
    void aHeaderOnlyDifferenceShowsAndExports();
    void aFileThatIsNoImageShowsTheMessage();
};

void AlignedWindowTest::hunksShowAsHeaderAndLineRows() {
    AlignedCompared compared;
    QVERIFY(compared.ok);
    QVERIFY(compared.platform.modalTitles.isEmpty());  // no section dialog
    QVERIFY(compared.platform.messages.isEmpty());
    const core::ResultModel& model = compared.window->Core().Model();
    QVERIFY(model.Hunks().size() >= 3);
    bool inserted = false;
    for (const core::Hunk& hunk : model.Hunks()) {
        QCOMPARE(model.KindOf(hunk.first), RowKind::HunkHeader);
        QCOMPARE(compared.left->KindAt(hunk.first), LineKind::HunkHeader);
        QVERIFY(compared.left->LineText(hunk.first).contains(QStringLiteral(": File 1 ")));
        QVERIFY(compared.right->LineText(hunk.first).contains(QStringLiteral(": File 2 ")));
        // A hunk covers the rows from first up to, but not including, end; its first row is the
        // header, so the lines start one later.
        for (std::size_t row = hunk.first + 1; row < hunk.end; ++row) {
            if (model.KindOf(row) != RowKind::Inserted) continue;
            inserted = true;
            // Code present in File 2 alone keeps the panes level by a filler on the left.
            QCOMPARE(compared.left->KindAt(row), LineKind::Filler);
            QCOMPARE(compared.right->KindAt(row), LineKind::Inserted);
        }
    }
    QVERIFY(inserted);  // sample_c computes more in one place
    // The first hunk is explained in a header row of its own, then its lines.
    QCOMPARE(model.KindOf(1), RowKind::HunkHeader);
    QVERIFY(compared.left->LineText(1).startsWith(QStringLiteral("  ")));
    // Row 0 is the hunk's header and row 1 its explanation, so row 2 is the first with code, and
    // its gutter carries the change mark and the address.
    QCOMPARE(compared.left->GutterText(2), QStringLiteral("~ 004015EF"));
    // The list: the changed function at the first hunk, nothing of the build noise.
    QCOMPARE(model.EntryText(0), std::string("changed sub_004015DE"));
    // The entry's hunk is optional, so the expected value is wrapped to compare both its presence
    // and its index.
    QCOMPARE(model.Entries()[0].hunk, std::optional<std::size_t>(0));
    for (std::size_t e = 0; e < model.Entries().size(); ++e) {
        QVERIFY(model.EntryText(e).find("CheckSum") == std::string::npos);
    }
}

void AlignedWindowTest::f8AndGoToWalkBothFiles() {
    AlignedCompared compared;
    QVERIFY(compared.ok);
    const core::ResultModel& model = compared.window->Core().Model();
    // The caret already stands at hunk 0 after a comparison, so the first F8 must land on hunk 1.
    for (std::size_t hunk = 1; hunk <= 3; ++hunk) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
        QCOMPARE(static_cast<std::size_t>(compared.left->CaretLine()), model.Hunks()[hunk].first);
        // Both panes must move together, or the rows shown side by side would no longer belong
        // together.
        QCOMPARE(compared.right->CaretLine(), compared.left->CaretLine());
    }
    // An address File 2 has a line at, in the hunk where File 1 has none.
    compared.platform.textAnswers.push_back(QStringLiteral("401644"));
    // Ctrl+G asks the platform for an address while the key press is handled, so the answer has to
    // be queued beforehand.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
    QVERIFY(compared.right->hasFocus());
    QCOMPARE(compared.right->LineText(static_cast<std::size_t>(compared.right->CaretLine())),
             QStringLiteral("00401644 call 00408080h"));
    // An empty note shows that the address was found and nothing had to be reported.
    QVERIFY(ToQString(compared.window->Core().Note()).isEmpty());
}

void AlignedWindowTest::exportWritesWhatTheCommandLineWrites() {
    AlignedCompared compared;
    QVERIFY(compared.ok);
    const QString window = compared.dir.Path().string().c_str() + QStringLiteral("/window.txt");
    const QString cli = compared.dir.Path().string().c_str() + QStringLiteral("/cli.txt");
    // The save question is answered from this queue during the click, so the path must be there
    // first.
    compared.platform.saveAnswers.push_back(window);
    compared.Click("button1057");
    QCOMPARE(compared.platform.opened, QStringList{window});
    QProcess run;
    // The command line gets the paths as the window's core holds them, because the paths are part
    // of the written text and any other spelling would make the outputs differ.
    run.start(QStringLiteral(FERLO_TEST_CLI),
              {QStringLiteral("compare"), QStringLiteral("--aligned"),
               ToQString(compared.window->Core().File1()),
               ToQString(compared.window->Core().File2()), QStringLiteral("-o"), cli});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 1);  // the two differ
    const QByteArray written = ReadBytes(window);
    // Checking the first line also rules out that two empty files pass as equal below.
    QVERIFY(written.startsWith((compared.a + QStringLiteral("\r\n")).toUtf8()));
    QCOMPARE(written, ReadBytes(cli));
}

void AlignedWindowTest::stopLeavesTheAlignedResult() {
    AlignedCompared compared;
    QVERIFY(compared.ok);
    const std::size_t shown = compared.left->LineCount();
    const std::size_t hunks = compared.window->Core().Model().Hunks().size();
    // Workers are held so that the comparison cannot finish before the second click. Without this,
    // that click could start a new comparison instead of stopping the running one, as one button
    // does both.
    compared.platform.HoldWorkers();
    compared.Click("button1056");
    QCOMPARE(Child<QPushButton>(*compared.window, "button1056")->text(), QStringLiteral("Stop"));
    compared.Click("button1056");
    // The held worker must run again to notice the stop and end; waiting before the release would
    // not get anywhere.
    compared.platform.ReleaseWorkers();
    QVERIFY(compared.WaitForEnd());
    QCOMPARE(compared.window->Core().Status(), CmpCancelled);
    // A stopped comparison leaves the previous result in place, with the same lines and hunks, and
    // reports itself in the note rather than in a message box.
    QCOMPARE(compared.left->LineCount(), shown);
    QCOMPARE(compared.window->Core().Model().Hunks().size(), hunks);
    QCOMPARE(ToQString(compared.window->Core().Note()), QStringLiteral("Comparison stopped."));
    QVERIFY(compared.platform.messages.isEmpty());

    // The kept result still exports as the aligned text.
    const QString path = compared.dir.Path().string().c_str() + QStringLiteral("/kept.txt");
    compared.platform.saveAnswers.push_back(path);
    compared.Click("button1057");
    // The header names the place both ways: sub_004015DE plus 11h is 004015EF, the start of the
    // File 1 range.
    QVERIFY(ReadBytes(path).contains("changed sub_004015DE+11h: File 1 004015EF-004015F4"));
}

void AlignedWindowTest::aHeaderOnlyDifferenceShowsAndExports() {
    WindowFixture fixture(kAligned);
    const QString a = kExamples + QStringLiteral("/sample32_a.exe");
    const QByteArray original = ReadBytes(a);
    std::vector<std::uint8_t> bytes(original.begin(), original.end());
    // The DOS header stores the PE header's offset at 3Ch, low byte first. Two bytes are enough
    // for an offset below 64 KB.
    const std::size_t peOffset = bytes[0x3C] | std::size_t{bytes[0x3D]} << 8;
    // The sum skips the 4-byte signature and the 20-byte file header; the field lies 44 bytes into
    // the optional header. Only its low byte is changed, turning 1 into 7.
    bytes[peOffset + 4 + 20 + 44] = 7;  // the optional header's MajorImageVersion
    fixture.SetPaths(a, fixture.Write("versioned.exe", bytes));
    QVERIFY(fixture.CompareAndWait());
    QVERIFY(fixture.platform.messages.isEmpty());  // not "no difference"
    const core::ResultModel& model = fixture.window->Core().Model();
    // With identical code, the header field alone makes up the result: one hunk of one row.
    QCOMPARE(model.RowCount(), std::size_t{1});
    QCOMPARE(model.Hunks().size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(std::string(model.Text(0, Side::Right))),
             QStringLiteral("header MajorImageVersion: 00000007"));

    const QString path = fixture.dir.Path().string().c_str() + QStringLiteral("/header.txt");
    fixture.platform.saveAnswers.push_back(path);
    fixture.Click("button1057");
    QCOMPARE(fixture.platform.opened, QStringList{path});
    // The export gives both values in one line, whereas the pane above shows the value of its own
    // file.
    QVERIFY(ReadBytes(path).contains("MajorImageVersion: 00000001 -> 00000007"));
}

void AlignedWindowTest::aFileThatIsNoImageShowsTheMessage() {
    WindowFixture fixture(kAligned);
    const QString text = fixture.Write("notes.exe", {'h', 'e', 'l', 'l', 'o'});
    fixture.SetPaths(text, kExamples + QStringLiteral("/sample32_a.exe"));
    // The wait succeeds here too: a comparison that ends with a message has still ended.
    QVERIFY(fixture.CompareAndWait());
    QCOMPARE(
        fixture.platform.messages,
        QStringList{QString::fromLatin1(aligned::AlignedMessage(aligned::AlignedCode::NotImage))});
    QVERIFY(fixture.window->Core().Model().Empty());
}

// The class is declared in this source file, so its generated moc code has to be included at the
// end of the same file.
QTEST_MAIN(AlignedWindowTest)
#include "aligned_window_test.moc"
