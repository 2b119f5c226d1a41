#pragma once

#include <QPixmap>
#include <QString>

// The magnifier beside the lists' search fields, 20 by 20 points: "search20lt", darker, and
// "search20dk", a mid grey that reads on light and dark backgrounds alike. The picture of
// that name through the image store; any other name gives a null pixmap.
QPixmap SearchIconPicture(const QString& name);
