/*
 * Runs the compare options as a modal dialog built from a template. DoModal copies the record
 * behind `options` into the controls and then hands the dialog to the platform, so `options` must
 * be set before it is called. OnOK, accept and closing the window all store the controls and end
 * the run; reject starts an update check instead and does not end it.
 */
#include "ui/qt/options_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QIcon>
#include <QPushButton>
#include <QRadioButton>
#include <array>

#include "settings/compare_options.h"
#include "ui/core/dialog_templates.h"
#include "ui/core/options_states.h"
#include "ui/core/texts.h"
#include "ui/qt/app_icon.h"
#include "ui/qt/dialog_template.h"
#include "ui/qt/platform.h"

namespace ferlo {

namespace {

// A radio group in template order: the value is the button's position, not its id.
QButtonGroup* RadioGroup(QDialog& dialog, std::initializer_list<const char*> names) {
    auto* group = new QButtonGroup(&dialog);
    int position = 0;
    for (const char* name : names) {
        auto* button = dialog.findChild<QRadioButton*>(QLatin1String(name));
        button->raise();  // above the group box that the template creates after it
        group->addButton(button, position++);
    }
    return group;
}

void SetCheckedPosition(QButtonGroup& group, std::int32_t position) {
    // A position without a button finds nullptr and leaves the group's check as it was.
    if (QAbstractButton* button = group.button(position)) button->setChecked(true);
}

}  // namespace

CSettingCmp::CSettingCmp(Platform& platform, QWidget* parent)
    : QDialog(parent), m_platform(platform) {
    setWindowTitle(ToQString(core::text::kOptionsTitle));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    BuildDialog(*this, core::kOptionsWidth, core::kOptionsHeight, core::kOptionsTemplate);
    m_range = RadioGroup(*this, {"radio1000", "radio1001"});
    // The order fixes the stored values: radio1009 is 0, radio1008 is 1 and radio1010 is 2, and
    // these positions are cast to core::MethodButton.
    m_method = RadioGroup(*this, {"radio1009", "radio1008", "radio1010"});
    m_autoCheck = findChild<QCheckBox*>(QStringLiteral("check1012"));
    // The signal comes for the button left as well as for the one chosen, so the handler asks the
    // group for its current id and ignores the arguments.
    connect(m_method, &QButtonGroup::idToggled, this, [this](int, bool) {
        const bool applies =
            core::RangeApplies(static_cast<core::MethodButton>(m_method->checkedId()));
        for (QAbstractButton* button : m_range->buttons()) button->setEnabled(applies);
    });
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
        // checkedId() is -1 with no button checked; the comparison with 1 turns that into range 0.
        core::TakeStates(
            {m_range->checkedId() == 1 ? 1 : 0,
             static_cast<core::MethodButton>(m_method->checkedId()), m_autoCheck->isChecked()},
            *options);
    } else {
        const core::OptionStates states = core::StatesOf(*options);
        SetCheckedPosition(*m_range, states.range);
        SetCheckedPosition(*m_method, static_cast<std::int32_t>(states.method));
        m_autoCheck->setChecked(states.autoCheck);
    }
}

void CSettingCmp::OnOK() {
    DoDataExchange(true);
    // Calls QDialog::done directly, because accept() is overridden and would lead back here.
    QDialog::done(QDialog::Accepted);
}

void CSettingCmp::OnCheckForUpdates() {
    core::CheckForUpdatesNow(m_platform, *options);
}

void CSettingCmp::reject() {
    OnCheckForUpdates();
}

void CSettingCmp::accept() {
    OnOK();
}

void CSettingCmp::closeEvent(QCloseEvent* event) {
    // QDialog's own close handling calls reject(), which here would start an update check.
    event->ignore();
    OnOK();
}

}  // namespace ferlo
