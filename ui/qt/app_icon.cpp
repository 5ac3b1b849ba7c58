#include "ui/qt/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <cstdint>

#include "ui/core/icon_shape.h"

namespace ferlo {

namespace {

QColor Colour(std::uint32_t argb) {
    return QColor::fromRgba(argb);
}

}  // namespace

QImage PaintAppIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = size / static_cast<double>(icon::kGrid);
    painter.scale(scale, scale);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Colour(icon::kTile.argb));
    painter.drawRoundedRect(
        QRectF(icon::kTile.x, icon::kTile.y, icon::kTile.width, icon::kTile.height),
        icon::kTileRadius, icon::kTileRadius);
    for (const icon::Rect& bar : icon::kBars)
        painter.fillRect(QRectF(bar.x, bar.y, bar.width, bar.height), Colour(bar.argb));
    QPainterPath head;
    head.moveTo(icon::kArrowHead[0].x, icon::kArrowHead[0].y);
    head.lineTo(icon::kArrowHead[1].x, icon::kArrowHead[1].y);
    head.lineTo(icon::kArrowHead[2].x, icon::kArrowHead[2].y);
    head.closeSubpath();
    painter.fillPath(head, Colour(icon::kArrow));
    return image;
}

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(PaintAppIcon(size)));
    return icon;
}

}  // namespace ferlo
