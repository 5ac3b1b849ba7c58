#pragma once
// The section dialog: the section tables of File 1 and File 2 side by side, one section to be
// picked from each; the two row numbers become the comparison's section indices.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "engine/pe_image.h"

namespace ferlo {

class CMyListCtrl;
class Platform;

// The six cells of a section's row, built from the header fields themselves.
QStringList SectionRowCells(const SectionHeader& header);
// The name bytes up to the first zero, in the local 8-bit encoding; empty when they do not
// convert.
QString SectionNameText(const std::uint8_t (&name)[8]);

class CSelectSection : public QDialog {
    Q_OBJECT

  public:
    explicit CSelectSection(Platform& platform, QWidget* parent = nullptr);

    // OnInitDialog, then the modal run; kModalOk only with a row chosen in both lists.
    int DoModal();
    // Builds the columns and fills the rows; false when the dialog ended at once.
    bool OnInitDialog();
    void OnBnClickedOk();

    std::int32_t section1 = -1;
    std::int32_t section2 = -1;
    QString path1;
    QString path2;
    CMyListCtrl* list1 = nullptr;
    CMyListCtrl* list2 = nullptr;

  private:
    void FillLists();

    Platform& m_platform;
};

}  // namespace ferlo
