/*
 * Turns daemon notifications and device events into the main window's device rows. MakeRows builds
 * each row with DeviceDictToItem, which registers it in ItemLookupDict by device ID. The first
 * configuration notification adds the rows and populates the view; later ones hand the new set to
 * Rebuild. Connection records and device events find rows only through that lookup, set State and
 * call UpdateStatusDisplay, which reaches FillStatusCell. Menus and tips resolve their row's item
 * through RowDevice.
 */
#include "ui/lists/devicelistcontroller.h"

#include <QAction>
#include <QMenu>

#include "config/configuration.h"
#include "config/jsonreaders.h"
#include "core/app.h"
#include "core/extensions.h"
#include "core/identifiers.h"
#include "core/texts.h"
#include "polling/connections.h"
#include "ui/common/listview.h"
#include "ui/common/windowhooks.h"

using Corvel::EventItem;
using Corvel::EventTypes;
using Corvel::Text;

namespace {

// Compares case-insensitively, so this device is recognised whatever the letter case of the ID the
// daemon sends.
bool IsThisDevice(const QString& deviceID) {
    return QString::compare(deviceID, Corvel::mMyID, Qt::CaseInsensitive) == 0;
}

}  // namespace

QString DeviceListController::kEditDevice() {
    //% "Edit Device"
    return Text(QT_TRID_NOOP("DeviceListController.kEditDevice"), u"Edit Device");
}

QString DeviceListController::kRemoveDevice() {
    //% "Remove Device"
    return Text(QT_TRID_NOOP("DeviceListController.kRemoveDevice"), u"Remove Device");
}

QString DeviceListController::kDeviceIDTip() {
    //% "Device ID: %1"
    return Text(QT_TRID_NOOP("DeviceListController.kDeviceIDTip"), u"Device ID: %1");
}

DeviceListController::DeviceListController(ListView* view) : StatusListController(view) {}

// --- Rows ---

void DeviceListController::Update(const QVariantMap& notification) {
    // Connections are applied before any configuration in the same notification, so they reach the
    // rows of the previous configuration, while the rebuilt rows start "unknown".
    if (notification.contains(QStringLiteral("connections"))) {
        UpdateConnections(notification);
    }
    if (!notification.contains(QStringLiteral("devices"))) {
        return;
    }
    if (!firstUpdate) {
        UpdateReload(notification);
        return;
    }
    // The first fill adds rows one by one and then populates the view. firstUpdate is cleared only
    // afterwards, so if MakeRows stops with an exception, the next configuration notification
    // tries the first fill again.
    MakeRows(notification, [this](const std::shared_ptr<DeviceListItem>& row) { AddItem(row); });
    PopulateView();
    firstUpdate = false;
}

void DeviceListController::UpdateReload(const QVariantMap& notification) {
    QList<ListItemPtr> rows;
    // Rebuild receives the full list at once rather than row by row.
    MakeRows(notification, [&rows](const std::shared_ptr<DeviceListItem>& row) { rows << row; });
    Rebuild(rows);
}

void DeviceListController::MakeRows(
    const QVariantMap& notification,
    const std::function<void(const std::shared_ptr<DeviceListItem>&)>& take) {
    const QString devicesKey = QStringLiteral("devices");
    const QVariantList dictionaries =
        Corvel::Json::ReadArray(notification.value(devicesKey), devicesKey);
    // Only the rows of this configuration are looked up from now on.
    ItemLookupDict.clear();
    for (const QVariant& dictionary : dictionaries) {
        auto row = DeviceDictToItem(Corvel::Json::ReadObject(dictionary, devicesKey));
        // DeviceDictToItem already keeps this device out of the lookup; this check keeps it out of
        // the list as well.
        if (!IsThisDevice(row->id)) {
            take(row);
        }
    }
}

std::shared_ptr<DeviceListItem> DeviceListController::DeviceDictToItem(const QVariantMap& device) {
    using namespace Corvel::Json;
    auto row = std::make_shared<DeviceListItem>();
    const QString nameKey = QStringLiteral("name");
    const QString idKey = QStringLiteral("deviceID");
    const QString addressesKey = QStringLiteral("addresses");
    const QString pausedKey = QStringLiteral("paused");
    row->Name = ReadText(device.value(nameKey), nameKey);
    row->id = ReadText(device.value(idKey), idKey);
    const QStringList addresses = ReadTextList(device.value(addressesKey), addressesKey);
    row->Paused = ReadBoolean(device.value(pausedKey), pausedKey);
    // Search text: the name, the first address through pwrap, then " ID:" and the ID. A device
    // with no addresses gets an empty first address from QStringList::value.
    row->rowText =
        row->Name + u' ' + row->pwrap(addresses.value(0)) + QStringLiteral(" ID:") + row->id;
    row->data = device;
    if (!IsThisDevice(row->id)) {
        ItemLookupDict.insert(row->id, row);
    }
    return row;
}

void DeviceListController::UpdateConnections(const QVariantMap& notification) {
    if (ItemLookupDict.isEmpty()) {
        return;
    }
    const auto connections =
        notification.value(QStringLiteral("connections")).value<Corvel::ConnectionList>();
    for (const auto& connection : connections) {
        // Null records and this device's record are skipped, as are devices not in the current
        // configuration.
        if (!connection || IsThisDevice(connection->deviceId)) {
            continue;
        }
        const auto row = ItemLookupDict.value(connection->deviceId);
        if (!row) {
            continue;
        }
        // Paused wins over connected: a paused device that is still connected shows "paused".
        if (connection->paused) {
            row->State = DeviceStates::Paused.toString();
        } else if (connection->connected) {
            row->State = DeviceStates::Online.toString();
        } else {
            row->State = DeviceStates::Offline.toString();
        }
        UpdateStatusDisplay(*row);
    }
}

