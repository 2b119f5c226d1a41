#include "ui/main/mainnav.h"

#include <QAction>

#include "ui/main/mainpictures.h"

MainNav::MainNav(QWidget* parent)
    : QToolBar(parent),
      DevicesItem(addItem("DevicesItem", QStringLiteral("Devices"), QStringLiteral("devices32lt"))),
      FoldersItem(addItem("FoldersItem", QStringLiteral("Folders"), QStringLiteral("folders32lt"))),
      InvitesItem(
          addItem("InvitesItem", QStringLiteral("Invites"), QStringLiteral("exchange32lt"))) {
    setObjectName(QStringLiteral("MainToolbar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(32, 32));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The bar shows where the user is; it offers no menu to hide itself.
    setContextMenuPolicy(Qt::PreventContextMenu);
    toggleViewAction()->setEnabled(false);
}

QAction* MainNav::addItem(const char* name, const QString& caption, const QString& picture) {
    // Owned by the toolbar, so it outlives its removal from the bar.
    auto* item = new QAction(QIcon(MainWindowPicture(picture)), caption, this);
    item->setObjectName(QLatin1String(name));
    item->setCheckable(true);
    item->setProperty("pictureName", picture);
    addAction(item);
    return item;
}

void MainNav::Open() {
    removeAction(InvitesItem);
    for (QAction* item : {DevicesItem, FoldersItem}) {
        const QString picture =
            item == DevicesItem ? QStringLiteral("devices32dk") : QStringLiteral("folders32dk");
        item->setIcon(QIcon(MainWindowPicture(picture)));
        item->setProperty("pictureName", picture);
    }
    DevicesItem->setChecked(true);
}

QList<QAction*> MainNav::Items() const {
    return actions();
}
