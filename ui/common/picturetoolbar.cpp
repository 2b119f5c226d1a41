/*
 * Sets up a fixed, unhideable toolbar of checkable items; each item's picture comes from the
 * supplied callback, and its name is stored on the action.
 */
#include "ui/common/picturetoolbar.h"

#include <QAction>

PictureToolbar::PictureToolbar(Pictures pictures, QWidget* parent)
    : QToolBar(parent), mPictures(std::move(pictures)) {
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(32, 32));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The bar shows where the user is; it offers no menu to hide itself.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // The toolbar's view action is disabled, so the window's own menus cannot hide the bar either.
    toggleViewAction()->setEnabled(false);
}

QAction* PictureToolbar::AddItem(const char* name, const QString& caption, const QString& picture) {
    auto* item = new QAction(caption, this);
    item->setObjectName(QLatin1String(name));
    item->setCheckable(true);
    SetPicture(item, picture);
    addAction(item);
    return item;
}

void PictureToolbar::SetPicture(QAction* item, const QString& picture) {
    item->setIcon(QIcon(mPictures(picture)));
    item->setProperty("pictureName", picture);
}
