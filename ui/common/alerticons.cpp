/*
 * Draws the alert icons in code and caches them in the image store under their names.
 * AlertIconPicture asks the store first. On a miss, styleFor reads the name's variant suffix and
 * its kind into an IconStyle, and a drawer that captures that style is registered, so the store
 * paints the icon through draw when it needs it. draw fills the shape's outline path, adds a faint
 * rim to dark variants, then centres the glyph. A name that styleFor rejects is never registered,
 * so every request for it parses the name again and gets a null pixmap.
 */
#include "ui/common/alerticons.h"

#include "ui/common/imagestore.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace {

constexpr int kSize = 64;

enum class Shape { Circle, Triangle, Octagon };

struct IconStyle {
    Shape shape;
    QColor fill;
    QColor glyphColor;
    QString glyph;
};

// The dark variants sit on dark window backgrounds: lighter fills with a light rim.
bool styleFor(const QString& name, IconStyle* style, bool* dark) {
    *dark = name.endsWith(u"64dk");
    // A name with neither suffix is rejected before any kind is cut from it.
    if (!*dark && !name.endsWith(u"64lt")) {
        return false;
    }
    // Drops the four-character suffix: "warn64dk" gives the kind "warn".
    const QString kind = name.left(name.size() - 4);
    if (kind == u"info") {
        *style = {Shape::Circle, *dark ? QColor(0x4a, 0x9a, 0xf5) : QColor(0x1e, 0x6f, 0xd9),
                  Qt::white, QStringLiteral("i")};
    } else if (kind == u"question") {
        *style = {Shape::Circle, *dark ? QColor(0x8c, 0x7a, 0xe6) : QColor(0x5b, 0x4b, 0xc4),
                  Qt::white, QStringLiteral("?")};
    } else if (kind == u"warn") {
        *style = {Shape::Triangle, *dark ? QColor(0xff, 0xc4, 0x3d) : QColor(0xf0, 0xa2, 0x0f),
                  QColor(0x30, 0x24, 0x00), QStringLiteral("!")};
    } else if (kind == u"stop" && *dark) {
        *style = {Shape::Octagon, QColor(0xf0, 0x4a, 0x4a), Qt::white, QStringLiteral("!")};
    } else {
        // Unknown kinds end here, and so does "stop64lt", because the stop branch needs the dark
        // flag.
        return false;
    }
    return true;
}

QPainterPath outline(Shape shape) {
    QPainterPath path;
    // A 4-point inset on every side: the box spans 4 to 60, is 56 wide and has its centre at 32,
    // 32.
    const QRectF box(4, 4, kSize - 8, kSize - 8);
    switch (shape) {
        case Shape::Circle:
            path.addEllipse(box);
            break;
        case Shape::Triangle:
            // The apex is at the top centre (y 5) and the base runs along y 57, wider than the
            // box. The first point is repeated to close the outline.
            path.addPolygon(QPolygonF({QPointF(kSize / 2.0, 5), QPointF(kSize - 3, kSize - 7),
                                       QPointF(3, kSize - 7), QPointF(kSize / 2.0, 5)}));
            break;
        case Shape::Octagon: {
            QPolygonF octagon;
            // There are nine points because corner 8 lands a full turn after corner 0 and closes
            // the polygon. The π/8 offset puts flat edges at the top, bottom and sides. The radius
            // of 29 reaches one point past the box.
            for (int corner = 0; corner <= 8; ++corner) {
                const double angle = M_PI / 8 + corner * M_PI / 4;
                octagon << box.center() + QPointF(std::cos(angle), std::sin(angle)) * 29;
            }
            path.addPolygon(octagon);
            break;
        }
    }
    return path;
}

void draw(QPainter& painter, const IconStyle& style, bool dark) {
    const QPainterPath shape = outline(style.shape);
    painter.fillPath(shape, style.fill);
    // The rim is white at an alpha of 90 out of 255, about 35 percent.
    if (dark) {
        painter.strokePath(shape, QPen(QColor(255, 255, 255, 90), 1.5));
    }
    QFont font = QGuiApplication::font();
    font.setBold(true);
    font.setPixelSize(style.shape == Shape::Triangle ? 32 : 38);
    painter.setFont(font);
    painter.setPen(style.glyphColor);
    // In the triangle the glyph box spans y 16 to 58. This centres the smaller "!" in the
    // triangle's wider lower part rather than near its narrow apex.
    const QRectF glyphBox = style.shape == Shape::Triangle ? QRectF(0, 16, kSize, kSize - 22)
                                                           : QRectF(0, 0, kSize, kSize);
    painter.drawText(glyphBox, Qt::AlignCenter, style.glyph);
}

}  // namespace

QString AlertIconName(Corvel::AlertType type) {
    switch (type) {
        case Corvel::AlertType::Question:
            return QStringLiteral("question64dk");
        case Corvel::AlertType::Warning:
            return QStringLiteral("warn64dk");
        case Corvel::AlertType::Stop:
            return QStringLiteral("stop64dk");
        case Corvel::AlertType::Info:
            // Info breaks out of the switch, as does any value outside the four cases, so all of
            // them reach the info name below.
            break;
    }
    return QStringLiteral("info64dk");
}

QPixmap AlertIconPicture(const QString& name) {
    // Only the first request for a name registers a drawer; later requests are served by the
    // store.
    if (!ImageStore::Contains(name)) {
        IconStyle style;
        bool dark = false;
        if (!styleFor(name, &style, &dark)) {
            return {};
        }
        ImageStore::Register(
            name, QSize(kSize, kSize),
            [style, dark](QPainter& painter, const QSize&) { draw(painter, style, dark); });
    }
    return ImageStore::Picture(name);
}
