/*
 * Shows an options record in radio buttons and a check box, and writes the controls back when the
 * dialog ends through OK. The caller has to set `options` before the modal call, because the first
 * exchange dereferences it. Closing the window saves just as OK does, while reject starts an
 * update check and leaves the dialog open with its edits intact.
 */
#include "ui/setting_cmp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QIcon>
#include <QPushButton>
#include <QRadioButton>
#include <array>

#include "settings/compare_options.h"
#include "ui/app_icon.h"
#include "ui/dialog_template.h"
#include "ui/platform.h"
#include "ui/update_prompt.h"

namespace ferlo {

namespace {

// The third method, Aligned mode, adds a row to the method group; what lies below it moves
// down by that row.
constexpr std::array<ControlSpec, 10> kSettingTemplate{{
    {1, ControlKind::DefaultButton, "OK", 82, 118, 39, 14},
    {1000, ControlKind::RadioButton, "All Sections", 17, 19, 51, 10},
    {1001, ControlKind::RadioButton, "Single Section", 17, 31, 61, 10},
    {0, ControlKind::GroupBox, "Compare Range", 7, 7, 114, 38},
    {1009, ControlKind::RadioButton, "Hard mode", 17, 62, 51, 10},
    {1008, ControlKind::RadioButton, "Normal mode", 17, 74, 57, 10},
    {1010, ControlKind::RadioButton, "Aligned mode", 17, 86, 60, 10},
    {0, ControlKind::GroupBox, "Compare Method", 7, 51, 114, 50},
    {2, ControlKind::PushButton, "Check For Updates", 7, 118, 74, 14},
    {1012, ControlKind::CheckBox, "Check for updates automatically", 7, 106, 117, 10},
}};

// The method group's positions.
constexpr int kHardPosition = 0;
// Positions follow the order of names the constructor passes to RadioGroup, so radio1008 is 1
// although its id is lower than that of radio1009.
constexpr int kNormalPosition = 1;
constexpr int kAlignedPosition = 2;

// A radio group in template order: the value is the button's position, not its id.
QButtonGroup* RadioGroup(QDialog& dialog, std::initializer_list<const char*> names) {
    auto* group = new QButtonGroup(&dialog);
    int position = 0;
    for (const char* name : names) {
        auto* button = dialog.findChild<QRadioButton*>(QLatin1String(name));
        button->raise();  // above the group box that the template creates after it
        // The explicit id matters: left to itself, QButtonGroup assigns negative ids from -2 down,
        // which would match none of the positions used in DoDataExchange.
        group->addButton(button, position++);
    }
    return group;
}

// A stored value without a button, such as 2 for the range group, changes nothing.
void SetCheckedPosition(QButtonGroup& group, std::int32_t position) {
    if (QAbstractButton* button = group.button(position)) button->setChecked(true);
}

}  // namespace

CSettingCmp::CSettingCmp(Platform& platform, QWidget* parent)
    : QDialog(parent), m_platform(platform) {
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    BuildDialog(*this, 128, 139, kSettingTemplate);
    m_range = RadioGroup(*this, {"radio1000", "radio1001"});
    m_method = RadioGroup(*this, {"radio1009", "radio1008", "radio1010"});
    m_autoCheck = findChild<QCheckBox*>(QStringLiteral("check1012"));
    connect(findChild<QPushButton*>(QStringLiteral("button1")), &QPushButton::clicked, this,
            &CSettingCmp::OnOK);
    connect(findChild<QPushButton*>(QStringLiteral("button2")), &QPushButton::clicked, this,
            &CSettingCmp::OnCheckForUpdates);
}

int CSettingCmp::DoModal() {
    OnInitDialog();
    return m_platform.RunModal(*this);
}

void CSettingCmp::OnInitDialog() {
    DoDataExchange(false);
    setWindowIcon(AppIcon());
}

void CSettingCmp::DoDataExchange(bool saveAndValidate) {
    if (saveAndValidate) {
        options->singleSection = m_range->checkedId() == 1 ? 1 : 0;
        // With no button checked the id is -1, which stores 0 in both alignedMode and scanMode.
        const int method = m_method->checkedId();
        options->alignedMode = method == kAlignedPosition ? 1 : 0;
        // Aligned mode leaves the Normal / Hard choice as it was.
        if (method != kAlignedPosition) options->scanMode = method == kNormalPosition ? 1 : 0;
        options->autoCheckUpdate = m_autoCheck->isChecked() ? 1 : 0;
    } else {
        SetCheckedPosition(*m_range, options->singleSection);
        // alignedMode is tested first because scanMode keeps its older value beside it: 1 and 1
        // select position 2, not Normal.
        SetCheckedPosition(*m_method, options->alignedMode != 0 ? kAlignedPosition
                                      : options->scanMode != 0  ? kNormalPosition
                                                                : kHardPosition);
        m_autoCheck->setChecked(options->autoCheckUpdate != 0);
    }
}

void CSettingCmp::OnOK() {
    DoDataExchange(true);
    // Calls done directly, since accept() is overridden to call OnOK and would recurse without
    // end.
    QDialog::done(QDialog::Accepted);
}

void CSettingCmp::OnCheckForUpdates() {
    StartUpdateCheckThread(m_platform, options->updatePageUrl);
}

void CSettingCmp::reject() {
    OnCheckForUpdates();
}

void CSettingCmp::accept() {
    OnOK();
}

// The base handler would call reject() and so start an update check. The event is ignored because
// OnOK ends the dialog itself through done().
void CSettingCmp::closeEvent(QCloseEvent* event) {
    event->ignore();
    OnOK();
}

}  // namespace ferlo
