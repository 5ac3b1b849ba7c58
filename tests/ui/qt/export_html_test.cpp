// The window's Export as an HTML report: on the example pair in each method, a name ending in
// .html or .htm gets the page `ferlo-cli compare --html` writes for the same files.
#include <QProcess>
#include <QTest>

#include "tests/ui/qt/window_fixture.h"

using namespace ferlo;
using namespace ferlo::test;

namespace {

// The folder comes from the build and carries no slash at its end, so the names appended to it
// begin with one.
const QString kExamples = QStringLiteral(FERLO_TEST_EXAMPLES_DIR);

}  // namespace

class ExportHtmlTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void htmlNameWritesTheCommandLinesReport_data();
    void htmlNameWritesTheCommandLinesReport();
};

// The options and the command-line switches of a row must choose the same method, or the two pages
// would differ for that reason alone. The names also vary the ending, including one in capitals.
void ExportHtmlTest::htmlNameWritesTheCommandLinesReport_data() {
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QStringList>("method");
    QTest::addColumn<QString>("name");
    QTest::newRow("Normal") << QByteArray(kAllSections) << QStringList{}
                            << QStringLiteral("window.html");
    QTest::newRow("Hard") << QByteArray(
                                 "[DI_Ruvidad]\nCompare_Single_Section=0\n"
                                 "Compare_Scan_Mode=0\nAuto_Check_Update=0\n")
                          << QStringList{QStringLiteral("--hard")} << QStringLiteral("window.htm");
    QTest::newRow("Aligned") << QByteArray(
                                    "[DI_Ruvidad]\nCompare_Single_Section=1\n"
                                    "Compare_Scan_Mode=1\nAuto_Check_Update=0\n"
                                    "[Ferlo_Options]\nAligned_Mode=1\n")
                             << QStringList{QStringLiteral("--aligned")}
                             << QStringLiteral("window.HTML");
}

void ExportHtmlTest::htmlNameWritesTheCommandLinesReport() {
    QFETCH(QByteArray, options);
    QFETCH(QStringList, method);
    QFETCH(QString, name);
    WindowFixture fixture(options.constData());
    const QString a = kExamples + QStringLiteral("/sample32_a.exe");
    const QString b = kExamples + QStringLiteral("/sample32_c.exe");
    fixture.SetPaths(a, b);
    QVERIFY(fixture.CompareAndWait());
    QVERIFY(fixture.platform.messages.isEmpty());

    const QString folder = QString::fromStdU16String(fixture.dir.Path().u16string());
    const QString window = folder + QLatin1Char('/') + name;
    const QString cli = folder + QStringLiteral("/cli.html");
    // The answer must be waiting before the click, because the export asks for the name during it.
    fixture.platform.saveAnswers.push_back(window);
    fixture.Click("button1057");
    QVERIFY(fixture.platform.messages.isEmpty());
    QCOMPARE(fixture.platform.opened, QStringList{window});

    QProcess run;
    // Both sides get the very same path strings, so whatever the page says about its files agrees.
    run.start(QStringLiteral(FERLO_TEST_CLI),
              QStringList{QStringLiteral("compare")}
                  << method << QStringList{a, b, QStringLiteral("--html"), cli});
    // False also when the program can't be started, not only after 60 seconds.
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 1);  // the two differ
    const QByteArray written = ReadBytes(window);
    // Checked before the comparison, since two unreadable or empty files would be equal as well.
    QVERIFY(written.startsWith("<!DOCTYPE html>"));
    QCOMPARE(written, ReadBytes(cli));
}

QTEST_MAIN(ExportHtmlTest)
#include "export_html_test.moc"
