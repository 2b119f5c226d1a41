/*
 * Drives the two invite lists. LoadInvites rebuilds each list through the shared Reload, given a
 * settled test and a describe step, and Event_FillRow writes each row. A row action or a menu
 * choice reaches AcceptItem or IgnoreItem, which each list narrows to its own invite type.
 * Accepting or ignoring changes the application or its configuration and then reloads, so settled
 * invites drop out; ignoring a device also reloads the folder list, when one was set.
 */
#include "ui/invites/invitelists.h"

#include <QAction>
#include <QMenu>

#include "config/configuration.h"
#include "config/recordids.h"
#include "core/app.h"
#include "core/exceptions.h"
#include "core/extensions.h"
#include "core/identifiers.h"
#include "core/texts.h"
#include "ui/common/listview.h"
#include "ui/dialogs/choosedevices.h"

using Corvel::Text;

// --- Both lists ---

InviteListController::InviteListController(ListView* view) : ListController(view) {}

QString InviteListController::kAcceptInviteLS() {
    //% "Accept Invite"
    return Text(QT_TRID_NOOP("InviteListController.kAcceptInviteLS"), u"Accept Invite");
}

QString InviteListController::kIgnoreInviteLS() {
    //% "Ignore Invite"
    return Text(QT_TRID_NOOP("InviteListController.kIgnoreInviteLS"), u"Ignore Invite");
}

void InviteListController::DoRowAction(int row) {
    // A null from ItemAt, for a row outside the view or when there is no view, makes the action do
    // nothing.
    if (const ListItemPtr invite = ItemAt(row)) {
        AcceptItem(invite);
    }
}

ListItemPtr InviteListController::ItemAt(int row) const {
    // The view is checked first, so a controller without one never dereferences it.
    if (!View || Extensions::RowOutOfBounds(View, row)) {
        return nullptr;
    }
    return View->RowItem(row);
}

void InviteListController::Shown() {
    // The invites icon is updated even when there is no view to fill.
    if (View) {
        PopulateView();
    }
    corvelApp->SetInvitesIcon();
}

void InviteListController::Event_FillRow(const ListItemPtr& item, int row) {
    View->SetCellText(row, 0, item->rowText);
    View->SetRowTag(row, item);
    View->SetCellText(row, 1, QString());
}

std::optional<::CellTip> InviteListController::Event_CellTipRequested(int row, int column) {
    const ListItemPtr invite = ItemAt(row);
    if (invite && column == 0) {
        CellTip().Content = invite->expandedText;
    }
    return CellTip();
}

void InviteListController::Event_ContextMenuRequested(QMenu* base, int row, int column) {
    // The two actions carry only their localized texts; the selection handler tells them apart by
    // comparing those texts, so the two strings must differ.
    base->addAction(kAcceptInviteLS());
    base->addAction(kIgnoreInviteLS());
}

void InviteListController::Event_ContextMenuItemSelected(QAction* item, int row, int column) {
    // No invite at the row, or no action, leaves everything as it was.
    const ListItemPtr invite = ItemAt(row);
    if (!invite || !item) {
        return;
    }
    if (item->text() == kAcceptInviteLS()) {
        AcceptItem(invite);
    } else if (item->text() == kIgnoreInviteLS()) {
        IgnoreItem(invite);
    }
}

void InviteListController::Event_RowActionRequested(int row) {
    DoRowAction(row);
}

// --- Folder invites ---

FoliteListController::FoliteListController(ListView* view) : InviteListController(view) {
    // The rows are filled at construction, from whatever the application's array holds then.
    LoadInvites();
}

QString FoliteListController::kInviteTipLS() {
    //: The tip over a folder invite; %3 is the device ID on two lines, %4 a line end
    //% "Folder ID: %1%4Device: %2%4Device ID: %3"
    return Text(QT_TRID_NOOP("FoliteListController.kInviteTipLS"),
                u"Folder ID: %1%4Device: %2%4Device ID: %3");
}

