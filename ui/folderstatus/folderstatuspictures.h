#pragma once

#include <QPixmap>
#include <QString>

// The pictures of the folder status window, 20 by 20 points: "folder20lt" (one folder),
// "folders20lt" (the menu's folders), "hdd20lt" (the status box's drive), "devices20lt" and
// "devices20dk" (the menu's devices) and the status dots "circle20green", "circle20red",
// "circle20orange" and "circle20gray". A null pixmap for any other name.
QPixmap FolderStatusPicture(const QString& name);

// The dot of a device status text: green online, red offline, orange paused, gray for
// "unknown" and any other text.
QString DotPictureName(const QString& state);
