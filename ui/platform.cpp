/*
 * Turns filter texts into file dialog entries and extensions, and derives the message box caption
 * from the executable's path.
 */
#include "ui/platform.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

namespace ferlo {

std::vector<FileFilter> ParseFilterText(const QString& text) {
    // "Text files|*.txt||" gives "Text files", "*.txt" and two empty pieces; the loop takes the
    // first two and stops at the third.
    const QStringList pieces = text.split(QLatin1Char('|'));
    std::vector<FileFilter> filters;
    // Pairs until the first empty shown text, which the closing "||" supplies.
    for (qsizetype i = 0; i + 1 < pieces.size() && !pieces[i].isEmpty(); i += 2) {
        filters.push_back({pieces[i], pieces[i + 1]});
    }
    return filters;
}

QString FilterExtension(const FileFilter& filter, const QString& fallback) {
    const QString first = filter.patterns.section(QLatin1Char(';'), 0, 0);
    const QString extension = first.mid(2);
    // "*.tar.gz" gives "tar.gz", while "*.*" and "*.htm?" give the fallback.
    const bool single = first.startsWith(QLatin1String("*.")) && !extension.isEmpty() &&
                        !extension.contains(QLatin1Char('*')) &&
                        !extension.contains(QLatin1Char('?'));
    return single ? extension : fallback;
}

QString ApplicationCaption() {
    // Only the last suffix goes: "a.b.exe" gives "a.b".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

}  // namespace ferlo
