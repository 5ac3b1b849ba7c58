// ferlo: the desktop program.
//   ferlo [FILE1 [FILE2]]   one file sets File 1; two set both and compare them at once
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

#include "ui/app_icon.h"
#include "ui/ferlo_app.h"
#include "ui/qt_platform.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setWindowIcon(ferlo::AppIcon());
    QApplication::setDesktopFileName(QStringLiteral("ferlo"));
    // Qt has taken its own options out of the arguments already.
    QStringList paths = QApplication::arguments().mid(1);
    if (paths.contains(QStringLiteral("--help")) || paths.contains(QStringLiteral("-h")) ||
        paths.size() > 2) {
        std::fputs(
            "Usage: ferlo [FILE1 [FILE2]]\n"
            "Compares the two files at once when both are given.\n",
            paths.size() > 2 ? stderr : stdout);
        return paths.size() > 2 ? 2 : 0;
    }
    // Full paths, as browsing gives them; a path that is no file shows the usual message
    // when it is compared.
    for (QString& path : paths) path = QFileInfo(path).absoluteFilePath();
    ferlo::QtPlatform platform;
    ferlo::CFerloApp app(platform, paths);
    app.InitInstance();
    // Update checks may still run on threads of their own, and they use the application
    // object and the platform layer; the process ends here without tearing those down under
    // them (the window has saved the options already).
    std::quick_exit(0);
}
