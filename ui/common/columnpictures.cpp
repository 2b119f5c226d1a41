/*
 * Installs a cell painter on the list that draws, in column 1, the picture named for each row,
 * centred by placeSize and drawn at placeSize times scale.
 */
#include "ui/common/columnpictures.h"

#include <QPainter>

#include "ui/common/listview.h"

void PaintColumnPictures(ListView* list, std::function<QString(int row)> pictureName,
                         std::function<QPixmap(const QString& name)> picture, QSize placeSize,
                         qreal scale) {
    list->SetCellTextPaint([list, pictureName = std::move(pictureName),
                            picture = std::move(picture), placeSize,
                            scale](QPainter& g, const QSize& cell, int row, int column) {
        // The row test keeps pictureName from being asked about a row the list no longer has.
        if (column != 1 || row >= list->rowCount()) {
            return false;
        }
        const QString name = pictureName(row);
        if (name.isEmpty()) {
            return false;
        }
        // A 100x20 cell with placeSize 16x16 gives corner (42, 2); with scale 1.5 the target is
        // 24x24 from that corner, so scales above 1 grow down and to the right.
        const QPoint corner((cell.width() - placeSize.width()) / 2,
                            (cell.height() - placeSize.height()) / 2);
        const QPixmap shown = picture(name);
        // The whole source pixmap is stretched into the target rectangle, whatever its own size.
        g.drawPixmap(QRectF(corner, QSizeF(placeSize) * scale), shown,
                     QRectF(QPointF(0, 0), QSizeF(shown.size())));
        return false;
    });
}
