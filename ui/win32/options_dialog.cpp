// The Options dialog: two radio groups and a check box over the options record; OK and the
// close box take the states over, "Check For Updates" (and Escape) starts a check and the
// dialog stays open.
#include <vector>

#include "ui/core/options_states.h"
#include "ui/core/texts.h"
#include "ui/win32/modal_dialog.h"
#include "ui/win32/secondary_dialogs.h"

namespace ferlo::win32 {

namespace {

using core::kAutoCheckBox;
using core::kMethodButtons;
using core::kRangeButtons;

// Changes live in the controls alone until TakeAndEnd copies them to the options record. Both the
// record and the platform are held by reference and must outlive the dialog.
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
            // Handled here because the default handling turns the close box into IDCANCEL, which
            // in this dialog starts an update check.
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
                // A click may have changed the method, on which the range buttons depend.
                if (HIWORD(wParam) == BN_CLICKED) GreyRange();
                return FALSE;
            default:
                return FALSE;
        }
    }

    void Show(const core::OptionStates& states) {
        // Any range other than 0 checks the second button.
        CheckRadioButton(Window(), kRangeButtons[0], kRangeButtons[1],
                         kRangeButtons[states.range != 0 ? 1 : 0]);
        for (std::size_t position = 0; position < kMethodButtons.size(); ++position) {
            // Each button is set by its own id, so these ids need not be consecutive, as
            // CheckRadioButton expects of its group.
            CheckDlgButton(
                Window(), kMethodButtons[position],
                static_cast<std::size_t>(states.method) == position ? BST_CHECKED : BST_UNCHECKED);
        }
        CheckDlgButton(Window(), kAutoCheckBox, states.autoCheck ? BST_CHECKED : BST_UNCHECKED);
        // Must follow the method buttons, since it reads the choice back from them.
        GreyRange();
    }

    // The position in kMethodButtons is cast straight to the enumeration, so the table and the
    // enumerators must keep the same order: a check on the third button gives value 2. With no
    // button checked, the method in the options record stands.
    core::MethodButton ChosenMethod() const {
        core::MethodButton method = core::StatesOf(m_options).method;
        for (std::size_t position = 0; position < kMethodButtons.size(); ++position) {
            if (IsDlgButtonChecked(Window(), kMethodButtons[position]) == BST_CHECKED) {
                method = static_cast<core::MethodButton>(position);
            }
        }
        return method;
    }

    // The compare range means nothing to Aligned mode.
    void GreyRange() const {
        const BOOL applies = core::RangeApplies(ChosenMethod()) ? TRUE : FALSE;
        for (const int id : kRangeButtons) EnableWindow(GetDlgItem(Window(), id), applies);
    }

    void TakeAndEnd() {
        core::OptionStates states;
        // A greyed button still reports its check, so the range survives while a method that
        // ignores it is chosen.
        states.range = IsDlgButtonChecked(Window(), kRangeButtons[1]) == BST_CHECKED ? 1 : 0;
        states.method = ChosenMethod();
        states.autoCheck = IsDlgButtonChecked(Window(), kAutoCheckBox) == BST_CHECKED;
        // The record is written before EndDialog, so it is up to date when Run returns.
        core::TakeStates(states, m_options);
        EndDialog(Window(), IDOK);
    }

    core::Platform& m_platform;
    CompareOptions& m_options;
};

}  // namespace

// Blocks until the dialog ends. The rows are kept in a local so that they last through the whole
// call to Run.
void RunOptionsDialog(HWND owner, core::Platform& platform, CompareOptions& options) {
    OptionsDialog dialog(platform, options);
    const std::vector<ControlRow> rows = RowsOf(core::kOptionsTemplate);
    dialog.Run(owner, {core::text::kOptionsTitle.data(), core::kOptionsWidth, core::kOptionsHeight,
                       false, rows});
}

}  // namespace ferlo::win32
