#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

class DeviceInvite;
class FolderInvite;

// How code opens the windows of a folder it may not include (a list opening a dialog, the
// application shell opening the preferences), and how the shell reaches the main window's
// lists. Each member is filled at start-up by the window's own code or by the program;
// tests put recording fakes in. An empty member means the window is not part of this
// program (or this test): callers check before they call.
//
//     if (const auto& open = WindowHooks::GetInstance().folderStatus) {
//         open(folderDictionary);
//     }
struct WindowHooks {
    // The one set the program uses.
    static WindowHooks& GetInstance();

    // --- Windows. Each call makes a new window. ---

    // The preferences window, modal; it reads App::advancedPrefsAvailable when it opens.
    std::function<void()> preferences;
    // The activity window, not modal.
    std::function<void()> activityWindow;
    // The add-device and add-folder windows, modal, for a device or folder chosen by the user.
    std::function<void()> addDevice;
    std::function<void()> addFolder;
    // The add-folder window for a folder the user dropped on the folder list, modal, given
    // the dropped folder's path.
    std::function<void(const QString& path)> addDroppedFolder;
    // The add-device window filled from an invite, modal: returns once it has closed; a save
    // sets the invite's accepted.
    std::function<void(const std::shared_ptr<DeviceInvite>& invite)> addDeviceForInvite;
    // The add-folder window filled from an invite, modal: returns once it has closed, false
    // when no window could be made; a save sets the invite's accepted.
    std::function<bool(const std::shared_ptr<FolderInvite>& invite)> addFolderForInvite;
    // The status window of a folder, not modal; given the folder's configuration dictionary
    // ("id", "path", "label" …).
    std::function<void(const QVariantMap& folder)> folderStatus;
    // The edit-folder window for a folder's configuration dictionary, not modal.
    std::function<void(const QVariantMap& folder)> editFolder;
    // The edit-device window for a device's configuration dictionary, modal.
    std::function<void(const QVariantMap& device)> editDevice;

    // --- The main window's lists. ---

    // Reload the device and folder invite lists from App::DeviceInvites and
    // App::FolderInvites (which drops the invites that no longer apply).
    std::function<void()> reloadDeviceInvites;
    std::function<void()> reloadFolderInvites;
    // Marks a folder's row in the folder list paused or not.
    std::function<void(const QString& folderID, bool paused)> folderPauseStatusUpdate;
};
