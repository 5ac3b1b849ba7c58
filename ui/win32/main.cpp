// ferlo.exe: the desktop program on Windows.
//   ferlo [FILE1 [FILE2]]   one file sets File 1; two set both and compare them at once
#include <windows.h>
// The other Windows headers build on the types windows.h declares.
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "ui/core/start_arguments.h"
#include "ui/win32/main_window.h"
#include "ui/win32/wide_text.h"
#include "ui/win32/win32_platform.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> given;
    for (int i = 1; i < count; ++i) given.push_back(ferlo::win32::Narrow(arguments[i]));
    LocalFree(arguments);
    const ferlo::core::StartArguments start = ferlo::core::ParseStartArguments(given);
    if (start.exitStatus) {
        // No console to print to: the usage in a box.
        MessageBoxW(nullptr, ferlo::win32::Widen(ferlo::core::kStartUsage).c_str(),
                    ferlo::win32::ApplicationCaption().c_str(), MB_OK);
        return *start.exitStatus;
    }

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    ferlo::win32::MainDialog::RegisterClasses(instance);

    ferlo::win32::Win32Platform platform;
    ferlo::win32::MainDialog window(platform);
    if (!window.Create()) return 1;
    window.Run(start.paths);
    // Update checks may still run on threads of their own, with the platform; the process
    // ends here without tearing those down under them (the window has saved the options).
    ExitProcess(0);
}
