#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "ui/common/invites.h"
#include "ui/common/listcontroller.h"

// The main window's two invite lists: the devices that asked to connect and the folders
// other devices offered (App::DeviceInvites, App::FolderInvites, kept by the application
// shell). Each list shows the invites still waiting for the user, newest first, and drops
// the settled ones from the application's array as well, whoever settled them. A row
// action or "Accept Invite" hands the invite to the shell (App::AcceptDeviceInvite,
// App::AcceptFolderInvite); "Ignore Invite" puts its ID on the configuration's ignore list.
//
//     folders = std::make_unique<FoliteListController>(window->FolderInvitesListbox);
//     devices = std::make_unique<DeviteListController>(window->DeviceInvitesListBox);
//     devices->FolderInvitesController = folders.get();  // ignoring a device settles its folders
//
// The array, the model and the rows share the invite records, so an add window that marks
// a record accepted is seen here; an accept keeps the record it started with, as the list
// may be rebuilt while the modal window is open.

// What both lists share: column 0 the invite's rowText with its expandedText as tip,
// column 1 empty (the window draws its accept symbol there), the invite as the row's tag,
// the two menu items, and the rebuild.
class InviteListController : public ListController {
public:
    // Rebuilds the rows from the application's array, dropping the settled invites from it.
    virtual void LoadInvites() = 0;
    // Accepts the invite of the row; a row outside the list does nothing.
    void DoRowAction(int row);

    static QString kAcceptInviteLS();
    static QString kIgnoreInviteLS();

protected:
    // Binds the view (the list is its view's controller) with an empty model.
    explicit InviteListController(ListView* view);

    // The invite's row is accepted, or ignored from the menu.
    virtual void AcceptItem(const ListItemPtr& invite) = 0;
    virtual void IgnoreItem(const ListItemPtr& invite) = 0;

    // Walks the invites from the last to the first: one that is settled leaves the array,
    // any other gets its texts from describe and a row, so the rows come newest first.
    // Then App::SetInvitesIcon.
    template <class Invite>
    void Reload(QList<std::shared_ptr<Invite>>& invites,
                const std::function<bool(const Invite&)>& settled,
                const std::function<void(Invite&)>& describe) {
        Model->Items.clear();
        for (qsizetype index = invites.size() - 1; index >= 0; --index) {
            const std::shared_ptr<Invite> invite = invites.at(index);
            if (settled(*invite)) {
                invites.removeAt(index);
            } else {
                describe(*invite);
                Model->AddItem(invite);
            }
        }
        Shown();
    }

    void Event_FillRow(const ListItemPtr& item, int row) override;
    // Column 0: the invite's expandedText; no tip elsewhere.
    std::optional<::CellTip> Event_CellTipRequested(int row, int column) override;
    void Event_ContextMenuRequested(QMenu* base, int row, int column) override;
    void Event_ContextMenuItemSelected(QAction* item, int row, int column) override;
    void Event_RowActionRequested(int row) override;

private:
    // The rows anew from the model, then App::SetInvitesIcon.
    void Shown();
    ListItemPtr ItemAt(int row) const;
};

// The folder invites. An invite is settled once its folder or its offering device is
// ignored, or its folder is configured and shared with the offering device.
class FoliteListController : public InviteListController {
public:
    // Binds the view and loads the invites.
    explicit FoliteListController(ListView* view);

    void LoadInvites() override;
    // App::AcceptFolderInvite, and a reload when the invite came back accepted.
    void AcceptInvite(const std::shared_ptr<FolderInvite>& invite);
    // Ignores the folder (which posts the configuration) and reloads: every invite of that
    // folder leaves, whichever device offered it.
    void IgnoreInvite(const std::shared_ptr<FolderInvite>& invite);

    // The tip: "Folder ID: ", "Device: " and "Device ID: " lines, the ID split on two.
    static QString kInviteTipLS();

protected:
    void AcceptItem(const ListItemPtr& invite) override;
    void IgnoreItem(const ListItemPtr& invite) override;
};

// The device invites. An invite is settled once its device is ignored or configured, or
// it is this device (Corvel::mMyID in any letter case; nothing is while that is empty).
class DeviteListController : public InviteListController {
public:
    // Binds the view and loads the invites; FolderInvitesController is not needed for that.
    explicit DeviteListController(ListView* view);

    // The folder invite list of the same window, which an ignored device also settles
    // invites of. Not owned; set by the window right after making both.
    FoliteListController* FolderInvitesController = nullptr;

    void LoadInvites() override;
    // App::AcceptDeviceInvite, and a reload when the invite came back accepted.
    void AcceptInvite(const std::shared_ptr<DeviceInvite>& invite);
    // Ignores the device (which posts the configuration) and reloads this list, then the
    // folder invite list, whose invites from that device are settled now; without a folder
    // invite list, only this one.
    void IgnoreInvite(const std::shared_ptr<DeviceInvite>& invite);

protected:
    void AcceptItem(const ListItemPtr& invite) override;
    void IgnoreItem(const ListItemPtr& invite) override;
};
