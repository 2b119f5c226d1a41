/*
 * Registers the main window's drawn pictures with the image store the first time any of them is
 * asked for, and hands them out by name. The toolbar and accept icons are registered twice, under
 * an lt and a dk suffix, each drawn in the store's toolbar ink for that look. The banner is
 * registered as two variants, each with its own set of colours. Both MainWindowPicture overloads
 * first make sure registration has happened, then filter the name through known, so a name outside
 * this set gives a null pixmap whatever the store holds.
 */
#include "ui/main/mainpictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "ui/common/imagestore.h"

namespace {

// The size the banner is registered at; drawArtwork works from whatever size it is given.
constexpr QSize kBannerSize(600, 88);

using ImageStore::ToolbarPen;

// A monitor beside a phone.
void drawDevices(QPainter& g, const QColor& color) {
    // Coordinates assume the 32 × 32 canvas these icons are registered at.
    g.setPen(ToolbarPen(color));
    g.setBrush(Qt::NoBrush);
    g.drawRoundedRect(QRectF(3, 6, 20, 14), 1.5, 1.5);
    g.drawLine(QPointF(13, 20), QPointF(13, 25));
    g.drawLine(QPointF(8, 25.5), QPointF(18, 25.5));
    g.drawRoundedRect(QRectF(21.5, 11, 8, 15), 1.5, 1.5);
    g.drawPoint(QPointF(25.5, 23.5));
}

// A folder with its tab.
void drawFolder(QPainter& g, const QColor& color) {
    g.setPen(ToolbarPen(color));
    g.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(3, 9);
    path.lineTo(12, 9);
    path.lineTo(15, 12);
    path.lineTo(29, 12);
    path.lineTo(29, 26);
    path.lineTo(3, 26);
    path.closeSubpath();
    g.drawPath(path);
    g.drawLine(QPointF(3, 16), QPointF(29, 16));
}

// Two arrows passing each other.
void drawExchange(QPainter& g, const QColor& color) {
    g.setPen(ToolbarPen(color));
    g.drawLine(QPointF(5, 11), QPointF(26, 11));
    g.drawLine(QPointF(21, 6), QPointF(26, 11));
    g.drawLine(QPointF(21, 16), QPointF(26, 11));
    g.drawLine(QPointF(6, 22), QPointF(27, 22));
    g.drawLine(QPointF(11, 17), QPointF(6, 22));
    g.drawLine(QPointF(11, 27), QPointF(6, 22));
}

// A plus in a ring: the invite lists' accept button.
void drawPlus(QPainter& g, const QColor& color) {
    // This icon uses its own pen for the 20 × 20 canvas. A ring of radius 8 centred at (10,10)
    // leaves a 2-point margin on every side.
    g.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap));
    g.setBrush(Qt::NoBrush);
    g.drawEllipse(QPointF(10, 10), 8, 8);
    g.drawLine(QPointF(10, 5.5), QPointF(10, 14.5));
    g.drawLine(QPointF(5.5, 10), QPointF(14.5, 10));
}

struct ArtworkColours {
    QColor top;
    QColor bottom;
    QColor wave;
    QColor foam;
    QColor text;
    QColor subtitle;
};

