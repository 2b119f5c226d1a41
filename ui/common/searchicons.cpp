/*
 * Draws the search magnifier the first time a known name is asked for, registers that drawing with
 * the image store under the name, and afterwards serves the store's picture.
 */
#include "ui/common/searchicons.h"

#include <QPainter>

#include "ui/common/imagestore.h"

namespace {

constexpr int kSize = 20;

void drawMagnifier(QPainter& painter, const QColor& color) {
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(8.5, 8.5), 5.5, 5.5);
    // The handle is drawn thicker than the ring.
    pen.setWidthF(2.6);
    painter.setPen(pen);
    painter.drawLine(QPointF(12.6, 12.6), QPointF(17, 17));
}

}  // namespace

QPixmap SearchIconPicture(const QString& name) {
    // Registration happens once per name; later calls go straight to the store.
    if (!ImageStore::Contains(name)) {
        QColor color;
        if (name == u"search20dk") {
            color = QColor(0x8e, 0x93, 0x9b);
        } else if (name == u"search20lt") {
            color = QColor(0x5f, 0x63, 0x68);
        } else {
            return {};
        }
        ImageStore::Register(name, QSize(kSize, kSize), [color](QPainter& painter, const QSize&) {
            drawMagnifier(painter, color);
        });
    }
    return ImageStore::Picture(name);
}
