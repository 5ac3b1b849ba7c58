/*
 * Builds the whole About box in the constructor: icon on the left, title and purpose beside it, OK
 * button below. The widgets are children of the dialog and are deleted with it, so no pointers are
 * kept.
 */
#include "ui/about_dlg.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ferlo_version.h"
#include "ui/app_icon.h"

namespace ferlo {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Ferlo+"));
    // This replaces all flags at once, so the title bar and the close button have to be named
    // again.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(48, 48));
    auto* name = new QLabel(QStringLiteral(FERLO_TITLE), this);
    name->setObjectName(QStringLiteral("staticVersion"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto* purpose = new QLabel(
        QStringLiteral("Compares two Windows PE files section by section and shows, side by "
                       "side, the x86 / x86-64 instructions that differ."),
        this);
    purpose->setObjectName(QStringLiteral("staticPurpose"));
    purpose->setWordWrap(true);
    // A wrapping label has no natural width of its own. About 48 average characters of its own
    // font keep the line length in step with the font size.
    purpose->setFixedWidth(purpose->fontMetrics().averageCharWidth() * 48);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("button1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Created without a parent; addLayout below hands it over to the outer layout.
    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(purpose);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // Holds the dialog at its layout's size hint, so the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace ferlo
