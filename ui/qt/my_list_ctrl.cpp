#include "ui/qt/my_list_ctrl.h"

#include <QHeaderView>

#include "ui/core/section_chooser.h"
#include "ui/qt/platform.h"

namespace ferlo {

CMyListCtrl::CMyListCtrl(Platform& platform, QWidget* parent)
    : QTableWidget(parent), m_platform(platform) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    connect(this, &QTableWidget::cellDoubleClicked, this, &CMyListCtrl::CopyRowToClipboard);
}

void CMyListCtrl::AddColumns(const std::vector<std::string>& headings) {
    QStringList labels;
    for (const std::string& heading : headings) labels << ToQString(heading);
    setColumnCount(static_cast<int>(labels.size()));
    setHorizontalHeaderLabels(labels);
}

void CMyListCtrl::AddRow(const QStringList& cells) {
    const int row = rowCount();
    insertRow(row);
    for (int column = 0; column < columnCount() && column < cells.size(); ++column) {
        setItem(row, column, new QTableWidgetItem(cells[column]));
    }
}

void CMyListCtrl::AutoSizeColumns() {
    resizeColumnsToContents();
}

int CMyListCtrl::FirstSelectedRow() const {
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    int first = -1;
    for (const QTableWidgetSelectionRange& range : ranges) {
        if (first < 0 || range.topRow() < first) first = range.topRow();
    }
    return first;
}

void CMyListCtrl::CopyRowToClipboard() {
    const int row = FirstSelectedRow();
    if (row < 0) return;
    std::vector<std::string> cells;
    for (int column = 0; column < columnCount(); ++column) {
        const QTableWidgetItem* cell = item(row, column);
        cells.push_back(cell != nullptr ? ToUtf8(cell->text()) : std::string());
    }
    const std::string text = core::RowClipboardText(cells);
    if (!text.empty()) m_platform.SetClipboardText(text);
}

}  // namespace ferlo