// --- Events ---

QString DeviceListController::GetDeviceID(const EventItem& event) {
    // Connect and disconnect events carry the device under "id", pause and resume events under
    // "device". Any other type returns an empty ID, which HandleEvent ignores.
    QString key;
    switch (event.type) {
        case EventTypes::DeviceConnected:
        case EventTypes::DeviceDisconnected:
            key = QStringLiteral("id");
            break;
        case EventTypes::DevicePaused:
        case EventTypes::DeviceResumed:
            key = QStringLiteral("device");
            break;
        default:
            return {};
    }
    return event.data ? event.data->value(key).toString() : QString();
}

QString DeviceListController::GetDeviceStatusString(const EventItem& event) {
    switch (event.type) {
        // A resumed device is shown "online" until the next connection record or event sets it
        // again.
        case EventTypes::DeviceConnected:
        case EventTypes::DeviceResumed:
            return DeviceStates::Online.toString();
        case EventTypes::DeviceDisconnected:
            return DeviceStates::Offline.toString();
        case EventTypes::DevicePaused:
            return DeviceStates::Paused.toString();
        default:
            return DeviceStates::Unknown.toString();
    }
}

void DeviceListController::HandleEvent(const EventItem& event) {
    const QString deviceID = GetDeviceID(event);
    if (deviceID.isEmpty()) {
        return;
    }
    const auto row = ItemLookupDict.value(deviceID);
    if (!row) {
        return;
    }
    row->State = GetDeviceStatusString(event);
    const App* app = corvelApp;
    if (app && app->config) {
        // The configuration's device record is kept in step, so readers of the configuration see
        // the same state as the row.
        if (const auto device = app->config->GetDeviceByID(deviceID)) {
            device->state = row->State;
        }
    }
    UpdateStatusDisplay(*row);
}

// --- Presentation ---

QString DeviceListController::GetNameOrID(const DeviceListItem& item) const {
    return item.Name.isEmpty() ? item.id : item.Name;
}

QString DeviceListController::SortName(const ListItem& item) const {
    return GetNameOrID(static_cast<const DeviceListItem&>(item));
}

QString DeviceListController::SortState(const ListItem& item) const {
    return static_cast<const DeviceListItem&>(item).State;
}

QVariantList DeviceListController::GetDeviceDictionaries() const {
    QVariantList dictionaries;
    dictionaries.reserve(Model->Items.size());
    for (const ListItemPtr& item : std::as_const(Model->Items)) {
        dictionaries << static_cast<const DeviceListItem&>(*item).data;
    }
    return dictionaries;
}

void DeviceListController::Event_FillRow(const ListItemPtr& item, int row) {
    const auto& device = static_cast<const DeviceListItem&>(*item);
    // Rows made before the daemon told this device's ID leave at their next fill.
    if (IsThisDevice(device.id)) {
        View->RemoveRowAt(row);
        return;
    }
    View->SetCellText(row, 0, GetNameOrID(device));
    TagRow(row, item);
    FillStatusCell(device, row);
}

void DeviceListController::FillStatusCell(const ListItem& item, int row) {
    const auto& device = static_cast<const DeviceListItem&>(item);
    // Column 1 holds no text; the window paints the status from State. Each fill also pushes the
    // state to the rest of the application.
    View->SetCellText(row, 1, QString());
    if (App* app = corvelApp) {
        app->updateDeviceStatusAppWide(device.id, device.State);
    }
}

std::shared_ptr<DeviceListItem> DeviceListController::RowDevice(int row) const {
    // Null for a missing view or a row out of range, so every menu and tip handler can stop on one
    // check.
    if (!View || Extensions::RowOutOfBounds(View, row)) {
        return nullptr;
    }
    return View->RowItemAs<DeviceListItem>(row);
}

std::optional<::CellTip> DeviceListController::Event_CellTipRequested(int row, int column) {
    const auto device = RowDevice(row);
    if (!device) {
        return CellTip();
    }
    // Column 0 shows the ID split by Corvel::splitDeviceID, below and left of the pointer; any
    // other column shows the state text to the right.
    if (column == 0) {
        CellTip().Content = kDeviceIDTip().arg(Corvel::splitDeviceID(device->id));
        CellTip().XOffset = kNameTipXOffset;
        CellTip().YOffset = kNameTipYOffset;
    } else {
        CellTip().Content = device->State;
        CellTip().XOffset = kStatusTipXOffset;
    }
    return CellTip();
}

void DeviceListController::Event_ContextMenuRequested(QMenu* base, int row, int) {
    // Rows without a device get no items added to the menu.
    if (!RowDevice(row)) {
        return;
    }
    base->addAction(kEditDevice());
    base->addAction(kRemoveDevice());
}

void DeviceListController::Event_ContextMenuItemSelected(QAction* item, int row, int) {
    const auto device = RowDevice(row);
    if (!device || !item) {
        return;
    }
    // The chosen action is matched by its caption, so the texts added in
    // Event_ContextMenuRequested and compared here come from the same functions.
    if (item->text() == kEditDevice()) {
        ShowDeviceEdit(row);
    } else if (item->text() == kRemoveDevice()) {
        RemoveDevice(*device);
    }
}

void DeviceListController::ShowDeviceEdit(int row) {
    const auto device = RowDevice(row);
    const auto& open = WindowHooks::GetInstance().editDevice;
    if (device && open) {
        open(device->data);
    }
}

void DeviceListController::RemoveDevice(const DeviceListItem& item) {
    // Hands only the device ID to Corvel::AskUserRemoveDevice; the row itself is not touched here.
    Corvel::AskUserRemoveDevice(item.id);
}
