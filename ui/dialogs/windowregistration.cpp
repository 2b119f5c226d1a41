/*
 * Fills the window hooks with functions that open the device and folder windows. Each function
 * except editFolder shows its window modally over the active window through ShowModal. The
 * edit-folder window is created with no parent and shown directly.
 */
#include "ui/dialogs/windowregistration.h"

#include <QApplication>

#include "core/app.h"
#include "ui/common/showmodal.h"
#include "ui/common/windowhooks.h"
#include "ui/dialogs/devicewindows.h"
#include "ui/dialogs/folderwindows.h"

void RegisterDialogWindows(WindowHooks& hooks) {
    hooks.addDevice = [] {
        ShowModal<AddDeviceWindow>(QApplication::activeWindow(), std::shared_ptr<DeviceInvite>());
    };
    hooks.addDeviceForInvite = [](const std::shared_ptr<DeviceInvite>& invite) {
        ShowModal<AddDeviceWindow>(QApplication::activeWindow(), invite);
    };
    hooks.editDevice = [](const QVariantMap& device) {
        ShowModal<EditDeviceWindow>(QApplication::activeWindow(), device);
    };
    hooks.addFolder = [] {
        // The null invite pointer selects AddFolderWindow's plain constructor; a QString selects
        // the dropped-folder one.
        ShowModal<AddFolderWindow>(QApplication::activeWindow(), std::shared_ptr<FolderInvite>());
    };
    hooks.addDroppedFolder = [](const QString& path) {
        ShowModal<AddFolderWindow>(QApplication::activeWindow(), path);
    };
    hooks.addFolderForInvite = [](const std::shared_ptr<FolderInvite>& invite) {
        ShowModal<AddFolderWindow>(QApplication::activeWindow(), invite);
        // Returns true whatever the window's outcome.
        return true;
    };
    // Not modal: the window lives on its own, beside the main window, until it is closed.
    hooks.editFolder = [](const QVariantMap& folder) {
        // With no parent and no owner here, the window frees itself through the WA_DeleteOnClose
        // that its constructor sets.
        auto* window = new EditFolderWindow(folder);
        window->show();
        corvelApp->BringWindowToFront(window);
    };
}
