#pragma once

#include "ui/common/picturetoolbar.h"

class QAction;

// The main window's navigation toolbar: checkable items for the devices, folders and
// invites pages, named "DevicesItem", "FoldersItem" and "InvitesItem". The toolbar keeps all
// three for its whole life, also the invites item, which Open takes off the bar.
class MainNav : public PictureToolbar {
    Q_OBJECT

public:
    explicit MainNav(QWidget* parent = nullptr);

    // Takes the invites item off the bar, gives Devices and Folders their dark pictures in
    // either appearance and pushes Devices. The window calls it before its own opening.
    void Open();

    QAction* DevicesItem;
    QAction* FoldersItem;
    QAction* InvitesItem;
};
