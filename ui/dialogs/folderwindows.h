#pragma once

#include <QDialog>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

#include "config/configuration.h"
#include "ui/dialogs/choosedevices.h"
#include "ui/dialogs/folderpanels.h"

class FolderInvite;
class OKCancelButton;
class QPushButton;

// The add-folder and edit-folder windows: the location, sharing and versioning panels on
// the left, the device chooser on the right, OK and Cancel below it. OK checks the path
// (empty: a warning, then the folder chooser) and the versioning value, then writes the
// folder through the configuration, which notifies its observers and posts.

// What both windows have: the panels, their places, the checks and the reading of the
// panels into the window's folder dictionary.
class FolderWindow : public QDialog {
    Q_OBJECT

public:
    ~FolderWindow() override;

    SelectFolderContainerControl* SelectFolderContainer() const { return mLocation; }
    FolderSharingContainerControl* FolderSharingContainer() const { return mSharing; }
    FolderVersioningContainerControl* FolderVersioningContainerControl1() const {
        return mVersioning;
    }
    ChooseDevicesContainerControl* ChooseDevicesContainer() const { return mChooser; }
    OKCancelButton* AddFolderOKCancelButton() const { return mButtons; }

    // The device chooser's controller; null until the window fills the chooser.
    CheckedDeviceListController* controller() const { return mController.get(); }
    // The configuration's devices as the chooser got them.
    QVariantList devices;
    // The folder OK writes.
    QVariantMap folder;

    // True when the window may save: a path is chosen and the versioning value is valid.
    // An empty path warns and opens the folder chooser.
    bool ValidateFields();
    // Validates and writes the folder; the OK button calls it.
    virtual void SaveFolder() = 0;

    // Write the panels into `folder`.
    void GetNameAndPath();
    void GetSharingSettings();
    void GetVersioning();

    static QString kSelectFolderRequiredLS();

protected:
    FolderWindow(const QString& title, QWidget* parent);

    // Fills the chooser with the configuration's devices, and lays the location panel out
    // without the invite rows.
    void OpenPlain();

    void resizeEvent(QResizeEvent* event) override;
    // The chooser fills the window's right side, the buttons keep to the bottom right.
    virtual void LayOut();

private:
    SelectFolderContainerControl* mLocation;
    FolderSharingContainerControl* mSharing;
    FolderVersioningContainerControl* mVersioning;
    ChooseDevicesContainerControl* mChooser;
    OKCancelButton* mButtons;
    std::unique_ptr<CheckedDeviceListController> mController;
};

// Adds a folder: chosen by the user, dropped on the folder list (taken without the nesting
// questions, which the drop asked), or offered by an invite, which shows the inviting
// device, keeps the invite's folder ID, shares the folder with that device alone and is
// marked accepted once the folder is added. Modal; Cancel writes nothing.
class AddFolderWindow : public FolderWindow {
    Q_OBJECT

public:
    explicit AddFolderWindow(QWidget* parent = nullptr);
    AddFolderWindow(const QString& droppedFolder, QWidget* parent);
    explicit AddFolderWindow(std::shared_ptr<FolderInvite> invite, QWidget* parent = nullptr);

    bool thisIsAnInvitation() const { return folite != nullptr; }
    // Builds a new folder from the panels and adds it (marked on disk, notified, posted).
    void SaveFolder() override;
    // "devices": this device and the checked ones, or the inviting device alone.
    void GetDevices();

    static QString kFolderWindowTitleAddLS();
    static QString kFolderPathInviteHint();

protected:
    void LayOut() override;

private:
    void OpenForInvite();

    const std::shared_ptr<FolderInvite> folite;
};

// Edits a configured folder from a copy of its dictionary; the folder's ID never changes.
// Not modal, deleted once closed. OK hands the configuration only what the user changed
// since the window opened, which it makes on the folder as the daemon holds it then, and
// posts; Remove Folder asks and removes. A folder that left the configuration meanwhile is
// not written: OK says so and closes, Remove closes.
class EditFolderWindow : public FolderWindow {
    Q_OBJECT

public:
    explicit EditFolderWindow(const QVariantMap& folder, QWidget* parent = nullptr);

    QPushButton* RemoveFolderButton() const { return mRemoveButton; }

    // Fills the panels and the chooser's checks from a folder.
    void LoadFolderConfig(const QVariantMap& folderDict);
    // Replaces the folder in the configuration, notifies, posts and closes.
    void SaveFolder() override;
    // "devices": the entries of devices still checked and of devices the chooser does not
    // list, as the folder held them, then an entry for each newly checked device.
    void GetDevices();
    // Asks, removes on confirmation and closes then. Always false.
    bool RemoveFolder();

    static QString kRemoveFolderLS();
    static QString kFolderGoneLS();

protected:
    void LayOut() override;

private:
    QString FolderID() const;
    // The IDs of the folder's device entries, in order.
    QStringList SharedDeviceIDs() const;
    // What OK writes into the folder dictionary, from the panels as they are.
    QVariantMap written();
    // GetDevices with the devices' keys made for the whole of a save.
    void GetDevices(const Corvel::DeviceIndex& keys);
    // What the user changed: what OK writes now against what it would have written for the
    // window as it opened.
    Corvel::FolderChanges changesSinceShown(const Corvel::DeviceIndex& keys) const;

    QVariantMap mShown;

    QPushButton* mRemoveButton;
};
