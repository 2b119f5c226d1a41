/*
 * Keeps named drawings in one process-wide hash and renders each on demand into an image cached
 * per size and rounded-up pixel ratio, handing out pixmaps converted from that image. Register
 * replaces an entry together with its cache. The remaining functions supply the shared variant
 * names, inks and pens.
 */
#include "ui/common/imagestore.h"

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <cmath>

namespace {

struct Entry {
    QSize size;
    ImageStore::Drawing drawing;
    // Images, not pixmaps, are kept: they outlive the application object safely. By pixel
    // ratio and size.
    QHash<QString, QImage> drawn;
};

QHash<QString, Entry>& entries() {
    static QHash<QString, Entry> store;
    return store;
}

}  // namespace

namespace ImageStore {

void Register(const QString& name, QSize size, Drawing drawing) {
    // insert replaces any entry of the same name, so its cache of drawn images starts empty again.
    entries().insert(name, Entry{size, std::move(drawing), {}});
}

bool Contains(const QString& name) {
    return entries().contains(name);
}

QPixmap Picture(const QString& name) {
    const auto entry = entries().constFind(name);
    // Looks the entry up once for its registered size, then draws through the sized overload.
    return entry == entries().constEnd() ? QPixmap() : Picture(name, entry->size);
}

QPixmap Picture(const QString& name, QSize size) {
    auto entry = entries().find(name);
    // An empty size would make an image with no pixels, so it yields a null pixmap instead.
    if (entry == entries().end() || size.isEmpty()) {
        return {};
    }
    // Rounded up: a ratio of 1.25 becomes 2, giving key "16x16@2" and a 32x32-pixel image for a
    // 16x16 request; without an application object the ratio is 1.
    const qreal ratio = std::ceil(qApp ? qApp->devicePixelRatio() : 1.0);
    const QString key = QStringLiteral("%1x%2@%3").arg(size.width()).arg(size.height()).arg(ratio);
    auto found = entry->drawn.constFind(key);
    if (found == entry->drawn.constEnd()) {
        QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        entry->drawing(painter, size);
        painter.end();
        // insert returns an iterator to the stored image, so the caller gets the cached copy.
        found = entry->drawn.insert(key, image);
    }
    return QPixmap::fromImage(*found);
}

QString Variant(const QString& base, bool dark) {
    return base + QLatin1String(dark ? "dk" : "lt");
}

QColor ToolbarInk(bool dark) {
    return dark ? QColor(0x6e, 0x76, 0x82) : QColor(0xf2, 0xf4, 0xf7);
}

QPen ToolbarPen(const QColor& ink) {
    return QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QColor MenuInk() {
    return QColor(0x86, 0x93, 0xa6);
}

QPen MenuPen(const QColor& ink) {
    return QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

}  // namespace ImageStore
