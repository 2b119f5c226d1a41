#pragma once

#include <QColor>
#include <QSize>

class QPainter;

// The program's emblem: two arrows chasing each other round a folder, on a rounded square.
// The image store knows it at the sizes the windows use: "corvel96" (the about window),
// "appicon256" (the update window's default backdrop) and "appicongold128" (the update
// window's icon, in gold).
namespace AppIcons {

void DrawEmblem(QPainter& painter, const QSize& size, const QColor& color);

// Makes the emblem's pictures known to the image store; later calls do nothing.
void RegisterPictures();

}  // namespace AppIcons
