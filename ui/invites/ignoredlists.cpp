/*
 * Keeps a checked row per ignored ID and the marks of the IDs the user unchecked. LoadDevices and
 * LoadFolders turn each configured ID into a checked row through the shared LoadIDs, and
 * DescribeID fills its texts with the bare ID. CheckChanged updates UnCheckedIDs as rows toggle,
 * and the Get…IDs methods read those marks back. Update builds rows from device or folder
 * dictionaries instead.
 */
#include "ui/invites/ignoredlists.h"

#include "config/configuration.h"
#include "core/app.h"
#include "core/exceptions.h"
#include "core/identifiers.h"

// --- Both lists ---

IgnoredListController::IgnoredListController(ListView* view) : CheckedListController(view) {}

// removeAll on check and the contains test on uncheck keep each ID at most once: unchecking A,
// then B, then checking A again leaves only B marked.
void IgnoredListController::CheckChanged(const CheckedListItem& item) {
    if (item.Checked) {
        UnCheckedIDs.removeAll(item.id);
    } else if (!UnCheckedIDs.contains(item.id)) {
        UnCheckedIDs.append(item.id);
    }
}

// --- Devices ---

IgnoredDeviceListController::IgnoredDeviceListController(ListView* view)
    : IgnoredListController(view) {
    NameTipYOffset = 20;
}

void IgnoredDeviceListController::LoadDevices() {
    LoadIDs<IgnoredDeviceListItem>(Corvel::AppConfiguration().ignoredDevices);
}

void IgnoredDeviceListController::DescribeID(CheckedListItem& item) const {
    auto& device = static_cast<IgnoredDeviceListItem&>(item);
    // Name holds the ID itself, so the row shows the ID through GetNameOrID; the tip is the
    // formatted device ID.
    device.Name = device.id;
    device.rowText = device.id;
    device.expandedText = CheckedDeviceListItem::DeviceIdTip(device.id);
}

// Returns a copy of the marks, in unchecking order.
QStringList IgnoredDeviceListController::GetUnIgnoredDeviceIDs() const {
    return UnCheckedIDs;
}

QString IgnoredDeviceListController::GetNameOrID(const IgnoredDeviceListItem& item) const {
    // An empty name falls back to the ID.
    return item.Name.isEmpty() ? item.id : item.Name;
}

void IgnoredDeviceListController::Update(const QVariantList& devices) {
    for (const QVariant& device : devices) {
        const auto item = DeviceDictToItem(device.toMap());
        // Rows for this device are skipped here, unlike LoadDevices, which lists every ignored ID.
        if (!Corvel::IsThisDevice(item->id)) {
            AddItem(item);
        }
    }
}

std::shared_ptr<IgnoredDeviceListItem> IgnoredDeviceListController::DeviceDictToItem(
    const QVariantMap& device) const {
    auto item = std::make_shared<IgnoredDeviceListItem>();
    item->ReadDeviceDictionary(device);
    return item;
}

QVariantList IgnoredDeviceListController::GetDeviceDictionaries() const {
    return {};
}

// The row text is the name, or the ID when the name is empty.
QString IgnoredDeviceListController::ShownText(const CheckedListItem& item) const {
    return GetNameOrID(static_cast<const IgnoredDeviceListItem&>(item));
}

// --- Folders ---

IgnoredFolderListController::IgnoredFolderListController(ListView* view)
    : IgnoredListController(view) {}

void IgnoredFolderListController::LoadFolders() {
    LoadIDs<IgnoredFolderListItem>(Corvel::AppConfiguration().ignoredFolders);
}

void IgnoredFolderListController::DescribeID(CheckedListItem& item) const {
    auto& folder = static_cast<IgnoredFolderListItem&>(item);
    // Label, row text and tip all hold the bare ID, since no folder configuration is looked up.
    folder.Label = folder.id;
    folder.rowText = folder.id;
    folder.expandedText = folder.id;
}

QStringList IgnoredFolderListController::GetUnignoredFolderIDs() const {
    return UnCheckedIDs;
}

QString IgnoredFolderListController::GetLabelOrID(const IgnoredFolderListItem& item) const {
    // An empty label falls back to the ID.
    return item.Label.isEmpty() ? item.id : item.Label;
}

void IgnoredFolderListController::Update(const QVariantList& folders) {
    for (const QVariant& folder : folders) {
        // Every dictionary becomes a row, with none of the device list's check for this device.
        AddItem(FolderDictToItem(folder.toMap()));
    }
}

std::shared_ptr<IgnoredFolderListItem> IgnoredFolderListController::FolderDictToItem(
    const QVariantMap& folder) const {
    auto item = std::make_shared<IgnoredFolderListItem>();
    item->ReadFolderDictionary(folder);
    return item;
}

QString IgnoredFolderListController::ShownText(const CheckedListItem& item) const {
    return GetLabelOrID(static_cast<const IgnoredFolderListItem&>(item));
}
