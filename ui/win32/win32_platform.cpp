#include "ui/win32/win32_platform.h"

#include <windows.h>
// The other Windows headers build on the types windows.h declares.
#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
// The platform's MessageBox, not the macro for MessageBoxW.
#undef MessageBox

#include <cstring>
#include <vector>

#include "ui/win32/ask_text_dialog.h"
#include "ui/win32/wide_text.h"

namespace ferlo::win32 {

namespace {

// Long enough for any path Windows takes.
constexpr DWORD kPathUnits = 32768;

// "shown\0patterns\0...\0\0", as the common dialogs take their filters.
std::wstring FilterList(const std::vector<core::FileFilter>& filters) {
    std::wstring list;
    for (const core::FileFilter& filter : filters) {
        list += Widen(filter.shown);
        list += L'\0';
        list += Widen(filter.patterns);
        list += L'\0';
    }
    list += L'\0';
    return list;
}

std::optional<std::string> RunFileDialog(const core::FileDialogRequest& request, bool save) {
    std::vector<wchar_t> path(kPathUnits, L'\0');
    const std::wstring initial = Widen(request.initialName);
    std::copy(initial.begin(), initial.end(), path.begin());
    const std::wstring filters = FilterList(request.filters);
    const std::wstring extension = Widen(request.defaultExtension);
    const std::wstring folder = Widen(request.initialFolder);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = GetActiveWindow();
    dialog.lpstrFilter = filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = kPathUnits;
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    // With the explorer style, the chosen filter's extension is the one a bare name gets.
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING;
    const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen) return std::nullopt;
    return Narrow(path.data());
}

}  // namespace

std::wstring ApplicationCaption() {
    std::vector<wchar_t> buffer(kPathUnits);
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), kPathUnits);
    std::wstring name(buffer.data(), length);
    const std::size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0) name.erase(dot);
    return name;
}

void Win32Platform::MessageBox(const std::string& text) {
    MessageBoxW(GetActiveWindow(), Widen(text).c_str(), ApplicationCaption().c_str(), MB_OK);
}

void Win32Platform::NoticeBox(const std::string& text, const std::string& caption,
                              std::function<void(bool confirmed)> closed) {
    // A box owned by no window runs its own loop on a thread of its own, so the windows
    // stay usable.
    std::thread([text, caption, closed = std::move(closed)] {
        const int answer = MessageBoxW(nullptr, Widen(text).c_str(), Widen(caption).c_str(),
                                       MB_OK | MB_SETFOREGROUND);
        if (closed) closed(answer == IDOK);
    }).detach();
}

std::optional<std::string> Win32Platform::OpenFileDialog(const core::FileDialogRequest& request) {
    return RunFileDialog(request, false);
}

std::optional<std::string> Win32Platform::SaveFileDialog(const core::FileDialogRequest& request) {
    return RunFileDialog(request, true);
}

void Win32Platform::SetClipboardText(const std::string& text) {
    const std::wstring wide = Widen(text);
    if (!OpenClipboard(GetActiveWindow())) return;
    EmptyClipboard();
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(GlobalLock(memory), wide.c_str(), bytes);
        GlobalUnlock(memory);
        if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    }
    CloseClipboard();
}

std::string Win32Platform::ClipboardText() {
    std::string text;
    if (!OpenClipboard(GetActiveWindow())) return text;
    if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const wchar_t*>(GlobalLock(memory))) {
            text = Narrow(units);
            GlobalUnlock(memory);
        }
    }
    CloseClipboard();
    return text;
}

std::optional<std::string> Win32Platform::AskText(const std::string& title,
                                                  const std::string& label,
                                                  const std::string& initial) {
    return RunAskTextDialog(GetActiveWindow(), title, label, initial);
}

void Win32Platform::ShellOpen(const std::string& pathOrAddress) {
    // The shell wants COM on the calling thread, which may be any thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    ShellExecuteW(nullptr, L"open", Widen(pathOrAddress).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if (SUCCEEDED(com)) CoUninitialize();
}

void Win32Platform::StartThread(std::function<void()> procedure) {
    std::thread(std::move(procedure)).detach();
}

std::thread Win32Platform::StartWorker(std::function<void()> procedure) {
    return std::thread(std::move(procedure));
}

}  // namespace ferlo::win32
