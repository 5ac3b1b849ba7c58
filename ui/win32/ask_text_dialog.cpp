#include "ui/win32/ask_text_dialog.h"

#include <array>
#include <vector>

#include "ui/win32/modal_dialog.h"
#include "ui/win32/wide_text.h"

namespace ferlo::win32 {

namespace {

constexpr int kLabelId = 100;
constexpr int kEditId = 101;

class AskTextDialog final : public ModalDialog {
  public:
    AskTextDialog(const std::string& label, const std::string& initial)
        : m_label(label), m_text(initial) {}
    const std::string& Text() const { return m_text; }

  private:
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM) override {
        if (message == WM_INITDIALOG) {
            SetWindowTextW(Item(kLabelId), Widen(m_label).c_str());
            SetWindowTextW(Item(kEditId), Widen(m_text).c_str());
            SendMessageW(Item(kEditId), EM_SETSEL, 0, -1);
            SetFocus(Item(kEditId));
            return FALSE;  // the focus is set
        }
        if (message != WM_COMMAND) return FALSE;
        const int id = LOWORD(wParam);
        if (id == IDOK) {
            const int length = GetWindowTextLengthW(Item(kEditId));
            std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1);
            GetWindowTextW(Item(kEditId), text.data(), length + 1);
            m_text = Narrow(text.data());
        }
        if (id == IDOK || id == IDCANCEL) {
            EndDialog(Window(), id);
            return TRUE;
        }
        return FALSE;
    }

    std::string m_label;
    std::string m_text;
};

constexpr std::array<ControlRow, 4> kAskTemplate{{
    {kLabelId, ControlKind::Label, "", 7, 7, 186, 9},
    {kEditId, ControlKind::Edit, "", 7, 18, 186, 12},
    {IDOK, ControlKind::DefaultButton, "OK", 89, 38, 50, 14},
    {IDCANCEL, ControlKind::PushButton, "Cancel", 143, 38, 50, 14},
}};

}  // namespace

std::optional<std::string> RunAskTextDialog(HWND owner, const std::string& title,
                                            const std::string& label, const std::string& initial) {
    AskTextDialog dialog(label, initial);
    if (dialog.Run(owner, {title.c_str(), 200, 59, false, kAskTemplate}) != IDOK) {
        return std::nullopt;
    }
    return dialog.Text();
}

}  // namespace ferlo::win32
