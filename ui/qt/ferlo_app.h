#pragma once
// The application object: runs the main window modally; the program ends when it closes.

#include <QStringList>
#include <utility>

namespace ferlo {

class Platform;

class CFerloApp {
  public:
    // `startPaths`: the files named on the command line (File 1, then File 2).
    explicit CFerloApp(Platform& platform, QStringList startPaths = {})
        : m_platform(platform), m_startPaths(std::move(startPaths)) {}

    // Runs the main window; false: the program ends once the window has closed.
    bool InitInstance();

  private:
    Platform& m_platform;
    QStringList m_startPaths;
};

}  // namespace ferlo
