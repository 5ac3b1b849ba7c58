/*
 * Drives the main window as a user would: the dialog is built on a scripted platform with its
 * options in a temporary folder, then gets Qt events for drops, pastes and clicks. The
 * constructors write the options text and pass to Restart, which makes the window. A comparison
 * starts with Click and is followed by WaitForEnd, which polls the dialog's core.
 */
#include "tests/ui/qt/window_fixture.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <fstream>

namespace ferlo::test {

// sendEvent returns only once the event is handled, so `data` may live on the stack and be shared
// by all three events.
void Drop(QWidget& target, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPoint centre = target.rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    QDragMoveEvent move(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &move);
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
}

WindowFixture::WindowFixture(const char* optionsText) : WindowFixture(optionsText, {}) {}

WindowFixture::WindowFixture(const char* optionsText, const QStringList& startPaths) {
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // Restart builds the window. An empty text still creates the file.
    if (optionsText != nullptr) std::ofstream(OptionsFile(), std::ios::binary) << optionsText;
    Restart(startPaths);
}

void WindowFixture::Restart(const QStringList& startPaths) {
    platform.ReleaseWorkers();
    // Without this reset the new window would be constructed while the old one still existed on
    // the same options file.
    window.reset();
    window = std::make_unique<CFerloDlg>(platform, OptionsFile());
    window->SetStartPaths(startPaths);
    window->OnInitDialog();
    window->show();
    (void)QTest::qWaitForWindowExposed(window.get());
}

WindowFixture::~WindowFixture() {
    // Member order alone would destroy the window before the platform; the body is here because
    // the workers have to be released even earlier.
    platform.ReleaseWorkers();
    window.reset();
}

QString WindowFixture::Write(const char* name, const std::vector<std::uint8_t>& bytes) const {
    return QString::fromStdU16String(WriteFile(dir.Path() / name, bytes).u16string());
}

QString WindowFixture::OptionsText() const {
    return QString::fromUtf8(ReadBytes(QString::fromStdU16String(OptionsFile().u16string())));
}

void WindowFixture::SetPaths(const QString& file1, const QString& file2) {
    for (const auto& [edit, path] : {std::pair{"edit1016", file1}, std::pair{"edit1017", file2}}) {
        platform.clipboardText = path;
        QTest::keyClick(Child<QLineEdit>(*window, edit), Qt::Key_V, Qt::ControlModifier);
    }
}

void WindowFixture::Click(const char* buttonName) {
    QPushButton* button = Child<QPushButton>(*window, buttonName);
    QTest::mouseClick(button, Qt::LeftButton);
}

bool WindowFixture::CompareAndWait() {
    Click("button1056");
    return WaitForEnd();
}

bool WindowFixture::WaitForEnd() {
    // qWaitFor handles events between its checks, so the window stays alive while waiting; after
    // 20000 ms the answer is false.
    return QTest::qWaitFor(
        [this] { return window->Core().Status() != CmpRunning && !window->Core().Comparing(); },
        20000);
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace ferlo::test
