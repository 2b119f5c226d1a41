#pragma once

#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "config/recordids.h"
#include "ui/common/checkedlist.h"

// The device chooser: the panel of the folder windows in which the user ticks the devices
// a folder is shared with. The window makes the controller on the panel's DeviceListbox,
// binds it (SetController), fills it and reads the checked IDs when it saves:
//
//     mDevices = std::make_unique<CheckedDeviceListController>(panel->DeviceListbox());
//     panel->SetController(mDevices.get());
//     mDevices->Update(config->GetDevicesDict());
//     mDevices->SetCheckedDevicesForFolder(idsOfTheFolder);  // editing a folder
//     ...
//     for (const QString& id : mDevices->GetCheckedDeviceIDs()) ...
//
// This device (Corvel::mMyID) never has a row, yet its ID is among the checked IDs once it
// is known, so a folder saved through the chooser is always shared with this device.

// One device row.
class CheckedDeviceListItem : public CheckedListItem {
public:
    // May be empty: the row then shows the ID.
    QString Name;

    // Name, id, the search text "name (first address) ID:id" and the tip "Device ID: "
    // with the ID on two lines, from a device dictionary ("deviceID", "name",
    // "addresses"); missing keys give empty texts.
    void ReadDeviceDictionary(const QVariantMap& device);
    // The tip for a device ID.
    static QString DeviceIdTip(const QString& deviceID);
    static QString kDeviceIdTipLS();
};

class CheckedDeviceListController : public CheckedListController {
public:
    // Enters this device's ID among the checked IDs when it is known.
    explicit CheckedDeviceListController(ListView* view);

    // IDs checked now but not in the preset, and preset but unchecked now; appended to by
    // each CheckedDevicesChanged.
    QStringList AddedDeviceIDs;
    QStringList RemovedDeviceIDs;
    // The IDs checked now, this device's included.
    QSet<QString> CheckedDeviceIDs;
    // The IDs SetCheckedDevicesForFolder found checked.
    QSet<QString> OriginalCheckedList;

    // Adds a row for each device dictionary in order but this device's; never removes or
    // sorts, so a second call lists every device again.
    void Update(const QVariantList& devices);
    // Adds a row for each configured device (name and ID only, no search text).
    void LoadDevices();
    std::shared_ptr<CheckedDeviceListItem> DeviceDictToItem(const QVariantMap& device) const;
    // Checks the rows of the devices the IDs name (DeviceIDKeys) and keeps them as the
    // original choice; unchecks the others. Call it right after Update, before any filter.
    void SetCheckedDevicesForFolder(const QStringList& deviceIDs);
    // The devices IDs name among the configuration's devices (see recordids.h: a hand-edited
    // configuration may spell a share otherwise than its device); whoever matches the
    // chooser's IDs against a folder's shares compares their keys, so a share that shows
    // ticked is the one kept. Made once for all the IDs a window matches.
    static Corvel::DeviceIndex DeviceIDKeys();
    // The checked device IDs, this device's included, hidden rows too; in no set order.
    QStringList GetCheckedDeviceIDs() const;
    // Fills AddedDeviceIDs and RemovedDeviceIDs; true when the choice differs from the
    // original. This device's ID always counts as added.
    bool CheckedDevicesChanged();
    QString GetNameOrID(const CheckedDeviceListItem& item) const;
    // Always an empty list: the chooser hands out IDs, not dictionaries.
    QVariantList GetDeviceDictionaries() const;

protected:
    QString ShownText(const CheckedListItem& item) const override;
    void CheckChanged(const CheckedListItem& item) override;
    // A row for this device (LoadDevices adds one) is removed again.
    void Event_FillRow(const ListItemPtr& item, int row) override;
};

// The device chooser's panel, 362 × 442: search icon, search field, DeviceListbox. The list
// selects its first row when it gets the focus without a selection, and shades alternate
// rows.
class ChooseDevicesContainerControl : public CheckedListPanel {
    Q_OBJECT

public:
    explicit ChooseDevicesContainerControl(QWidget* parent = nullptr);

    ListView* DeviceListbox() const { return List(); }

    static QString kChooseDevicesListboxTooltip();
    static QString kSearchDeviceForFolderFieldHint();
    static QString kDevicesHeadingLS();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DeviceListbox_GotFocus();
};
