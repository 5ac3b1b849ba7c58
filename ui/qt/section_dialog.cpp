#include "ui/qt/section_dialog.h"

#include <QIcon>
#include <QPushButton>
#include <array>

#include "ui/core/dialog_templates.h"
#include "ui/core/texts.h"
#include "ui/qt/app_icon.h"
#include "ui/qt/dialog_template.h"
#include "ui/qt/my_list_ctrl.h"
#include "ui/qt/platform.h"

namespace ferlo {

namespace {

void FillList(CMyListCtrl& list, const std::vector<core::SectionRow>& rows) {
    for (const core::SectionRow& row : rows) {
        QStringList cells;
        for (const std::string& cell : row) cells << ToQString(cell);
        list.AddRow(cells);
    }
    list.AutoSizeColumns();
}

}  // namespace

CSelectSection::CSelectSection(Platform& platform, core::SectionChooser& chooser, QWidget* parent)
    : QDialog(parent), m_platform(platform), m_chooser(chooser) {
    setWindowTitle(ToQString(core::text::kSectionsTitle));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    BuildDialog(*this, core::kSectionsWidth, core::kSectionsHeight, core::kSectionsTemplate,
                [&platform](const ControlSpec&, QWidget* owner) {
                    return new CMyListCtrl(platform, owner);
                });
    list1 = findChild<CMyListCtrl*>(QStringLiteral("list1005"));
    list2 = findChild<CMyListCtrl*>(QStringLiteral("list1006"));
    connect(list1, &QTableWidget::itemSelectionChanged, this,
            [this] { m_chooser.section1 = list1->FirstSelectedRow(); });
    connect(list2, &QTableWidget::itemSelectionChanged, this,
            [this] { m_chooser.section2 = list2->FirstSelectedRow(); });
    connect(findChild<QPushButton*>(QStringLiteral("button1")), &QPushButton::clicked, this,
            &CSelectSection::OnBnClickedOk);
}

int CSelectSection::DoModal() {
    if (!OnInitDialog()) return kModalCancel;
    return m_platform.RunModal(*this);
}

bool CSelectSection::OnInitDialog() {
    setWindowIcon(AppIcon());
    for (auto [list, header] : {std::pair{list1, core::text::kSectionHeader1},
                                std::pair{list2, core::text::kSectionHeader2}}) {
        list->AddColumns(core::SectionHeadings(header));
        list->AutoSizeColumns();
    }
    if (!m_chooser.Open(m_platform)) return false;
    FillList(*list1, m_chooser.Rows1());
    FillList(*list2, m_chooser.Rows2());
    return true;
}

void CSelectSection::OnBnClickedOk() {
    done(m_chooser.OnOk() ? QDialog::Accepted : QDialog::Rejected);
}

}  // namespace ferlo
