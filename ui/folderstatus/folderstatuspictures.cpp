/*
 * Maps the folder status window's 20×20 picture names to pixmaps. Status dots, menu pictures and
 * the drive picture come from their own drawers. "folder20lt" is drawn here and registered in
 * ImageStore on first request, and ImageStore serves it afterwards.
 */
#include "ui/folderstatus/folderstatuspictures.h"

#include <QPainter>
#include <QPolygonF>

#include "ui/common/imagestore.h"
#include "ui/common/mainmenubar.h"
#include "ui/common/statusdots.h"
#include "ui/common/statuspictures.h"
#include "ui/lists/devicelistitem.h"

namespace {

// The light strokes of the menu pictures, which the window's other pictures stand beside.
QPen strokePen() {
    return ImageStore::MenuPen(ImageStore::MenuInk());
}

// One folder, filled: a tab behind a body with round corners.
void drawFolder(QPainter& g) {
    g.setPen(strokePen());
    QColor fill = ImageStore::MenuInk();
    // The folder body is filled at alpha 60 out of 255, so it stays light against the
    // full-strength strokes.
    fill.setAlpha(60);
    g.setBrush(fill);
    // The tab is drawn first, so the body, drawn after it, covers the tab's lower edge.
    g.drawPolygon(QPolygonF({QPointF(3, 7), QPointF(3.5, 4.5), QPointF(8, 4.5), QPointF(9.5, 7)}));
    g.drawRoundedRect(QRectF(2.5, 7, 15, 9), 1.5, 1.5);
}

bool registerOwn(const QString& name) {
    // Only "folder20lt" is drawn here; any other unknown name registers nothing.
    if (name != u"folder20lt") {
        return false;
    }
    ImageStore::Register(name, QSize(20, 20), [](QPainter& g, const QSize&) { drawFolder(g); });
    return true;
}

}  // namespace

QPixmap FolderStatusPicture(const QString& name) {
    if (name.startsWith(u"circle20")) {
        return StatusDotPicture(name);
    }
    if (name == u"folders20lt" || name == u"devices20lt" || name == u"devices20dk") {
        return MainMenuBar::MenuPicture(name);
    }
    if (name == u"hdd20lt") {
        return StatusBoxPicture(name);  // one drawing of the drive, the status box's
    }
    // A name that is neither in the store nor "folder20lt" gets a null pixmap.
    if (!ImageStore::Contains(name) && !registerOwn(name)) {
        return {};
    }
    return ImageStore::Picture(name);
}

QString DotPictureName(const QString& state) {
    if (state == DeviceStates::Online) {
        return QStringLiteral("circle20green");
    }
    if (state == DeviceStates::Offline) {
        return QStringLiteral("circle20red");
    }
    if (state == DeviceStates::Paused) {
        return QStringLiteral("circle20orange");
    }
    // An empty or unrecognised state, "unknown" included, falls through to gray.
    return QStringLiteral("circle20gray");
}
