#pragma once

#include <QString>
#include <QVariantMap>

// What the application shell reaches of an open folder status window, so that news for a
// folder or a device reaches every such window without its sender knowing which are open.
// The folder status window implements it, adds itself to App::FolderStatusWindows when it
// is made and removes itself when it closes (and at the latest when it is destroyed).
class FolderStatusWindowInterface {
public:
    virtual ~FolderStatusWindowInterface() = default;

    // The ID of the window's folder in the daemon configuration.
    virtual QString folderID() const = 0;
    // Paused: stops the window's own polls and shows the folder paused; else the reverse.
    virtual void setPausedStatus(bool paused) = 0;
    // Sets the state text of that device's row in the window's device list; a device the
    // window does not list changes nothing.
    virtual void updateDeviceStatus(const QString& deviceID, const QString& status) = 0;
    // Hands the data of a FolderCompletion event ("device", "completion") to the window's
    // device completion list.
    virtual void UpdateFolderCompletion(const QVariantMap& data) = 0;
};
