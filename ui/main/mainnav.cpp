/*
 * Builds the navigation toolbar with three items whose pictures come from MainWindowPicture. Open
 * trims it to Devices and Folders, gives both their dark pictures, and checks Devices.
 */
#include "ui/main/mainnav.h"

#include <QAction>

#include "ui/main/mainpictures.h"

MainNav::MainNav(QWidget* parent)
    : PictureToolbar([](const QString& name) { return MainWindowPicture(name); }, parent),
      DevicesItem(AddItem("DevicesItem", QStringLiteral("Devices"), QStringLiteral("devices32lt"))),
      FoldersItem(AddItem("FoldersItem", QStringLiteral("Folders"), QStringLiteral("folders32lt"))),
      InvitesItem(
          AddItem("InvitesItem", QStringLiteral("Invites"), QStringLiteral("exchange32lt"))) {
    setObjectName(QStringLiteral("MainToolbar"));
}

void MainNav::Open() {
    removeAction(InvitesItem);
    // Any item other than Devices gets the folders picture.
    for (QAction* item : {DevicesItem, FoldersItem}) {
        const QString picture =
            item == DevicesItem ? QStringLiteral("devices32dk") : QStringLiteral("folders32dk");
        SetPicture(item, picture);
    }
    // Only Devices is checked here; the window later checks Folders when it opens.
    DevicesItem->setChecked(true);
}
