#pragma once

#include <QPixmap>
#include <QString>

// The 20-point pictures of the system status box's rows (the folder status window shows the
// drive too), through the image store, each in a light ("…lt") and a dark ("…dk") drawing:
// "microchip", "directions" (a signpost), "hdd", "memory" (a memory module), "chartnetwork" (three
// linked nodes), "info", "inbound" and "outbound" (slanted arrows, light only), "download"
// and "upload" (arrows at a base line, dark only). The dark drawings use a mid grey that
// reads on light and dark backgrounds alike, as the box shows them in either appearance.
// A null pixmap for any other name.
QPixmap StatusBoxPicture(const QString& name);
