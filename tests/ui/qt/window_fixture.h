#pragma once
// A main window on the scripted platform with its own option.ini in a temporary folder, the
// PE images the window tests compare, and a drop sent the way the desktop sends one.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "tests/support/pe_builder.h"
#include "tests/support/window_images.h"
#include "tests/ui/qt/scripted_platform.h"
#include "ui/qt/main_window.h"

class QWidget;

namespace ferlo::test {

// Drag-enter, drag-move and drop of `paths` (local files) at the centre of `target`.
void Drop(QWidget& target, const QStringList& paths);

class WindowFixture {
  public:
    // `optionsText` null: no option.ini at start.
    explicit WindowFixture(const char* optionsText = kAllSections);
    WindowFixture(const char* optionsText, const QStringList& startPaths);
    ~WindowFixture();
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    // A new window on the same option.ini (close the old one first to have it saved), given
    // these paths as on the command line.
    void Restart(const QStringList& startPaths = {});
    QString Write(const char* name, const std::vector<std::uint8_t>& bytes) const;
    std::filesystem::path OptionsFile() const { return dir.Path() / "option.ini"; }
    QString OptionsText() const;
    // Both paths pasted into their fields (Ctrl+V), as a drop of two would compare at once.
    void SetPaths(const QString& file1, const QString& file2);
    // Clicks Compare and waits for the comparison's end; false when it did not end.
    bool CompareAndWait();
    bool WaitForEnd();
    void Click(const char* buttonName);

    TempDir dir;
    ScriptedPlatform platform;
    std::unique_ptr<CFerloDlg> window;
};

QByteArray ReadBytes(const QString& path);

}  // namespace ferlo::test
