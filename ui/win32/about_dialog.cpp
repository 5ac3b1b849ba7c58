// The About box: the icon, the program's name and version, what it does, OK.
#include <array>

#include "ui/core/texts.h"
#include "ui/win32/modal_dialog.h"
#include "ui/win32/secondary_dialogs.h"
#include "ui/win32/wide_text.h"

namespace ferlo::win32 {

namespace {

constexpr int kIcon = 1100;
constexpr int kName = 1101;
constexpr int kPurpose = 1102;

constexpr std::array<ControlRow, 4> kAboutTemplate{{
    {kIcon, ControlKind::Icon, "", 7, 7, 21, 20},
    {kName, ControlKind::Label, core::text::kAboutName.data(), 36, 7, 177, 9},
    {kPurpose, ControlKind::Label, core::text::kAboutPurpose.data(), 36, 19, 177, 27},
    {IDOK, ControlKind::DefaultButton, "OK", 163, 50, 50, 14},
}};

class AboutDialog final : public ModalDialog {
  private:
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM) override {
        switch (message) {
            case WM_INITDIALOG: {
                SetIcons();
                SendMessageW(Item(kIcon), STM_SETICON, reinterpret_cast<WPARAM>(AppIcon(SM_CXICON)),
                             0);
                LOGFONTW bold{};
                GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Window(), WM_GETFONT, 0, 0)),
                           sizeof bold, &bold);
                bold.lfWeight = FW_BOLD;
                m_bold = CreateFontIndirectW(&bold);
                SendMessageW(Item(kName), WM_SETFONT, reinterpret_cast<WPARAM>(m_bold), FALSE);
                return TRUE;
            }
            case WM_DESTROY:
                if (m_bold != nullptr) DeleteObject(m_bold);
                return FALSE;
            case WM_CLOSE:
                EndDialog(Window(), IDOK);
                return TRUE;
            case WM_COMMAND:
                if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                    EndDialog(Window(), IDOK);
                    return TRUE;
                }
                return FALSE;
            default:
                return FALSE;
        }
    }

    HFONT m_bold = nullptr;
};

}  // namespace

void RunAboutDialog(HWND owner) {
    AboutDialog dialog;
    dialog.Run(owner, {core::text::kAboutTitle.data(), 220, 71, false, kAboutTemplate});
}

}  // namespace ferlo::win32
