/*
 * Carries out the platform operations with Qt's stock dialogs, clipboard, desktop services and
 * standard threads. Open and save requests share RunFileDialog, which translates the filters for
 * Qt and runs the dialog. NoticeBox and ShellOpen pass their work to the application object's
 * thread and do not wait for the user, while the other dialogs hold their caller in a nested event
 * loop until they close.
 */
#include "ui/qt_platform.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QUrl>
#include <thread>

namespace ferlo {

namespace {

QStringList QtNameFilters(const std::vector<FileFilter>& filters) {
    QStringList names;
    for (const FileFilter& filter : filters) {
        // Qt reads the patterns from the last parenthesised group, separated by blanks.
        QString patterns = filter.patterns;
        // "Text files" with "*.txt;*.log" becomes "Text files (*.txt *.log)".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        names << filter.shown + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return names;
}

std::optional<QString> RunFileDialog(QWidget* owner, const FileDialogRequest& request,
                                     QFileDialog::AcceptMode mode) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setDefaultSuffix(request.defaultExtension);
    const QStringList names = QtNameFilters(request.filters);
    dialog.setNameFilters(names);
    // Qt hands back only the path: the chosen filter decides the extension a bare name gets.
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog, &request, &names](const QString& chosen) {
            // `names` and `request.filters` have the same order, so an index into one serves the
            // other; a name not found leaves the extension alone. The captures by reference hold
            // because the dialog runs only inside this function.
            const qsizetype index = names.indexOf(chosen);
            if (index < 0) return;
            dialog.setDefaultSuffix(FilterExtension(
                request.filters[static_cast<std::size_t>(index)], request.defaultExtension));
        });
    if (!request.initialName.isEmpty()) dialog.selectFile(request.initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

}  // namespace

void QtPlatform::MessageBox(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, ApplicationCaption(), text, QMessageBox::Ok, owner);
    box.exec();
}

void QtPlatform::NoticeBox(const QString& text, const QString& caption,
                           std::function<void(bool confirmed)> closed) {
    // Widgets live on the window's thread; the box is built there, whoever asks for it.
    QMetaObject::invokeMethod(qApp, [text, caption, closed = std::move(closed)] {
        // Called from another thread, this runs after NoticeBox may have returned, hence the
        // captures by value. The box has no parent and deletes itself on closing.
        auto* box = new QMessageBox(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        QObject::connect(box, &QMessageBox::finished, box, [box, closed] {
            // Calling an empty std::function would throw, so the check lets callers pass none.
            if (closed) closed(box->clickedButton() == box->button(QMessageBox::Ok));
        });
        box->show();
    });
}

std::optional<QString> QtPlatform::OpenFileDialog(QWidget* owner,
                                                  const FileDialogRequest& request) {
    return RunFileDialog(owner, request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtPlatform::SaveFileDialog(QWidget* owner,
                                                  const FileDialogRequest& request) {
    return RunFileDialog(owner, request, QFileDialog::AcceptSave);
}

int QtPlatform::RunModal(QDialog& dialog) {
    // Any result code other than Accepted counts as a cancel.
    return dialog.exec() == QDialog::Accepted ? kModalOk : kModalCancel;
}

void QtPlatform::SetClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QString QtPlatform::ClipboardText() {
    return QGuiApplication::clipboard()->text();
}

std::optional<QString> QtPlatform::AskText(QWidget* owner, const QString& title,
                                           const QString& label, const QString& initial) {
    bool accepted = false;
    const QString text =
        QInputDialog::getText(owner, title, label, QLineEdit::Normal, initial, &accepted);
    // The flag tells a cancelled dialog from an empty text confirmed with OK, which is returned as
    // an empty string.
    if (!accepted) return std::nullopt;
    return text;
}

void QtPlatform::ShellOpen(const QString& pathOrAddress) {
    const QUrl address(pathOrAddress);
    // QUrl reads the drive of "C:/x.txt" as a scheme, so everything but http and https is taken
    // for a file path. It gives schemes in lower case, so a capitalised one matches too.
    const bool isWebAddress =
        address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https");
    const QUrl target = isWebAddress ? address : QUrl::fromLocalFile(pathOrAddress);
    QMetaObject::invokeMethod(qApp, [target] { QDesktopServices::openUrl(target); });
}

void QtPlatform::StartThread(std::function<void()> procedure) {
    // Once detached the thread cannot be joined, so what `procedure` uses must live as long as it
    // runs. An exception leaving it ends the program.
    std::thread(std::move(procedure)).detach();
}

std::thread QtPlatform::StartWorker(std::function<void()> procedure) {
    // The returned thread must be joined or detached before it is destroyed, or std::terminate
    // runs.
    return std::thread(std::move(procedure));
}

}  // namespace ferlo
