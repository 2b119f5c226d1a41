/*
 * Builds device rows for the folder windows' chooser, either from device dictionaries or from the
 * configuration. It keeps the ticked IDs in a set that the check events update, and compares that
 * set with the preset choice to report additions and removals. This device's ID enters the set at
 * construction, and its row is kept out twice over: Update skips it, and Event_FillRow drops any
 * such row that still reaches the view. The panel hooks the list's focus to select a first row,
 * and tints alternate rows.
 */
#include "ui/dialogs/choosedevices.h"

#include <QEvent>
#include <QStringBuilder>

#include "config/configuration.h"
#include "core/app.h"
#include "core/identifiers.h"
#include "core/texts.h"
#include "ui/common/listview.h"
#include "ui/common/rowtint.h"

using Corvel::Text;

void CheckedDeviceListItem::ReadDeviceDictionary(const QVariantMap& device) {
    Name = device.value(QStringLiteral("name")).toString();
    id = device.value(QStringLiteral("deviceID")).toString();
    const QStringList addresses = device.value(QStringLiteral("addresses")).toStringList();
    const QString firstAddress = addresses.isEmpty() ? QString() : addresses.first();
    // The search text joins the name, the wrapped first address (empty when there is none) and the
    // ID, so a search can hit any of them.
    rowText = Name % u' ' % ListItem::pwrap(firstAddress) % u" ID:" % id;
    expandedText = DeviceIdTip(id);
}

QString CheckedDeviceListItem::DeviceIdTip(const QString& deviceID) {
    return kDeviceIdTipLS().arg(Corvel::splitDeviceID(deviceID));
}

QString CheckedDeviceListItem::kDeviceIdTipLS() {
    //: The tip over a device's name; %1 is its ID on two lines
    //% "Device ID: %1"
    return Text(QT_TRID_NOOP("CheckedDeviceListItem.kDeviceIdTipLS"), u"Device ID: %1");
}

CheckedDeviceListController::CheckedDeviceListController(ListView* view)
    : CheckedListController(view) {
    NameTipYOffset = 20;
    // An empty ID would end up in the folder's device list.
    if (!Corvel::mMyID.isEmpty()) {
        CheckedDeviceIDs.insert(Corvel::mMyID);
    }
}

void CheckedDeviceListController::Update(const QVariantList& devices) {
    for (const QVariant& device : devices) {
        const auto item = DeviceDictToItem(device.toMap());
        // This device is filtered by the item's ID after the dictionary has been read.
        if (!Corvel::IsThisDevice(item->id)) {
            AddItem(item);
        }
    }
}

void CheckedDeviceListController::LoadDevices() {
    for (const auto& device : Corvel::Configuration::GetInstance()->devices) {
        auto item = std::make_shared<CheckedDeviceListItem>();
        item->Name = device->name;
        item->id = device->deviceID;
        item->expandedText = CheckedDeviceListItem::DeviceIdTip(item->id);
        AddItem(item);
    }
}

std::shared_ptr<CheckedDeviceListItem> CheckedDeviceListController::DeviceDictToItem(
    const QVariantMap& device) const {
    auto item = std::make_shared<CheckedDeviceListItem>();
    item->ReadDeviceDictionary(device);
    return item;
}

void CheckedDeviceListController::SetCheckedDevicesForFolder(const QStringList& deviceIDs) {
    // One index serves every ID and every row in this call.
    const Corvel::DeviceIndex keys = DeviceIDKeys();
    QSet<QString> shared;
    for (const QString& id : deviceIDs) {
        // Keys rather than raw IDs, so a folder's share spelled otherwise than its configured
        // device still finds that device's row.
        shared.insert(keys.Key(id));
    }
    // The predicate decides each row's check by its key; PresetChecks is also handed the checked
    // and original sets.
    PresetChecks([&](const CheckedListItem& item) { return shared.contains(keys.Key(item.id)); },
                 CheckedDeviceIDs, OriginalCheckedList);
}

Corvel::DeviceIndex CheckedDeviceListController::DeviceIDKeys() {
    return Corvel::DeviceIndex(Corvel::Configuration::GetInstance()->devices);
}

