#include "ui/win32/child_window.h"

namespace ferlo::win32 {

void RegisterChildClass(HINSTANCE instance, const wchar_t* name, UINT style, LPCWSTR cursor,
                        WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, cursor);
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass);
}

}  // namespace ferlo::win32
