/*
 * Takes the caption from the executable's path: a.b.exe gives a.b.
 */
#include "ui/qt/platform.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ferlo {

QString ApplicationCaption() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

}  // namespace ferlo
