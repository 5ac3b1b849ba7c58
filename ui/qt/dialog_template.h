#pragma once
// Dialog templates (ui/core/dialog_templates.h) built as Qt widgets, dialog units converted
// to pixels through the dialog font's metrics the way dialog templates are: x * baseX / 4,
// y * baseY / 8.

#include <QRect>
#include <QString>
#include <functional>
#include <span>

#include "ui/core/dialog_templates.h"

class QFont;
class QWidget;

namespace ferlo {

struct DialogUnits {
    int baseX = 0;  // average character width in pixels
    int baseY = 0;  // character height in pixels

    static DialogUnits For(const QFont& font);
    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int width, int height) const;
};

using core::ControlKind;
using core::ControlSpec;

// "edit1016", "button1056", …: the object name under which a control can be found.
QString ControlName(const ControlSpec& row);

// Creates the widget for a kind the standard set lacks (panes, lists), or nullptr.
using ControlFactory = std::function<QWidget*(const ControlSpec&, QWidget* parent)>;

// Creates every control in table order (which is also the tab order): the standard kinds
// itself, the others through `special`; names and places each one, and gives the dialog its
// fixed client size.
void BuildDialog(QWidget& dialog, int width, int height, std::span<const ControlSpec> controls,
                 const ControlFactory& special = {});

}  // namespace ferlo
