/*
 * Looks a dot name up in a fixed table of six colours, registers a shaded disc drawing for it with
 * the image store on first request, and then serves the store's picture.
 */
#include "ui/common/statusdots.h"

#include <algorithm>

#include <QPainter>
#include <QRadialGradient>

#include "ui/common/imagestore.h"

namespace {

constexpr int kSize = 20;

struct Dot {
    const char16_t* name;
    QRgb colour;
};

constexpr Dot kDots[] = {
    {u"circle20green", 0x2fb14c}, {u"circle20yellow", 0xe8c21e}, {u"circle20orange", 0xf08a24},
    {u"circle20red", 0xd93b3b},   {u"circle20blue", 0x2f7fe0},   {u"circle20gray", 0x9aa0a8},
};

// A flat disc with a faint rim, so it keeps its edge on the banded rows of both appearances.
void drawDot(QPainter& painter, const QColor& colour) {
    // The highlight centre sits one and a half points left and two up from the disc centre
    // (10,10), and shades from a lighter tint to the plain colour at radius 7.5.
    QRadialGradient shade(QPointF(8.5, 8.0), 7.5);
    shade.setColorAt(0, colour.lighter(118));
    shade.setColorAt(1, colour);
    painter.setBrush(shade);
    painter.setPen(QPen(colour.darker(135), 1.0));
    painter.drawEllipse(QPointF(10, 10), 6, 6);
}

}  // namespace

QPixmap StatusDotPicture(const QString& name) {
    if (!ImageStore::Contains(name)) {
        const auto* dot = std::find_if(std::begin(kDots), std::end(kDots),
                                       [&name](const Dot& d) { return name == d.name; });
        if (dot == std::end(kDots)) {
            return {};
        }
        // fromRgb takes the table value as fully opaque.
        const QColor colour = QColor::fromRgb(dot->colour);
        ImageStore::Register(name, QSize(kSize, kSize), [colour](QPainter& painter, const QSize&) {
            drawDot(painter, colour);
        });
    }
    return ImageStore::Picture(name);
}
