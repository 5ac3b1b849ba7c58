/*
 * Supplies the option texts and small PE images for the window tests, and drives the main window
 * with Qt events. The images come from one code pattern with a variant byte, so a test chooses
 * which section differs. The fixture writes images and options to its temporary folder, makes its
 * window in Restart and follows a comparison by polling the dialog's core.
 */
#include "tests/ui/window_fixture.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <fstream>

namespace ferlo::test {

const char* const kAllSections =
    "[DI_Ruvidad]\nCompare_Single_Section=0\nCompare_Scan_Mode=1\nAuto_Check_Update=0\n";
// Differs from kAllSections in Compare_Single_Section alone.
const char* const kSingleSection =
    "[DI_Ruvidad]\nCompare_Single_Section=1\nCompare_Scan_Mode=1\nAuto_Check_Update=0\n";

namespace {

// 64 times "mov eax, imm32", then ret; the variant goes into the 21st immediate.
std::vector<std::uint8_t> Code(std::uint8_t variant) {
    std::vector<std::uint8_t> code;
    for (std::uint8_t i = 0; i < 64; ++i) {
        // The other immediates are their own index, 0 to 63. The 21st is 0x40 with variant 0 and
        // 0x41 with variant 1, so two variants differ in a single byte, at offset 20 * 5 + 1 =
        // 101.
        const std::uint8_t imm = i == 20 ? static_cast<std::uint8_t>(0x40 + variant) : i;
        code.insert(code.end(), {0xB8, imm, 0x00, 0x00, 0x00});
    }
    code.push_back(0xC3);
    return code;
}

// Both sections get code, .data as well, and each has its own variant. A section is 64 * 5 + 1 =
// 321 bytes, well within the 0x1000 between the two addresses.
PeBuilder WithSections(PeBuilder builder, std::uint8_t textVariant, std::uint8_t dataVariant) {
    builder.AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = Code(textVariant)})
        .AddSection({.name = ".data", .virtualAddress = 0x2000, .bytes = Code(dataVariant)});
    return builder;
}

}  // namespace

// With this image base, .text starts at 0x401000.
std::vector<std::uint8_t> TwoSectionImage(std::uint8_t textVariant, std::uint8_t dataVariant) {
    return WithSections(PeBuilder::Pe32().ImageBase(0x400000), textVariant, dataVariant).Build();
}

std::vector<std::uint8_t> TwoSectionImage64() {
    return WithSections(PeBuilder::Pe32Plus(), 0, 0).Build();
}

void Drop(QWidget& target, const QStringList& paths) {
    // The events hold a pointer to this object, so it has to outlive all three of them.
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
    if (optionsText != nullptr) std::ofstream(OptionsFile(), std::ios::binary) << optionsText;
    Restart(startPaths);
}

void WindowFixture::Restart(const QStringList& startPaths) {
    // Workers are released before the old window goes, and the old window goes before its
    // successor is built.
    platform.ReleaseWorkers();
    window.reset();
    window = std::make_unique<CFerloDlg>(platform, OptionsFile());
    window->SetStartPaths(startPaths);
    window->OnInitDialog();
    window->show();
    (void)QTest::qWaitForWindowExposed(window.get());
}

WindowFixture::~WindowFixture() {
    platform.ReleaseWorkers();
    window.reset();
}

QString WindowFixture::Write(const char* name, const std::vector<std::uint8_t>& bytes) const {
    return QString::fromStdU16String(WriteFile(dir.Path() / name, bytes).u16string());
}

QString WindowFixture::OptionsText() const {
    return QString::fromUtf8(ReadBytes(QString::fromStdU16String(OptionsFile().u16string())));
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
    // The status and the Comparing flag are separate answers, and the wait ends only when both say
    // that nothing is running.
    return QTest::qWaitFor(
        [this] { return window->Core().Status() != CmpRunning && !window->Core().Comparing(); },
        20000);
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace ferlo::test
