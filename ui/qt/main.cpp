// ferlo: the desktop program.
//   ferlo [FILE1 [FILE2]]   one file sets File 1; two set both and compare them at once
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

#include "ui/core/start_arguments.h"
#include "ui/qt/app_icon.h"
#include "ui/qt/ferlo_app.h"
#include "ui/qt/qt_platform.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setWindowIcon(ferlo::AppIcon());
    QApplication::setDesktopFileName(QStringLiteral("ferlo"));
    // Qt has taken its own options out of the arguments already.
    std::vector<std::string> arguments;
    for (const QString& argument : QApplication::arguments().mid(1)) {
        arguments.push_back(ferlo::ToUtf8(argument));
    }
    const ferlo::core::StartArguments start = ferlo::core::ParseStartArguments(arguments);
    if (start.exitStatus) {
        std::fputs(ferlo::core::kStartUsage, *start.exitStatus == 0 ? stdout : stderr);
        return *start.exitStatus;
    }
    QStringList paths;
    for (const std::string& path : start.paths) paths << ferlo::ToQString(path);
    ferlo::QtPlatform platform;
    ferlo::CFerloApp app(platform, paths);
    app.InitInstance();
    // Update checks may still run on threads of their own, and they use the application
    // object and the platform layer; the process ends here without tearing those down under
    // them (the window has saved the options already).
    std::quick_exit(0);
}
