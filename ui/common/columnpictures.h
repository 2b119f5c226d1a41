#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>
#include <functional>

class ListView;

// Draws a picture in each cell of column 1 whose row is below the row count: the picture
// named by pictureName(row) (nothing for an empty name), placed where a picture of
// placeSize would be centred and drawn at scale times placeSize. The cell's text is drawn
// as well.
void PaintColumnPictures(ListView* list, std::function<QString(int row)> pictureName,
                         std::function<QPixmap(const QString& name)> picture, QSize placeSize,
                         qreal scale = 1.0);
