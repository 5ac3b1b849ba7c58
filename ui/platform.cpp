#include "ui/platform.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace ferlo {

std::vector<FileFilter> ParseFilterText(const QString& text) {
    const QStringList pieces = text.split(QLatin1Char('|'));
    std::vector<FileFilter> filters;
    // Pairs until the first empty shown text, which the closing "||" supplies.
    for (qsizetype i = 0; i + 1 < pieces.size() && !pieces[i].isEmpty(); i += 2) {
        filters.push_back({pieces[i], pieces[i + 1]});
    }
    return filters;
}

QString ApplicationCaption() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

}  // namespace ferlo
