#pragma once
// A section list of the section dialog: a report-style table, one row per section, whose
// double-click copies the row's text to the clipboard.

#include <QStringList>
#include <QTableWidget>
#include <string>
#include <vector>

namespace ferlo {

class Platform;

class CMyListCtrl : public QTableWidget {
    Q_OBJECT

  public:
    CMyListCtrl(Platform& platform, QWidget* parent = nullptr);

    // One left-aligned column per heading.
    void AddColumns(const std::vector<std::string>& headings);
    // A new last row holding `cells`, one per column.
    void AddRow(const QStringList& cells);
    // Every column as wide as its heading and its widest cell.
    void AutoSizeColumns();
    // The first selected row, or -1.
    int FirstSelectedRow() const;
    // Puts the first selected row's text (core::RowClipboardText) on the clipboard.
    void CopyRowToClipboard();

  private:
    Platform& m_platform;
};

}  // namespace ferlo
