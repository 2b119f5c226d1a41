#pragma once

#include <QPixmap>
#include <QString>

#include "core/alerts.h"

// The icons of the alert, question and exception report windows, drawn by the program.
// Each comes as a light variant ("info64lt") and a dark one ("info64dk"); the windows show
// the dark one in every appearance. There is no light stop icon.

// The dark icon for a kind of message; a value outside the four kinds gives the info icon.
QString AlertIconName(Corvel::AlertType type);

// The picture of that name, 64 by 64 points, through the image store; an unknown name
// gives a null pixmap.
QPixmap AlertIconPicture(const QString& name);
