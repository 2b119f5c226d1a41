#pragma once

#include <QDateTime>
#include <QString>

#include "ui/common/listmodel.h"

// The pending invites, kept by the application object (App::DeviceInvites,
// App::FolderInvites) from the daemon's rejection events, in memory only. They are list
// rows, so the invite lists show them as they are; the array, a row and an open add
// window share one object, so a window that marks an invite accepted is seen by the code
// that opened it.

// A device that is not in the configuration asked to connect.
class DeviceInvite : public ListItem {
public:
    // Set by the add-device window when the user saves the device.
    bool accepted = false;
    // The inviting device's ID; at most one pending invite per ID.
    QString id;
    // The name it gives itself.
    QString name;
    // Of the newest event for the device; a later event only moves it forward. Null for none.
    QDateTime time;
};

// A device offered a folder that is not shared with it here.
class FolderInvite : public ListItem {
public:
    // Set by the add-folder window when the user saves the folder, or by the accept itself
    // when the folder exists here and only gains the offering device.
    bool accepted = false;
    // The offering device's ID and name; at most one pending invite per folder and device.
    QString deviceID;
    QString deviceName;
    // The folder's ID and its label on the offering device.
    QString id;
    QString name;
    // Of the newest event for the folder and device; a later event only moves it forward.
    QDateTime time;
};
