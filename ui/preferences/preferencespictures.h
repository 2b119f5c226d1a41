#pragma once

#include <QPixmap>
#include <QString>

// The preferences window's pictures, through the image store: the toolbar's 32-point
// "cog32", "devicefolder32", "chartnetwork32" and "tools32" (each "lt" and "dk") and the
// advanced page's "exclamationtriangle32dk", and the server lists' 12-point delete cross
// "timesdk" (dark, for the light appearance) and "timeslt". A null pixmap for any other name.
QPixmap PreferencesPicture(const QString& name);
