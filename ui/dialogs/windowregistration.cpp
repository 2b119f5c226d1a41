#include "ui/dialogs/windowregistration.h"

#include <QApplication>
#include <QPointer>

#include "core/app.h"
#include "ui/common/windowhooks.h"
#include "ui/dialogs/devicewindows.h"
#include "ui/dialogs/folderwindows.h"

namespace {

// Shows a new window modally over the active one. The window is deleted afterwards unless
// its parent took it along while it was open.
template <class Window, class... Arguments>
void showModal(const Arguments&... arguments) {
    QPointer<Window> window = new Window(arguments..., QApplication::activeWindow());
    window->exec();
    delete window.data();
}

}  // namespace

void RegisterDialogWindows(WindowHooks& hooks) {
    hooks.addDevice = [] { showModal<AddDeviceWindow>(std::shared_ptr<DeviceInvite>()); };
    hooks.addDeviceForInvite = [](const std::shared_ptr<DeviceInvite>& invite) {
        showModal<AddDeviceWindow>(invite);
    };
    hooks.editDevice = [](const QVariantMap& device) { showModal<EditDeviceWindow>(device); };
    hooks.addFolder = [] { showModal<AddFolderWindow>(std::shared_ptr<FolderInvite>()); };
    hooks.addDroppedFolder = [](const QString& path) { showModal<AddFolderWindow>(path); };
    hooks.addFolderForInvite = [](const std::shared_ptr<FolderInvite>& invite) {
        showModal<AddFolderWindow>(invite);
        return true;
    };
    // Not modal: the window lives on its own, beside the main window, until it is closed.
    hooks.editFolder = [](const QVariantMap& folder) {
        auto* window = new EditFolderWindow(folder);
        window->show();
        corvelApp->BringWindowToFront(window);
    };
}
