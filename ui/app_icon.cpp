/*
 * Paints the application icon from a table of rectangles and an arrow, all given on a 64 x 64
 * grid. PaintAppIcon scales that grid to the size asked for, and AppIcon calls it once for each
 * size and collects the images in one icon.
 */
#include "ui/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <array>

namespace ferlo {

namespace {

struct Bar {
    int x, y, width, height;
    QRgb colour;
};

// The colours are ARGB with the alpha byte first; ff makes each of them opaque.
constexpr QRgb kPaper = 0xfff4f6f8;
constexpr QRgb kText = 0xff8a98a8;
constexpr QRgb kLeftMark = 0xffe0623a;
constexpr QRgb kRightMark = 0xff3aa0e0;

// On a 64 x 64 grid.
constexpr std::array<Bar, 12> kBars{{
    {8, 10, 22, 44, kPaper},
    {34, 10, 22, 44, kPaper},
    {11, 15, 16, 3, kText},
    {11, 21, 12, 3, kText},
    {11, 39, 14, 3, kText},
    {11, 45, 10, 3, kText},
    {37, 15, 16, 3, kText},
    {37, 21, 12, 3, kText},
    {37, 39, 14, 3, kText},
    {37, 45, 10, 3, kText},
    {9, 28, 20, 7, kLeftMark},
    {35, 28, 20, 7, kRightMark},
}};

}  // namespace

QImage PaintAppIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Everything after this is in grid units. At size 16 the factor is 0.25 and a text bar 3 units
    // high covers 0.75 pixel, which is why antialiasing is on.
    painter.scale(size / 64.0, size / 64.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x24, 0x41, 0x5e));
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 8, 8);
    // Table order is painting order: the two sheets come first, or they would cover their lines.
    for (const Bar& bar : kBars)
        painter.fillRect(bar.x, bar.y, bar.width, bar.height, QColor::fromRgba(bar.colour));
    // The arrow from one marked line to the other.
    const QColor arrow(0xff, 0xd2, 0x4a);
    // The shaft ends at x 34 and the head starts at 33, so no gap shows between them.
    painter.fillRect(QRectF(27, 30, 7, 3), arrow);
    QPainterPath head;
    head.moveTo(33, 27.5);
    head.lineTo(38, 31.5);
    head.lineTo(33, 35.5);
    head.closeSubpath();
    painter.fillPath(head, arrow);
    return image;
}

QIcon AppIcon() {
    QIcon icon;
    // Each size is painted anew instead of scaled, so edges stay sharp.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(PaintAppIcon(size)));
    return icon;
}

}  // namespace ferlo
