#pragma once

#include <QPixmap>
#include <QString>

// The status dots of the folder and device lists, 20 by 20 points: "circle20green",
// "circle20yellow", "circle20orange", "circle20red", "circle20blue" and "circle20gray",
// the same in either appearance. The picture of that name through the image store; any
// other name gives a null pixmap.
QPixmap StatusDotPicture(const QString& name);
