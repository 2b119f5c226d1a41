#pragma once

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

#include "ui/common/checkedlist.h"
#include "ui/dialogs/choosedevices.h"
#include "ui/dialogs/choosefolders.h"

// The preferences' lists of ignored devices and folders, shown in the choosers' panels
// (ChooseDevicesContainerControl, ChooseFoldersContainerControl): one checked row per ID
// on the configuration's ignore list, showing the bare ID. Unchecking a row marks its ID to
// be taken off the list, checking it again withdraws the mark. The lists never write the
// configuration; the window asks them on OK:
//
//     mIgnoredFolders = std::make_unique<IgnoredFolderListController>(panel->FolderListbox());
//     panel->SetController(mIgnoredFolders.get());
//     mIgnoredFolders->LoadFolders();
//     ...
//     if (mIgnoredFolders->ItemsWereUnIgnored()) {
//         for (const QString& id : mIgnoredFolders->GetUnignoredFolderIDs()) {
//             config->UnIgnoreFolder(id);
//         }
//     }

// What both lists share: the marks.
class IgnoredListController : public CheckedListController {
public:
    // True when at least one ID is marked to be taken off the ignore list.
    bool ItemsWereUnIgnored() const { return !UnCheckedIDs.isEmpty(); }

protected:
    // Leaves binding the view and the search field to the window.
    explicit IgnoredListController(ListView* view);

    // The marked IDs, each once, in the order the user unchecked them. An ID on the list
    // twice has two rows and one mark: the last toggle of either decides.
    QStringList UnCheckedIDs;

    // A new checked row per ID, in order, added to what is there.
    template <class Item>
    void LoadIDs(const QStringList& ids) {
        for (const QString& id : ids) {
            auto item = std::make_shared<Item>();
            item->Checked = true;
            item->id = id;
            DescribeID(*item);
            AddItem(item);
        }
    }
    // The texts of a row that stands for a bare ID.
    virtual void DescribeID(CheckedListItem& item) const = 0;

    void CheckChanged(const CheckedListItem& item) override;
};

// A device row; its Name is the ID for rows of the ignore list.
class IgnoredDeviceListItem : public CheckedDeviceListItem {};

// The ignored devices. This device's ID, when ignored, gets a row like any other.
class IgnoredDeviceListController : public IgnoredListController {
public:
    explicit IgnoredDeviceListController(ListView* view);

    // The IDs marked to be taken off the ignore list.
    const QStringList& UnCheckedDeviceIDs() const { return UnCheckedIDs; }

    // A checked row per ID of the configuration's ignoredDevices, without looking up names.
    void LoadDevices();
    // A new list of the marked IDs.
    QStringList GetUnIgnoredDeviceIDs() const;
    QString GetNameOrID(const IgnoredDeviceListItem& item) const;

    // Unchecked rows from device dictionaries, as the device chooser makes them, but this
    // device's; the preferences do not use these.
    void Update(const QVariantList& devices);
    std::shared_ptr<IgnoredDeviceListItem> DeviceDictToItem(const QVariantMap& device) const;
    // Always an empty list: the list hands out IDs.
    QVariantList GetDeviceDictionaries() const;

protected:
    void DescribeID(CheckedListItem& item) const override;
    QString ShownText(const CheckedListItem& item) const override;
};

// A folder row; its Label is the ID for rows of the ignore list.
class IgnoredFolderListItem : public CheckedFolderListItem {};

// The ignored folders.
class IgnoredFolderListController : public IgnoredListController {
public:
    explicit IgnoredFolderListController(ListView* view);

    // The IDs marked to be taken off the ignore list.
    const QStringList& UnCheckedFolderIDs() const { return UnCheckedIDs; }

    // A checked row per ID of the configuration's ignoredFolders, without looking up labels;
    // the tip is the bare ID.
    void LoadFolders();
    // A new list of the marked IDs.
    QStringList GetUnignoredFolderIDs() const;
    QString GetLabelOrID(const IgnoredFolderListItem& item) const;

    // Unchecked rows from folder dictionaries, as the folder chooser makes them (labels as
    // given); the preferences do not use these.
    void Update(const QVariantList& folders);
    std::shared_ptr<IgnoredFolderListItem> FolderDictToItem(const QVariantMap& folder) const;

protected:
    void DescribeID(CheckedListItem& item) const override;
    QString ShownText(const CheckedListItem& item) const override;
};
