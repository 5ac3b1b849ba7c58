// ferlo: the desktop program.
#include <QApplication>
#include <QIcon>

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
    return 0;
}
