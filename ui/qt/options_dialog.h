#pragma once
// The Options dialog: compare range, compare method (Hard, Normal or Aligned) and the
// automatic update check, edited in place in the main window's options record; "Check For
// Updates" starts a check at once. What the states mean is ui/core/options_states.h.

#include <QDialog>

class QButtonGroup;
class QCheckBox;

namespace ferlo {

struct CompareOptions;
class Platform;

class CSettingCmp : public QDialog {
    Q_OBJECT

  public:
    explicit CSettingCmp(Platform& platform, QWidget* parent = nullptr);

    // OnInitDialog, then the modal run.
    int DoModal();
    void OnInitDialog();
    // true: the control states into `options`; false: `options` into the controls.
    void DoDataExchange(bool saveAndValidate);
    void OnOK();
    void OnCheckForUpdates();

    CompareOptions* options = nullptr;  // not owned

    // Escape sends the cancel command, which here is "Check For Updates".
    void reject() override;
    void accept() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    Platform& m_platform;
    QButtonGroup* m_range = nullptr;
    QButtonGroup* m_method = nullptr;
    QCheckBox* m_autoCheck = nullptr;
};

}  // namespace ferlo
