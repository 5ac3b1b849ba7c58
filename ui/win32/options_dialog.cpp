// The Options dialog: two radio groups and a check box over the options record; OK and the
// close box take the states over, "Check For Updates" (and Escape) starts a check and the
// dialog stays open.
#include <array>

#include "ui/core/options_states.h"
#include "ui/core/texts.h"
#include "ui/win32/modal_dialog.h"
#include "ui/win32/secondary_dialogs.h"

namespace ferlo::win32 {

namespace {

constexpr int kAllSections = 1000;
constexpr int kSingleSection = 1001;
constexpr int kAutoCheck = 1012;
// The method group's buttons by position (core::MethodButton): Hard, Normal, Aligned.
constexpr std::array<int, 3> kMethodButtons{1009, 1008, 1010};

// The third method, Aligned mode, adds a row to the method group; what lies below it moves
// down by that row.
constexpr std::array<ControlRow, 10> kOptionsTemplate{{
    {IDOK, ControlKind::DefaultButton, "OK", 82, 118, 39, 14},
    {kAllSections, ControlKind::RadioButton, "All Sections", 17, 19, 51, 10, kGroupStart},
    {kSingleSection, ControlKind::RadioButton, "Single Section", 17, 31, 61, 10},
    {0, ControlKind::GroupBox, "Compare Range", 7, 7, 114, 38},
    {1009, ControlKind::RadioButton, "Hard mode", 17, 62, 51, 10, kGroupStart},
    {1008, ControlKind::RadioButton, "Normal mode", 17, 74, 57, 10},
    {1010, ControlKind::RadioButton, "Aligned mode", 17, 86, 60, 10},
    {0, ControlKind::GroupBox, "Compare Method", 7, 51, 114, 50},
    {IDCANCEL, ControlKind::PushButton, "Check For Updates", 7, 118, 74, 14},
    {kAutoCheck, ControlKind::CheckBox, "Check for updates automatically", 7, 106, 117, 10},
}};

class OptionsDialog final : public ModalDialog {
  public:
    OptionsDialog(core::Platform& platform, CompareOptions& options)
        : m_platform(platform), m_options(options) {}

  private:
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM) override {
        switch (message) {
            case WM_INITDIALOG:
                Show(core::StatesOf(m_options));
                SetIcons();
                return TRUE;
            case WM_CLOSE:
                TakeAndEnd();
                return TRUE;
            case WM_COMMAND:
                if (LOWORD(wParam) == IDOK) {
                    TakeAndEnd();
                    return TRUE;
                }
                if (LOWORD(wParam) == IDCANCEL) {
                    core::CheckForUpdatesNow(m_platform, m_options);
                    return TRUE;
                }
                return FALSE;
            default:
                return FALSE;
        }
    }

    void Show(const core::OptionStates& states) {
        CheckRadioButton(Window(), kAllSections, kSingleSection,
                         states.range != 0 ? kSingleSection : kAllSections);
        for (std::size_t position = 0; position < kMethodButtons.size(); ++position) {
            CheckDlgButton(
                Window(), kMethodButtons[position],
                static_cast<std::size_t>(states.method) == position ? BST_CHECKED : BST_UNCHECKED);
        }
        CheckDlgButton(Window(), kAutoCheck, states.autoCheck ? BST_CHECKED : BST_UNCHECKED);
    }

    void TakeAndEnd() {
        core::OptionStates states;
        states.range = IsDlgButtonChecked(Window(), kSingleSection) == BST_CHECKED ? 1 : 0;
        states.method = core::StatesOf(m_options).method;
        for (std::size_t position = 0; position < kMethodButtons.size(); ++position) {
            if (IsDlgButtonChecked(Window(), kMethodButtons[position]) == BST_CHECKED) {
                states.method = static_cast<core::MethodButton>(position);
            }
        }
        states.autoCheck = IsDlgButtonChecked(Window(), kAutoCheck) == BST_CHECKED;
        core::TakeStates(states, m_options);
        EndDialog(Window(), IDOK);
    }

    core::Platform& m_platform;
    CompareOptions& m_options;
};

}  // namespace

void RunOptionsDialog(HWND owner, core::Platform& platform, CompareOptions& options) {
    OptionsDialog dialog(platform, options);
    dialog.Run(owner, {core::text::kOptionsTitle.data(), 128, 139, false, kOptionsTemplate});
}

}  // namespace ferlo::win32
