#pragma once
// The About box: the program's name, version and what it does.

#include <QDialog>

namespace ferlo {

class CAboutDlg : public QDialog {
    Q_OBJECT

  public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace ferlo
