/*
 * Draws the program's emblem with QPainter and registers three square pictures of it in the image
 * store. DrawEmblem draws on a 96-unit grid scaled to the size it is given, so one drawing serves
 * every size. It saves and restores the painter, which leaves the caller's pen, brush and
 * transform as they were. RegisterPictures pairs each name with a drawer that captures its colour
 * and calls DrawEmblem with the size the store passes.
 */
#include "ui/common/appicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "ui/common/imagestore.h"

namespace AppIcons {

void DrawEmblem(QPainter& painter, const QSize& size, const QColor& color) {
    // Drawn on a grid of 96 points, scaled to the size asked for.
    constexpr qreal kGrid = 96;
    painter.save();
    // For 256 the factor is 256 / 96 ≈ 2.67, so the 88-unit square becomes about 235 pixels.
    painter.scale(size.width() / kGrid, size.height() / kGrid);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(4, 4, 88, 88), 20, 20);
    QPainterPath folder;
    folder.moveTo(28, 64);
    folder.lineTo(28, 34);
    folder.lineTo(42, 34);
    folder.lineTo(46, 39);
    folder.lineTo(68, 39);
    folder.lineTo(68, 64);
    folder.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(folder);
    QPen arc(Qt::white, 5, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(arc);
    painter.setBrush(Qt::NoBrush);
    const QRectF ring(14, 14, 68, 68);
    // Qt measures angles in sixteenths of a degree. The two 120° arcs cover 30°–150° and
    // 210°–330°, leaving gaps at the left and right where the two arrowheads sit.
    painter.drawArc(ring, 30 * 16, 120 * 16);
    painter.drawArc(ring, 210 * 16, 120 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygonF({QPointF(14, 40), QPointF(24, 52), QPointF(6, 52)}));
    painter.drawPolygon(QPolygonF({QPointF(82, 56), QPointF(72, 44), QPointF(90, 44)}));
    painter.restore();
}

void RegisterPictures() {
    // A function-local static is initialised once, so the pictures are registered on the first
    // call only.
    static const bool registered = [] {
        const QColor blue(0x2d, 0x7d, 0xd2);
        const QColor gold(0xc9, 0x96, 0x2b);
        const struct {
            const char* name;
            int size;
            QColor color;
        } pictures[] = {
            {"corvel96", 96, blue}, {"appicon256", 256, blue}, {"appicongold128", 128, gold}};
        for (const auto& picture : pictures) {
            // The colour is copied into a local so the drawer captures its own QColor. The array
            // it came from ends when this lambda returns.
            const QColor color = picture.color;
            ImageStore::Register(QString::fromLatin1(picture.name),
                                 QSize(picture.size, picture.size),
                                 [color](QPainter& painter, const QSize& size) {
                                     DrawEmblem(painter, size, color);
                                 });
        }
        return true;
    }();
    Q_UNUSED(registered);
}

}  // namespace AppIcons
