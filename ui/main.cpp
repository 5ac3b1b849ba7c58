// ferlo: the desktop program.
#include <QApplication>
#include <QIcon>
#include <cstdlib>

#include "ui/app_icon.h"
#include "ui/ferlo_app.h"
#include "ui/qt_platform.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setWindowIcon(ferlo::AppIcon());
    QApplication::setDesktopFileName(QStringLiteral("ferlo"));
    ferlo::QtPlatform platform;
    ferlo::CFerloApp app(platform);
    app.InitInstance();
    // Update checks may still run on threads of their own, and they use the application
    // object and the platform layer; the process ends here without tearing those down under
    // them (the window has saved the options already).
    std::quick_exit(0);
}
