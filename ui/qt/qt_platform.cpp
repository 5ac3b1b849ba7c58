/*
 * Carries out the window logic's requests with Qt's dialogs, clipboard and desktop services, and
 * with standard threads. Texts arrive and leave as UTF-8 and are converted at this border. The
 * modal calls run on the caller's thread and block until the user answers, whereas NoticeBox and
 * ShellOpen pass their work to the application object's thread.
 */
#include "ui/qt/qt_platform.h"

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

// Shown text "Logs" with patterns "*.log;*.txt" becomes "Logs (*.log *.txt)". The names keep the
// order of the filters, because RunFileDialog uses a name's index to find its filter again.
QStringList QtNameFilters(const std::vector<core::FileFilter>& filters) {
    QStringList names;
    for (const core::FileFilter& filter : filters) {
        // Qt reads the patterns from the last parenthesised group, separated by blanks.
        QString patterns = ToQString(filter.patterns);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        names << ToQString(filter.shown) + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return names;
}

// The window a modal box or dialog belongs to.
QWidget* Owner() {
    // An open modal dialog goes first, so that a box raised from within it belongs to that dialog.
    // With no active window the result is nullptr and the box has no parent.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

std::optional<std::string> RunFileDialog(const core::FileDialogRequest& request,
                                         QFileDialog::AcceptMode mode) {
    QFileDialog dialog(Owner());
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setDefaultSuffix(ToQString(request.defaultExtension));
    const QStringList names = QtNameFilters(request.filters);
    dialog.setNameFilters(names);
    // Qt hands back only the path: the chosen filter decides the extension a bare name gets.
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog, &request, &names](const QString& chosen) {
            const qsizetype index = names.indexOf(chosen);
            // A name that is not in the list leaves the default suffix unchanged.
            if (index < 0) return;
            dialog.setDefaultSuffix(ToQString(core::FilterExtension(
                request.filters[static_cast<std::size_t>(index)], request.defaultExtension)));
        });
    // The folder is set before the name, so that a bare initial name is looked up in that folder.
    if (!request.initialFolder.empty()) dialog.setDirectory(ToQString(request.initialFolder));
    if (!request.initialName.empty()) dialog.selectFile(ToQString(request.initialName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return ToUtf8(dialog.selectedFiles().constFirst());
}

}  // namespace

void QtPlatform::MessageBox(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, ApplicationCaption(), ToQString(text), QMessageBox::Ok,
                    Owner());
    box.exec();
}

// Does not wait for the answer. The lambda owns its texts and `closed`, because a call from
// another thread runs it later, when the caller's strings may be gone.
void QtPlatform::NoticeBox(const std::string& text, const std::string& caption,
                           std::function<void(bool confirmed)> closed) {
    // Widgets live on the window's thread; the box is built there, whoever asks for it.
    QMetaObject::invokeMethod(
        qApp, [text = ToQString(text), caption = ToQString(caption), closed = std::move(closed)] {
            auto* box = new QMessageBox(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
            // No variable keeps the box after this call, so it must delete itself once closed.
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setWindowModality(Qt::NonModal);
            QObject::connect(box, &QMessageBox::finished, box, [box, closed] {
                // As the only button, Ok is also Qt's escape button, so dismissing the box with
                // Escape counts as confirmed.
                if (closed) closed(box->clickedButton() == box->button(QMessageBox::Ok));
            });
            box->show();
        });
}

std::optional<std::string> QtPlatform::OpenFileDialog(const core::FileDialogRequest& request) {
    return RunFileDialog(request, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtPlatform::SaveFileDialog(const core::FileDialogRequest& request) {
    return RunFileDialog(request, QFileDialog::AcceptSave);
}

int QtPlatform::RunModal(QDialog& dialog) {
    return dialog.exec() == QDialog::Accepted ? kModalOk : kModalCancel;
}

void QtPlatform::SetClipboardText(const std::string& text) {
    QGuiApplication::clipboard()->setText(ToQString(text));
}

std::string QtPlatform::ClipboardText() {
    return ToUtf8(QGuiApplication::clipboard()->text());
}

std::optional<std::string> QtPlatform::AskText(const std::string& title, const std::string& label,
                                               const std::string& initial) {
    bool accepted = false;
    const QString text = QInputDialog::getText(Owner(), ToQString(title), ToQString(label),
                                               QLineEdit::Normal, ToQString(initial), &accepted);
    // The flag tells a cancelled prompt from an empty text that was accepted.
    if (!accepted) return std::nullopt;
    return ToUtf8(text);
}

void QtPlatform::ShellOpen(const std::string& pathOrAddress) {
    const QString text = ToQString(pathOrAddress);
    const QUrl address(text);
    // Only these two schemes count as web addresses, since a path such as C:\a.txt would parse as
    // a URL with scheme "c".
    const bool isWebAddress =
        address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https");
    const QUrl target = isWebAddress ? address : QUrl::fromLocalFile(text);
    QMetaObject::invokeMethod(qApp, [target] { QDesktopServices::openUrl(target); });
}

void QtPlatform::StartThread(std::function<void()> procedure) {
    // Detached, so nothing can join it: whatever the procedure refers to must outlive its run.
    std::thread(std::move(procedure)).detach();
}

std::thread QtPlatform::StartWorker(std::function<void()> procedure) {
    // The caller owns the thread and must join or detach it before the object is destroyed, or the
    // program terminates.
    return std::thread(std::move(procedure));
}

}  // namespace ferlo
