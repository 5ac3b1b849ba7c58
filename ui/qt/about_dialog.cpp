#include "ui/qt/about_dialog.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/core/texts.h"
#include "ui/qt/app_icon.h"
#include "ui/qt/platform.h"

namespace ferlo {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(ToQString(core::text::kAboutTitle));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(48, 48));
    auto* name = new QLabel(ToQString(core::text::kAboutName), this);
    name->setObjectName(QStringLiteral("staticVersion"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto* purpose = new QLabel(ToQString(core::text::kAboutPurpose), this);
    purpose->setObjectName(QStringLiteral("staticPurpose"));
    purpose->setWordWrap(true);
    purpose->setFixedWidth(purpose->fontMetrics().averageCharWidth() * 48);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("button1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(purpose);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ok, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace ferlo
