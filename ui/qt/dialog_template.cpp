#include "ui/qt/dialog_template.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <array>

namespace ferlo {

namespace {

constexpr int kMarginUnits = 7;  // the dialogs' right margin

struct KindName {
    ControlKind kind;
    const char* prefix;
};

constexpr std::array<KindName, 10> kKindNames{{
    {ControlKind::GroupBox, "group"},
    {ControlKind::Label, "static"},
    {ControlKind::PushButton, "button"},
    {ControlKind::DefaultButton, "button"},
    {ControlKind::ReadOnlyEdit, "edit"},
    {ControlKind::ResultPane, "edit"},
    {ControlKind::ProgressBar, "progress"},
    {ControlKind::ListView, "list"},
    {ControlKind::RadioButton, "radio"},
    {ControlKind::CheckBox, "check"},
}};

int MulDiv(int value, int numerator, int denominator) {
    return static_cast<int>((static_cast<long long>(value) * numerator + denominator / 2) /
                            denominator);
}

QWidget* NewStandardControl(const ControlSpec& row, QWidget* parent) {
    const QString text = QString::fromUtf8(row.text);
    switch (row.kind) {
        case ControlKind::GroupBox:
            return new QGroupBox(text, parent);
        case ControlKind::Label:
            return new QLabel(text, parent);
        case ControlKind::PushButton:
            return new QPushButton(text, parent);
        case ControlKind::DefaultButton: {
            auto* button = new QPushButton(text, parent);
            button->setDefault(true);
            return button;
        }
        case ControlKind::ReadOnlyEdit: {
            auto* edit = new QLineEdit(text, parent);
            edit->setReadOnly(true);
            return edit;
        }
        case ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(parent);
            bar->setTextVisible(false);
            bar->setFocusPolicy(Qt::NoFocus);
            bar->hide();
            return bar;
        }
        case ControlKind::RadioButton:
            return new QRadioButton(text, parent);
        case ControlKind::CheckBox:
            return new QCheckBox(text, parent);
        case ControlKind::ResultPane:
        case ControlKind::ListView:
            break;
    }
    return nullptr;
}

bool GrowsToItsText(ControlKind kind) {
    return kind == ControlKind::Label || kind == ControlKind::CheckBox ||
           kind == ControlKind::RadioButton;
}

}  // namespace

DialogUnits DialogUnits::For(const QFont& font) {
    const QFontMetrics metrics(font);
    const int alphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(alphabet / 26 + 1) / 2, metrics.height()};
}

int DialogUnits::X(int units) const {
    return MulDiv(units, baseX, 4);
}
int DialogUnits::Y(int units) const {
    return MulDiv(units, baseY, 8);
}

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    return {X(x), Y(y), X(width), Y(height)};
}

QString ControlName(const ControlSpec& row) {
    for (const KindName& entry : kKindNames) {
        if (entry.kind == row.kind) {
            return row.id == 0 ? QString() : QLatin1String(entry.prefix) + QString::number(row.id);
        }
    }
    return {};
}

void BuildDialog(QWidget& dialog, int width, int height, std::span<const ControlSpec> controls,
                 const ControlFactory& special) {
    const DialogUnits units = DialogUnits::For(dialog.font());
    int clientWidth = units.X(width);
    for (const ControlSpec& row : controls) {
        QWidget* control = NewStandardControl(row, &dialog);
        if (control == nullptr && special) control = special(row, &dialog);
        if (control == nullptr) continue;
        control->setObjectName(ControlName(row));
        QRect place = units.Rect(row.x, row.y, row.width, row.height);
        if (GrowsToItsText(row.kind)) {
            // Fonts wider than the one the layout was drawn for must not cut the text.
            place.setWidth(std::max(place.width(), control->sizeHint().width()));
            clientWidth = std::max(clientWidth, place.right() + 1 + units.X(kMarginUnits));
        }
        control->setGeometry(place);
    }
    dialog.setFixedSize(clientWidth, units.Y(height));
}

}  // namespace ferlo
