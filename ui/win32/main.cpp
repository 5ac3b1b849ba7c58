// ferlo.exe: the desktop program on Windows.
//   ferlo [FILE1 [FILE2]]   one file sets File 1; two set both and compare them at once
#include <windows.h>
// The other Windows headers build on the types windows.h declares.
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "ui/win32/main_dialog.h"
#include "ui/win32/wide_text.h"
#include "ui/win32/win32_platform.h"

namespace {

constexpr wchar_t kUsage[] =
    L"Usage: ferlo [FILE1 [FILE2]]\nCompares the two files at once when both are given.";

// Full paths, as browsing gives them; a path that is no file shows the usual message when it
// is compared.
std::wstring FullPath(const wchar_t* path) {
    const DWORD units = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (units == 0) return path;
    std::wstring full(units, L'\0');
    const DWORD written = GetFullPathNameW(path, units, full.data(), nullptr);
    full.resize(written);
    return full;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> given(arguments + (count > 0 ? 1 : 0), arguments + count);
    LocalFree(arguments);
    const bool help = given.size() == 1 && (given[0] == L"--help" || given[0] == L"-h");
    if (help || given.size() > 2) {
        MessageBoxW(nullptr, kUsage, ferlo::win32::ApplicationCaption().c_str(), MB_OK);
        return help ? 0 : 2;
    }
    std::vector<std::string> paths;
    for (const std::wstring& path : given)
        paths.push_back(ferlo::win32::Narrow(FullPath(path.c_str())));

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    ferlo::win32::MainDialog::RegisterClasses(instance);

    ferlo::win32::Win32Platform platform;
    ferlo::win32::MainDialog window(platform);
    if (!window.Create()) return 1;
    window.Run(paths);
    // Update checks may still run on threads of their own, with the platform; the process
    // ends here without tearing those down under them (the window has saved the options).
    ExitProcess(0);
}
