/*
 * Holds the status box's line drawings as plain functions in a table that also says which
 * appearance variants each picture has. The first request registers every listed variant with the
 * image store, each drawing under a pen of that variant's ink and with no brush. Every request
 * then checks the name against the same table before taking the store's picture, so a name outside
 * the table gives a null pixmap even if the store holds a picture of that name.
 */
#include "ui/common/statuspictures.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/common/imagestore.h"

namespace {

constexpr QSize kSize(20, 20);

using Draw = void (*)(QPainter&);

void microchip(QPainter& g) {
    g.drawRoundedRect(QRectF(5, 5, 10, 10), 1.5, 1.5);
    g.drawRect(QRectF(8, 8, 4, 4));
    // Three pins on each side of the chip body, at 7.5, 10 and 12.5 along it.
    for (const qreal at : {7.5, 10.0, 12.5}) {
        g.drawLine(QPointF(at, 2), QPointF(at, 5));
        g.drawLine(QPointF(at, 15), QPointF(at, 18));
        g.drawLine(QPointF(2, at), QPointF(5, at));
        g.drawLine(QPointF(15, at), QPointF(18, at));
    }
}

// A signpost: one sign pointing right, one pointing left, on a pole.
void directions(QPainter& g) {
    g.drawLine(QPointF(10, 2), QPointF(10, 18));
    g.drawLine(QPointF(6, 18), QPointF(14, 18));
    g.drawPolygon(QPolygonF(
        {QPointF(4, 4), QPointF(15, 4), QPointF(18, 6.5), QPointF(15, 9), QPointF(4, 9)}));
    g.drawPolygon(QPolygonF({QPointF(16, 10.5), QPointF(5, 10.5), QPointF(2, 13), QPointF(5, 15.5),
                             QPointF(16, 15.5)}));
}

void hdd(QPainter& g) {
    g.drawRoundedRect(QRectF(2.5, 5, 15, 10), 2, 2);
    g.drawLine(QPointF(2.5, 10.5), QPointF(17.5, 10.5));
    // The point takes the pen's width, so it shows as a dot.
    g.drawPoint(QPointF(14, 13));
    g.drawLine(QPointF(5.5, 13), QPointF(9, 13));
}

// A memory module: the board with three chips and its contacts below.
void memory(QPainter& g) {
    g.drawRect(QRectF(2, 5, 16, 8));
    for (const qreal at : {4.0, 8.5, 13.0}) {
        g.drawRect(QRectF(at, 7, 3, 4));
    }
    // Contacts at 4, 7, 10, 13 and 16: the loop's <= keeps the last one.
    for (qreal at = 4; at <= 16; at += 3) {
        g.drawLine(QPointF(at, 13), QPointF(at, 16));
    }
}

// Three nodes, two below linked to the one above.
void chartnetwork(QPainter& g) {
    g.drawLine(QPointF(10, 7), QPointF(5, 13));
    g.drawLine(QPointF(10, 7), QPointF(15, 13));
    g.drawLine(QPointF(7, 15.5), QPointF(13, 15.5));
    g.drawEllipse(QPointF(10, 5), 2.5, 2.5);
    g.drawEllipse(QPointF(4.5, 15.5), 2.5, 2.5);
    g.drawEllipse(QPointF(15.5, 15.5), 2.5, 2.5);
}

void info(QPainter& g) {
    g.drawEllipse(QPointF(10, 10), 7.5, 7.5);
    g.drawLine(QPointF(10, 9), QPointF(10, 14));
    g.drawPoint(QPointF(10, 6));
}

// An arrow along a slant, its head at `to`.
void slantedArrow(QPainter& g, QPointF from, QPointF to) {
    g.drawLine(from, to);
    // Each head arm reaches back 1/3.2 of the slant's extent along one axis only. For inbound,
    // (16,4) to (4,16): along is (-3.75, 3.75), so the arms end at (7.75,16) and (4,12.25), one
    // level with the tip and one straight above it.
    const QPointF along = (to - from) / 3.2;
    const QPointF head1(to.x() - along.x(), to.y());
    const QPointF head2(to.x(), to.y() - along.y());
    g.drawPolyline(QPolygonF({head1, to, head2}));
}

void inbound(QPainter& g) {
    slantedArrow(g, QPointF(16, 4), QPointF(4, 16));
}

void outbound(QPainter& g) {
    slantedArrow(g, QPointF(4, 16), QPointF(16, 4));
}

// A vertical arrow with a tray at the bottom.
void verticalArrow(QPainter& g, bool down) {
    // Down: the shaft runs from 2.5 to the tip at 13 and the arms rise back to 8.5, so the tip
    // stops above the tray's top at 14. Up: the tip is at 2.5 and the arms fall to 7.
    const qreal tip = down ? 13 : 2.5;
    const qreal tail = down ? 2.5 : 13;
    const qreal back = down ? -4.5 : 4.5;
    g.drawLine(QPointF(10, tail), QPointF(10, tip));
    g.drawPolyline(
        QPolygonF({QPointF(5.5, tip + back), QPointF(10, tip), QPointF(14.5, tip + back)}));
    g.drawPolyline(
        QPolygonF({QPointF(3, 14), QPointF(3, 17.5), QPointF(17, 17.5), QPointF(17, 14)}));
}

void download(QPainter& g) {
    verticalArrow(g, true);
}

void upload(QPainter& g) {
    verticalArrow(g, false);
}

// light and dark say which of the picture's two variants exist.
struct Entry {
    const char16_t* base;
    Draw draw;
    bool light;
    bool dark;
};

constexpr Entry kPictures[] = {
    {u"microchip", microchip, true, true},
    {u"directions", directions, true, true},
    {u"hdd", hdd, true, true},
    {u"memory", memory, true, true},
    {u"chartnetwork", chartnetwork, true, true},
    {u"info", info, true, true},
    {u"inbound", inbound, true, false},
    {u"outbound", outbound, true, false},
    {u"download", download, false, true},
    {u"upload", upload, false, true},
};

void registerAll() {
    for (const Entry& entry : kPictures) {
        // false stands for the light variant, true for the dark one.
        for (const bool dark : {false, true}) {
            if (!(dark ? entry.dark : entry.light)) {
                continue;
            }
            // The dark set, shown in either appearance, takes the toolbars' mid grey, which
            // reads on a light and a dark window alike; the light set the menu pictures' ink,
            // as the folder status window shows the light drive on a light window too.
            const QColor color = dark ? ImageStore::ToolbarInk(true) : ImageStore::MenuInk();
            // The registered name is the store's variant of the base plus "20", for example of
            // "hdd20".
            const QString name =
                ImageStore::Variant(QString::fromUtf16(entry.base) + QStringLiteral("20"), dark);
            ImageStore::Register(name, kSize,
                                 [color, draw = entry.draw](QPainter& g, const QSize&) {
                                     // The pen is set inside the drawing, so each registration
                                     // paints with its own variant's ink.
                                     g.setPen(ImageStore::MenuPen(color));
                                     g.setBrush(Qt::NoBrush);
                                     draw(g);
                                 });
        }
    }
}

bool known(const QString& name) {
    for (const Entry& entry : kPictures) {
        const QString base = QString::fromUtf16(entry.base) + QStringLiteral("20");
        // Matching only the variants an entry has keeps a variant it lacks, such as inbound's dark
        // one, from being served.
        if ((entry.light && name == ImageStore::Variant(base, false)) ||
            (entry.dark && name == ImageStore::Variant(base, true))) {
            return true;
        }
    }
    return false;
}

}  // namespace

QPixmap StatusBoxPicture(const QString& name) {
    // A function-local static runs registerAll exactly once, on the first call, even when calls
    // come from several threads at once.
    static const bool registered = (registerAll(), true);
    Q_UNUSED(registered);
    return known(name) ? ImageStore::Picture(name) : QPixmap();
}
