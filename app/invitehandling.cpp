// The application object's side of the pending invites: made and refreshed from the
// daemon's rejection events, deleted, and accepted.

#include "app/corvelapplication.h"
#include "config/configuration.h"
#include "config/recordids.h"
#include "core/exceptions.h"
#include "core/identifiers.h"
#include "polling/eventitem.h"
#include "ui/common/invites.h"
#include "ui/common/windowhooks.h"

namespace {

QString dataText(const Corvel::EventItem& event, const QString& key) {
    return event.data ? event.data->value(key).toString() : QString();
}

// A pending invite's time moves only forward, by whole seconds.
bool isLater(const QDateTime& candidate, const QDateTime& current) {
    return candidate.isValid() &&
           (!current.isValid() || candidate.toSecsSinceEpoch() > current.toSecsSinceEpoch());
}

void callHook(const std::function<void()>& hook) {
    if (hook) {
        hook();
    }
}

}  // namespace

void CorvelApplication::HandleDeviceInvite(const Corvel::EventItem& event) {
    const QString id = dataText(event, QStringLiteral("device"));
    // Accepting an invite without its ID would add a device with an empty ID.
    if (id.isEmpty()) {
        return;
    }
    const Corvel::Configuration& configuration = Corvel::AppConfiguration();
    // A listed device in another letter case is that device: the add window would refuse it.
    if (Corvel::DeviceNamedBy(configuration.devices, id) || configuration.DeviceIsIgnored(id) ||
        id == Corvel::mMyID) {
        DeleteDeviceInvite(id);
        SetInvitesIcon();
        return;
    }
    const QString nameKey = QStringLiteral("name");
    const QString name = event.data && event.data->contains(nameKey)
                             ? dataText(event, nameKey)
                             : QStringLiteral("<unnamed device>");
    for (const std::shared_ptr<DeviceInvite>& pending : std::as_const(DeviceInvites)) {
        if (pending->id == id) {
            if (isLater(event.time, pending->time)) {
                pending->time = event.time;
            }
            pending->name = name;
            return;  // the list shows the new name at its next reload
        }
    }
    auto invite = std::make_shared<DeviceInvite>();
    invite->id = id;
    invite->name = name;
    invite->time = event.time;
    DeviceInvites << invite;
    callHook(WindowHooks::GetInstance().reloadDeviceInvites);
    SetInvitesIcon();
}

void CorvelApplication::DeleteDeviceInvite(const QString& deviceID) {
    for (qsizetype index = DeviceInvites.size() - 1; index >= 0; --index) {
        if (DeviceInvites.at(index)->id == deviceID) {
            DeviceInvites.removeAt(index);
            return;
        }
    }
}

void CorvelApplication::AcceptDeviceInvite(const std::shared_ptr<DeviceInvite>& invite) {
    if (!invite) {
        return;
    }
    const auto& addDevice = WindowHooks::GetInstance().addDeviceForInvite;
    if (!addDevice) {
        throw Corvel::NilObjectException(QStringLiteral("This program has no add-device window"));
    }
    addDevice(invite);
    // By identity, once the window has closed: whatever happened to the array meanwhile.
    if (invite->accepted) {
        DeviceInvites.removeOne(invite);
    }
    SetInvitesIcon();
}

void CorvelApplication::HandleFolderInvite(const Corvel::EventItem& event) {
    const QString folderID = dataText(event, QStringLiteral("folder"));
    const QString deviceID = dataText(event, QStringLiteral("device"));
    // Accepting an invite without both IDs would post an empty ID.
    if (folderID.isEmpty() || deviceID.isEmpty()) {
        return;
    }
    const Corvel::Configuration& configuration = Corvel::AppConfiguration();
    if (configuration.FolderIsIgnored(folderID)) {
        return;  // a pending invite for it goes at the list's next reload
    }
    if (const auto folder = configuration.GetFolderByID(folderID);
        folder && folder->IsSharedWithDevice(deviceID, configuration.devices)) {
        DeleteFolderInvite(folderID, deviceID);
        return;
    }
    const QString label = dataText(event, QStringLiteral("folderLabel"));
    for (const std::shared_ptr<FolderInvite>& pending : std::as_const(FolderInvites)) {
        if (pending->id == folderID && pending->deviceID == deviceID) {
            if (isLater(event.time, pending->time)) {
                pending->time = event.time;
            }
            pending->name = label;  // the device keeps the name it first came with
            return;
        }
    }
    auto invite = std::make_shared<FolderInvite>();
    invite->id = folderID;
    invite->name = label;
    invite->deviceID = deviceID;
    invite->deviceName = dataText(event, QStringLiteral("deviceName"));
    invite->time = event.time;
    FolderInvites << invite;
    callHook(WindowHooks::GetInstance().reloadFolderInvites);
    SetInvitesIcon();
}

void CorvelApplication::DeleteFolderInvite(const QString& folderID, const QString& deviceID) {
    for (qsizetype index = FolderInvites.size() - 1; index >= 0; --index) {
        const FolderInvite& pending = *FolderInvites.at(index);
        if (pending.id == folderID && pending.deviceID == deviceID) {
            FolderInvites.removeAt(index);
            return;
        }
    }
}

void CorvelApplication::AcceptFolderInvite(const std::shared_ptr<FolderInvite>& invite) {
    const QString failure = QStringLiteral("Error accepting folder invite.");
    const Corvel::LogLevels level = Corvel::LogLevels::Error;
    try {
        if (!invite) {
            ShowWarning(failure);
            Log(failure, level);
            return;
        }
        Corvel::Configuration& configuration = Corvel::AppConfiguration();
        if (!configuration.HasFolderWithID(invite->id)) {
            const auto& addFolder = WindowHooks::GetInstance().addFolderForInvite;
            if (!addFolder || !addFolder(invite)) {
                ShowWarning(QStringLiteral("ERROR: Unable to create Add Folder Window."));
                Log(QStringLiteral("Unable to create Add Folder Window."), level);
                return;
            }
            if (invite->accepted) {
                FolderInvites.removeOne(invite);
            }
            SetInvitesIcon();
            return;
        }

        // The folder is here already: it only gains the offering device. The invite stays
        // pending until the list's reload finds the folder shared with that device.
        const std::shared_ptr<Corvel::Folder> folder = configuration.GetFolderByID(invite->id);
        if (!folder) {
            throw Corvel::NilObjectException(QStringLiteral("No folder with the ID ") + invite->id);
        }
        configuration.AddDeviceToFolders({invite->id}, invite->deviceID, QString());
        configuration.ForceNotifyObservers();
        configuration.PostConfiguration();
        ShowInfo(QStringLiteral("Folder \"") + invite->name +
                 QStringLiteral(" is now corveld with device \"") + invite->deviceName);
        invite->accepted = true;
        SetInvitesIcon();
    } catch (const Corvel::RuntimeException& error) {
        ShowWarning(failure);
        Log(failure, level);
        Log(QStringLiteral("Error message: ") + error.Message() + QStringLiteral(" (") +
                QString::number(error.ErrorNumber()) + u')',
            level);
    }
}
