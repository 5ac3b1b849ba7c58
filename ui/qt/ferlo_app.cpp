#include "ui/qt/ferlo_app.h"

#include <QApplication>
#include <QProxyStyle>

#include "ui/core/dialog_templates.h"
#include "ui/qt/main_window.h"

namespace ferlo {

namespace {

// Tool tips come up after 150 ms.
class TipTimingStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay) return core::kToolTipDelayMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

bool CFerloApp::InitInstance() {
    QApplication::setStyle(new TipTimingStyle);
    CFerloDlg dialog(m_platform);
    dialog.SetStartPaths(m_startPaths);
    dialog.DoModal();
    return false;
}

}  // namespace ferlo