QStringList CheckedDeviceListController::GetCheckedDeviceIDs() const {
    return CheckedDeviceIDs.values();
}

bool CheckedDeviceListController::CheckedDevicesChanged() {
    // AppendChanges is given the lists to append to; they are not cleared here, so repeated calls
    // accumulate entries.
    return AppendChanges(CheckedDeviceIDs, OriginalCheckedList, AddedDeviceIDs, RemovedDeviceIDs);
}

QString CheckedDeviceListController::GetNameOrID(const CheckedDeviceListItem& item) const {
    // An empty name falls back to the ID, as for a device configured without a name.
    return item.Name.isEmpty() ? item.id : item.Name;
}

QVariantList CheckedDeviceListController::GetDeviceDictionaries() const {
    return {};
}

QString CheckedDeviceListController::ShownText(const CheckedListItem& item) const {
    return GetNameOrID(static_cast<const CheckedDeviceListItem&>(item));
}

void CheckedDeviceListController::CheckChanged(const CheckedListItem& item) {
    // An empty ID never enters the set; unchecking removes the ID whatever it is.
    if (item.Checked && !item.id.isEmpty()) {
        CheckedDeviceIDs.insert(item.id);
    } else {
        CheckedDeviceIDs.remove(item.id);
    }
}

void CheckedDeviceListController::Event_FillRow(const ListItemPtr& item, int row) {
    // The row is removed before the base fills it, so this device never shows, even when
    // LoadDevices added it.
    if (Corvel::IsThisDevice(static_cast<const CheckedDeviceListItem&>(*item).id)) {
        View->RemoveRowAt(row);
        return;
    }
    CheckedListController::Event_FillRow(item, row);
}

ChooseDevicesContainerControl::ChooseDevicesContainerControl(QWidget* parent)
    : CheckedListPanel({.size = {362, 442},
                        .searchFieldLeft = 31,
                        .searchFieldRightMargin = 15,
                        .heading = kDevicesHeadingLS(),
                        .listTip = kChooseDevicesListboxTooltip(),
                        .searchHint = kSearchDeviceForFolderFieldHint(),
                        .listFirstInTabOrder = true},
                       parent) {
    setObjectName(QStringLiteral("ChooseDevicesContainerControl"));
    DeviceListbox()->setObjectName(QStringLiteral("DeviceListbox"));
    // The panel watches its own list to catch focus-in without subclassing the list.
    DeviceListbox()->installEventFilter(this);
    DeviceListbox()->SetCellBackgroundPaint(RowTintPainter());
}

bool ChooseDevicesContainerControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DeviceListbox() && event->type() == QEvent::FocusIn) {
        DeviceListbox_GotFocus();
    }
    // Events always pass on to the base filter, so its handling still runs.
    return CheckedListPanel::eventFilter(watched, event);
}

void ChooseDevicesContainerControl::DeviceListbox_GotFocus() {
    ListView* list = DeviceListbox();
    // Only a non-empty list without a selection gets row 0, so focus coming back keeps the user's
    // choice.
    if (list->rowCount() > 0 && list->SelectedRow() < 0) {
        list->selectRow(0);
    }
}

QString ChooseDevicesContainerControl::kChooseDevicesListboxTooltip() {
    //% "Select devices to corvel this folder with"
    return Text(QT_TRID_NOOP("ChooseDevicesContainerControl.kChooseDevicesListboxTooltip"),
                u"Select devices to corvel this folder with");
}

QString ChooseDevicesContainerControl::kSearchDeviceForFolderFieldHint() {
    //% "Search for devices to share this folder with"
    return Text(QT_TRID_NOOP("ChooseDevicesContainerControl.kSearchDeviceForFolderFieldHint"),
                u"Search for devices to share this folder with");
}

QString ChooseDevicesContainerControl::kDevicesHeadingLS() {
    //% "Devices"
    return Text(QT_TRID_NOOP("ChooseDevicesContainerControl.kDevicesHeadingLS"), u"Devices");
}
