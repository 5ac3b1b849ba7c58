/*
 * Shows read-only rows of text in a table and copies one to the clipboard on a double click.
 * AddColumns has to come before AddRow, which fills only the columns that exist. The double
 * click's own row and column are not used: the copy takes the selected row, and the text goes out
 * through the platform object, which must outlive the table.
 */
#include "ui/my_list_ctrl.h"

#include <QHeaderView>

#include "ui/platform.h"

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

void CMyListCtrl::AddColumns(const QString& headerText) {
    const QStringList headings = headerText.split(QLatin1Char('|'));
    setColumnCount(static_cast<int>(headings.size()));
    setHorizontalHeaderLabels(headings);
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

// Gives -1 when nothing is selected. The smallest top row is searched for, so the order of the
// ranges doesn't matter.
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
    QString text;
    for (int column = 0; column < columnCount(); ++column) {
        const QTableWidgetItem* cell = item(row, column);
        // A missing cell still adds its space, so the cells "a", none and "b" give "a  b ", with a
        // space at the end.
        text += (cell != nullptr ? cell->text() : QString()) + QLatin1Char(' ');
    }
    if (!text.isEmpty()) m_platform.SetClipboardText(text);
}

}  // namespace ferlo
