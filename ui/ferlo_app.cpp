/*
 * Blocks until the window has closed; DoModal's result is not used.
 */
#include "ui/ferlo_app.h"

#include "ui/ferlo_dlg.h"

namespace ferlo {

bool CFerloApp::InitInstance() {
    CFerloDlg dialog(m_platform);
    dialog.DoModal();
    return false;
}

}  // namespace ferlo
