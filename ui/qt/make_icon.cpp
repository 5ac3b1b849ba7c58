// Writes the application icon as a PNG for the desktop's icon theme: make_icon SIZE FILE.
#include <QString>

#include "ui/qt/app_icon.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const int size = QString::fromLocal8Bit(argv[1]).toInt();
    return size > 0 && ferlo::PaintAppIcon(size).save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0
                                                                                              : 1;
}
