#pragma once

#include <QColor>
#include <QPen>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <functional>

class QPainter;

// The program's pictures are drawn by code and found by name. Code that picks a picture
// returns its name, so tests compare names rather than pixels; the widget that shows it
// asks the store, which draws each picture once per pixel ratio and keeps it.
//
// Pictures that come in a light and a dark variant end in "lt" and "dk" (Variant builds the
// name); the caller picks by App::InDarkMode.
//
// A module registers its drawings before it first asks for them, typically from a
// function-local static in the function that names them (registration at static
// initialisation would be dropped with unreferenced objects of a static library).
namespace ImageStore {

// Paints the picture in points: the painter is already scaled to the pixel ratio, and
// antialiasing is on.
using Drawing = std::function<void(QPainter& painter, const QSize& size)>;

// Makes a drawing known under a name, with its size in points. Registering a name again
// replaces the drawing and forgets what was drawn under it.
void Register(const QString& name, QSize size, Drawing drawing);
bool Contains(const QString& name);

// The picture at the application's pixel ratio; a null pixmap for an unknown name.
QPixmap Picture(const QString& name);
// The same drawing made at another size in points, for artwork shown in more than one place
// (drawings scale by the size they are given).
QPixmap Picture(const QString& name, QSize size);

// base + "dk" in the dark appearance, base + "lt" otherwise.
QString Variant(const QString& base, bool dark);

// The ink of the toolbars' line pictures: near white for "lt", a mid grey for "dk" (toolbars
// show their dark pictures in either appearance, so it must read on both), and the round
// pen they are drawn with.
QColor ToolbarInk(bool dark);
QPen ToolbarPen(const QColor& ink);

// The light ink of the 20-point menu pictures, which the status pictures beside them share,
// and the thinner round pen those are drawn with.
QColor MenuInk();
QPen MenuPen(const QColor& ink);

}  // namespace ImageStore
