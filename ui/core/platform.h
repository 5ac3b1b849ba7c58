#pragma once
// What the window logic needs from the windowing platform beside its own windows: message
// boxes, file dialogs, the clipboard, a one-line prompt, the desktop's default program and
// threads. Texts are UTF-8. Each toolkit supplies one; the tests put a scripted one in its
// place.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ferlo::core {

// One entry of a file dialog's filter list: the text shown and its ";"-separated patterns.
struct FileFilter {
    std::string shown;
    std::string patterns;
};

// Splits a filter text of shown-text and pattern pairs separated by "|" and ended by "||"
// ("Text files|*.txt||") into its entries.
std::vector<FileFilter> ParseFilterText(std::string_view text);

// The extension a save dialog adds while `filter` is chosen: that of its first pattern
// ("*.html;*.htm" gives "html"), or `fallback` when that pattern names no single extension.
std::string FilterExtension(const FileFilter& filter, std::string_view fallback);

struct FileDialogRequest {
    std::string defaultExtension;     // added when the typed name has none
    std::string initialName;          // empty: none
    std::vector<FileFilter> filters;  // the first one is selected
    std::string initialFolder;        // UTF-8; empty: the platform's choice
};

class Platform {
  public:
    virtual ~Platform() = default;

    // Modal to the active window, OK button only, no icon, the executable's name (without
    // extension) as caption.
    virtual void MessageBox(const std::string& text) = 0;
    // Ownerless and modeless (the windows stay usable), OK button only, no icon; `closed` runs
    // when the box goes, with true when the user pressed OK. May be called from any thread.
    virtual void NoticeBox(const std::string& text, const std::string& caption,
                           std::function<void(bool confirmed)> closed) = 0;
    // The chosen full path, or nothing when the dialog was cancelled.
    virtual std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) = 0;
    virtual void SetClipboardText(const std::string& text) = 0;
    // The clipboard's text, empty when it holds none.
    virtual std::string ClipboardText() = 0;
    // Asks for one line of text in a small modal dialog; nothing when it was cancelled.
    virtual std::optional<std::string> AskText(const std::string& title, const std::string& label,
                                               const std::string& initial) = 0;
    // Opens a file path or an http(s) address with the desktop's default program; the
    // outcome is not reported. May be called from any thread.
    virtual void ShellOpen(const std::string& pathOrAddress) = 0;
    // Starts `procedure` on a thread of its own that nothing waits for.
    virtual void StartThread(std::function<void()> procedure) = 0;
    // Starts `procedure` on a thread that the caller owns and joins.
    virtual std::thread StartWorker(std::function<void()> procedure) = 0;
};

}  // namespace ferlo::core
