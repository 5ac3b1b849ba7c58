#pragma once
// The owner-drawn child windows' class and window procedure: one C++ object per window, made
// at WM_NCCREATE, found again through the window's user data and deleted after WM_NCDESTROY.
// A view derives from ChildWindow<itself>, answers its messages in Handle and names it a
// friend, so that the procedure can reach Handle.

#include <windows.h>

namespace ferlo::win32 {

// Registers `name` with `procedure`, the class style and the cursor.
void RegisterChildClass(HINSTANCE instance, const wchar_t* name, UINT style, LPCWSTR cursor,
                        WNDPROC procedure);

template <class View>
class ChildWindow {
  public:
    // The view of a window of the class.
    static View* Of(HWND window) {
        return reinterpret_cast<View*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    }

  protected:
    // Registers the class `name`, whose windows each get a View.
    static void RegisterClassOf(HINSTANCE instance, const wchar_t* name, UINT style,
                                LPCWSTR cursor) {
        RegisterChildClass(instance, name, style, cursor, &Procedure);
    }

    HWND m_window = nullptr;

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        View* view = Of(window);
        if (message == WM_NCCREATE) {
            view = new View;
            view->m_window = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view));
        }
        if (view == nullptr) return DefWindowProcW(window, message, wParam, lParam);
        const LRESULT result = view->Handle(message, wParam, lParam);
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            delete view;
        }
        return result;
    }
};

}  // namespace ferlo::win32