void FoliteListController::LoadInvites() {
    const Corvel::Configuration& config = Corvel::AppConfiguration();
    // The configuration is captured by reference and used only while Reload runs its loop.
    Reload<FolderInvite>(
        corvelApp->FolderInvites,
        [&config](const FolderInvite& invite) {
            if (config.FolderIsIgnored(invite.id) || config.DeviceIsIgnored(invite.deviceID)) {
                return true;
            }
            const auto folder = config.GetFolderByID(invite.id);
            // A configured folder that is not yet shared with the offering device stays listed, so
            // the invite can still be accepted for that device.
            return folder && folder->IsSharedWithDevice(invite.deviceID, config.devices);
        },
        [](FolderInvite& invite) {
            invite.expandedText = kInviteTipLS().arg(
                invite.id, invite.deviceName, Corvel::splitDeviceID(invite.deviceID), Corvel::CR());
            invite.rowText = invite.name;
        });
}

void FoliteListController::AcceptInvite(const std::shared_ptr<FolderInvite>& invite) {
    corvelApp->AcceptFolderInvite(invite);
    // When the invite comes back unaccepted, the rows stay as they were and it stays listed.
    if (invite && invite->accepted) {
        LoadInvites();
    }
}

void FoliteListController::IgnoreInvite(const std::shared_ptr<FolderInvite>& invite) {
    if (!invite) {
        return;
    }
    // The folder goes on the ignore list first, so the reload's settled test sees it.
    Corvel::AppConfiguration().IgnoreFolder(invite->id);
    LoadInvites();
}

void FoliteListController::AcceptItem(const ListItemPtr& invite) {
    // A row item of another type is passed over without effect.
    if (const auto folderInvite = std::dynamic_pointer_cast<FolderInvite>(invite)) {
        AcceptInvite(folderInvite);
    }
}

void FoliteListController::IgnoreItem(const ListItemPtr& invite) {
    if (const auto folderInvite = std::dynamic_pointer_cast<FolderInvite>(invite)) {
        IgnoreInvite(folderInvite);
    }
}

// --- Device invites ---

DeviteListController::DeviteListController(ListView* view) : InviteListController(view) {
    LoadInvites();
}

void DeviteListController::LoadInvites() {
    const Corvel::Configuration& config = Corvel::AppConfiguration();
    // An invite from a listed device in another letter case could never be accepted.
    const Corvel::DeviceIndex listed(config.devices);
    Reload<DeviceInvite>(
        corvelApp->DeviceInvites,
        [&](const DeviceInvite& invite) {
            return config.DeviceIsIgnored(invite.id) || listed.NamedBy(invite.id) ||
                   Corvel::IsThisDevice(invite.id);
        },
        [](DeviceInvite& invite) {
            invite.expandedText = CheckedDeviceListItem::DeviceIdTip(invite.id);
            invite.rowText = invite.name;
        });
}

void DeviteListController::AcceptInvite(const std::shared_ptr<DeviceInvite>& invite) {
    corvelApp->AcceptDeviceInvite(invite);
    if (invite && invite->accepted) {
        LoadInvites();
    }
}

void DeviteListController::IgnoreInvite(const std::shared_ptr<DeviceInvite>& invite) {
    if (!invite) {
        return;
    }
    Corvel::AppConfiguration().IgnoreDevice(invite->id);
    LoadInvites();
    // The folder list is reloaded after the ignore because its settled test checks whether the
    // offering device is ignored. Without this step, that list would keep the device's folder
    // invites until its next reload.
    if (FolderInvitesController) {
        FolderInvitesController->LoadInvites();
    }
}

void DeviteListController::AcceptItem(const ListItemPtr& invite) {
    if (const auto deviceInvite = std::dynamic_pointer_cast<DeviceInvite>(invite)) {
        AcceptInvite(deviceInvite);
    }
}

void DeviteListController::IgnoreItem(const ListItemPtr& invite) {
    if (const auto deviceInvite = std::dynamic_pointer_cast<DeviceInvite>(invite)) {
        IgnoreInvite(deviceInvite);
    }
}