// The partner's banner: a sea of two waves under the partner's name.
void drawArtwork(QPainter& painter, const QSize& size, const ArtworkColours& colours) {
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, colours.top);
    sky.setColorAt(1, colours.bottom);
    painter.fillRect(QRect(QPoint(0, 0), size), sky);

    const qreal w = size.width();
    const qreal h = size.height();
    for (int layer = 0; layer < 2; ++layer) {
        // Layer 0 sits higher and swells more. It is filled first with the foam colour, and layer
        // 1 is drawn over it with the wave colour.
        const qreal base = h * (layer == 0 ? 0.62 : 0.74);
        const qreal swell = layer == 0 ? 9 : 6;
        QPainterPath wave(QPointF(0, base));
        // Six cubic segments, each w/6 wide. At width 600 each spans 100, with control points at
        // x+25 and x+75 pulling the curve above and then below the base.
        for (int crest = 0; crest < 6; ++crest) {
            const qreal x = w * crest / 6;
            wave.cubicTo(x + w / 24, base - swell, x + w / 8, base + swell, x + w / 6, base);
        }
        // Running down to the bottom corners and closing turns the curve into a filled band
        // beneath it.
        wave.lineTo(w, h);
        wave.lineTo(0, h);
        wave.closeSubpath();
        QColor fill = layer == 0 ? colours.foam : colours.wave;
        painter.fillPath(wave, fill);
    }

    QFont title = painter.font();
    title.setPixelSize(30);
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    painter.setFont(title);
    painter.setPen(colours.text);
    painter.drawText(QRectF(24, 8, w - 48, 38), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Tidewell"));
    // At the main window's 74-point height the subtitle is skipped; the registered 88-point banner
    // keeps it.
    if (h < 80) {
        return;  // a small banner (the main window's) carries the name alone
    }
    QFont subtitle = painter.font();
    subtitle.setPixelSize(12);
    subtitle.setBold(false);
    subtitle.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    painter.setFont(subtitle);
    painter.setPen(colours.subtitle);
    painter.drawText(QRectF(26, 42, w - 48, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Delivery folder"));
}

void registerAll() {
    const QSize icon(32, 32);
    // The lt pictures are drawn with ToolbarInk(false) and the dk ones with ToolbarInk(true).
    for (const bool light : {true, false}) {
        const QColor color = ImageStore::ToolbarInk(!light);
        const QString suffix = light ? QStringLiteral("lt") : QStringLiteral("dk");
        ImageStore::Register(QStringLiteral("devices32") + suffix, icon,
                             [color](QPainter& g, const QSize&) { drawDevices(g, color); });
        ImageStore::Register(QStringLiteral("folders32") + suffix, icon,
                             [color](QPainter& g, const QSize&) { drawFolder(g, color); });
        ImageStore::Register(QStringLiteral("plus20") + suffix, QSize(20, 20),
                             [color](QPainter& g, const QSize&) { drawPlus(g, color); });
    }
    // The exchange icon is registered for the light look only; no dark name for it passes known.
    ImageStore::Register(QStringLiteral("exchange32lt"), icon, [](QPainter& g, const QSize&) {
        drawExchange(g, ImageStore::ToolbarInk(false));
    });
    for (const bool dark : {false, true}) {
        const ArtworkColours colours =
            dark ? ArtworkColours{QColor(0x0c, 0x1d, 0x2b), QColor(0x14, 0x34, 0x4a),
                                  QColor(0x1f, 0x8a, 0x9e), QColor(0x2f, 0x5f, 0x78),
                                  QColor(0xf2, 0xf7, 0xf9), QColor(0x9c, 0xc4, 0xd2)}
                 : ArtworkColours{QColor(0xe9, 0xf6, 0xf9), QColor(0xcd, 0xe9, 0xf0),
                                  QColor(0x1b, 0x86, 0x9c), QColor(0x8f, 0xcb, 0xd8),
                                  QColor(0x0b, 0x3a, 0x4e), QColor(0x3d, 0x6f, 0x82)};
        // The registered name is built by Variant from the base name and the dark flag, so each
        // look gets its own entry.
        ImageStore::Register(ImageStore::Variant(QStringLiteral("mainwindowtidewell"), dark),
                             kBannerSize, [colours](QPainter& painter, const QSize& size) {
                                 drawArtwork(painter, size, colours);
                             });
    }
}

// Most checks are prefix matches, so any suffix after devices32, folders32, plus20 or the banner
// base passes. What comes back then depends on what the store holds.
bool known(const QString& name) {
    return name.startsWith(u"devices32") || name.startsWith(u"folders32") ||
           name == u"exchange32lt" || name.startsWith(u"plus20") ||
           name.startsWith(u"mainwindowtidewell");
}

void registerOnce() {
    // A function-local static is initialised only once, and thread-safely under C++11, so
    // registerAll runs only on the first call.
    static const bool registered = (registerAll(), true);
    Q_UNUSED(registered);
}

}  // namespace

QPixmap MainWindowPicture(const QString& name) {
    registerOnce();
    // No size given: the picture comes at its registered size.
    return known(name) ? ImageStore::Picture(name) : QPixmap();
}

QPixmap MainWindowPicture(const QString& name, QSize size) {
    registerOnce();
    return known(name) ? ImageStore::Picture(name, size) : QPixmap();
}
