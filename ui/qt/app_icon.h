#pragma once
// The application icon, drawn in code: two listings side by side with one line marked in each.

#include <QIcon>
#include <QImage>

namespace ferlo {

QImage PaintAppIcon(int size);
// The icon at the usual window-icon sizes.
QIcon AppIcon();

}  // namespace ferlo
