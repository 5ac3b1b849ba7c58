#pragma once
// The thin layer over the windowing platform: every operation the windows need from outside
// Qt's widgets (message boxes, file dialogs, modal runs, clipboard, the desktop's default
// program, threads) is named here once. The program uses QtPlatform; the tests put
// a scripted platform in its place.

#include <QBasicTimer>
#include <QString>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

class QDialog;
class QObject;
class QWidget;

namespace ferlo {

// One entry of a file dialog's filter list: the text shown and its ";"-separated patterns.
struct FileFilter {
    QString shown;
    QString patterns;
};

// Splits a filter text of shown-text and pattern pairs separated by "|" and ended by "||"
// ("Text files|*.txt||") into its entries.
std::vector<FileFilter> ParseFilterText(const QString& text);

// The extension a save dialog adds while `filter` is chosen: that of its first pattern
// ("*.html;*.htm" gives "html"), or `fallback` when that pattern names no single extension.
QString FilterExtension(const FileFilter& filter, const QString& fallback);

struct FileDialogRequest {
    QString defaultExtension;         // added when the typed name has none
    QString initialName;              // empty: none
    std::vector<FileFilter> filters;  // the first one is selected
};

// Results of a modal run, as the platform's dialogs give them.
enum ModalResult : int { kModalCancel = 0, kModalOk = 1 };

class Platform {
  public:
    virtual ~Platform() = default;

    // Modal to `owner`, OK button only, no icon, the application's name as caption.
    virtual void MessageBox(QWidget* owner, const QString& text) = 0;
    // Ownerless and modeless (the windows stay usable), OK button only, no icon; `closed` runs
    // on the window's thread when the box goes, with true when the user pressed OK. May be
    // called from any thread.
    virtual void NoticeBox(const QString& text, const QString& caption,
                           std::function<void(bool confirmed)> closed) = 0;
    // The chosen full path, or nothing when the dialog was cancelled.
    virtual std::optional<QString> OpenFileDialog(QWidget* owner,
                                                  const FileDialogRequest& request) = 0;
    virtual std::optional<QString> SaveFileDialog(QWidget* owner,
                                                  const FileDialogRequest& request) = 0;
    // Runs a prepared dialog modally; kModalOk or kModalCancel.
    virtual int RunModal(QDialog& dialog) = 0;
    virtual void SetClipboardText(const QString& text) = 0;
    // The clipboard's text, empty when it holds none.
    virtual QString ClipboardText() = 0;
    // Asks for one line of text in a small modal dialog; nothing when it was cancelled.
    virtual std::optional<QString> AskText(QWidget* owner, const QString& title,
                                           const QString& label, const QString& initial) = 0;
    // Opens a file path or an http(s) address with the desktop's default program; the
    // outcome is not reported. May be called from any thread.
    virtual void ShellOpen(const QString& pathOrAddress) = 0;
    // Starts `procedure` on a thread of its own that nothing waits for.
    virtual void StartThread(std::function<void()> procedure) = 0;
    // Starts `procedure` on a thread that the caller owns and joins.
    virtual std::thread StartWorker(std::function<void()> procedure) = 0;
};

// The caption of the windows' message boxes: the executable's file name without extension.
QString ApplicationCaption();

// A window timer: ticks arrive as timer events on the window's thread.
class WindowTimer {
  public:
    void Set(QObject* window, int periodMs) { m_timer.start(periodMs, window); }
    void Kill() { m_timer.stop(); }
    bool IsActive() const { return m_timer.isActive(); }
    bool Owns(int timerId) const { return m_timer.timerId() == timerId; }

  private:
    QBasicTimer m_timer;
};

}  // namespace ferlo
