#pragma once

#include <QToolBar>

class QAction;

// The main window's navigation toolbar: checkable items for the devices, folders and
// invites pages, named "DevicesItem", "FoldersItem" and "InvitesItem". The toolbar keeps all
// three for its whole life, also the invites item, which Open takes off the bar.
class MainNav : public QToolBar {
    Q_OBJECT

public:
    explicit MainNav(QWidget* parent = nullptr);

    // Takes the invites item off the bar, gives Devices and Folders their dark pictures in
    // either appearance and pushes Devices. The window calls it before its own opening.
    void Open();

    // The items on the bar, left to right.
    QList<QAction*> Items() const;

    QAction* DevicesItem;
    QAction* FoldersItem;
    QAction* InvitesItem;

private:
    QAction* addItem(const char* name, const QString& caption, const QString& picture);
};
