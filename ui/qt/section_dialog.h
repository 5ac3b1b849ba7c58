#pragma once
// The section dialog: the section tables of File 1 and File 2 side by side, one section to be
// picked from each, over the chooser that holds the rows and the choice
// (ui/core/section_chooser.h).

#include <QDialog>

#include "ui/core/section_chooser.h"

namespace ferlo {

class CMyListCtrl;
class Platform;

class CSelectSection : public QDialog {
    Q_OBJECT

  public:
    // `chooser` holds the two paths; it must outlive the dialog.
    CSelectSection(Platform& platform, core::SectionChooser& chooser, QWidget* parent = nullptr);

    // OnInitDialog, then the modal run; kModalOk only with a row chosen in both lists.
    int DoModal();
    // Builds the columns and fills the rows; false when the dialog ended at once.
    bool OnInitDialog();
    void OnBnClickedOk();

    CMyListCtrl* list1 = nullptr;
    CMyListCtrl* list2 = nullptr;

  private:
    Platform& m_platform;
    core::SectionChooser& m_chooser;
};

}  // namespace ferlo
