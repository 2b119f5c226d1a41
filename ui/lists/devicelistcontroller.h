#pragma once

#include <QHash>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

#include "polling/eventitem.h"
#include "ui/lists/devicelistitem.h"
#include "ui/lists/statuslistcontroller.h"

// The main window's device list: one row per other device of the daemon configuration
// (this device, Corvel::mMyID in any letter case, is left out), its name (its ID when the
// name is empty) in column 0 and a status cell in column 1 that the window paints from
// the row's State: "online", "offline", "paused" or "unknown".
//
// Every configuration notification rebuilds the rows, which start "unknown"; the
// connections poll and the DeviceConnected, DeviceDisconnected, DevicePaused and
// DeviceResumed events set their states. Each time a row's status cell is written, the
// device's state also goes to the open folder status windows
// (App::updateDeviceStatusAppWide).
//
// The context menu edits or removes the device; a row action does nothing.
class DeviceListController : public StatusListController {
public:
    explicit DeviceListController(ListView* view);

    // The row made last for each device ID of the current configuration.
    QHash<QString, std::shared_ptr<DeviceListItem>> ItemLookupDict;

    // A connections notification ("connections": Corvel::ConnectionList), a configuration
    // notification ("devices": the device dictionaries in configuration order) or both.
    // The first configuration notification fills the list, every later one rebuilds it.
    void Update(const QVariantMap& notification);
    void UpdateReload(const QVariantMap& notification);
    // Sets each listed device's state from its connection record: "paused" when paused,
    // else "online" when connected, else "offline". Nothing before the first fill.
    void UpdateConnections(const QVariantMap& notification);
    // A new "unknown" row for the device dictionary, registered in ItemLookupDict unless
    // it is this device's.
    std::shared_ptr<DeviceListItem> DeviceDictToItem(const QVariantMap& device);

    // A device event sets the state of its device's row and of the configuration's record.
    void HandleEvent(const Corvel::EventItem& event) override;
    // The device an event is about ("id" or "device" of its data), empty for other types.
    static QString GetDeviceID(const Corvel::EventItem& event);
    static QString GetDeviceStatusString(const Corvel::EventItem& event);

    QString GetNameOrID(const DeviceListItem& item) const;
    // The dictionaries of the listed devices, in list order.
    QVariantList GetDeviceDictionaries() const;

    // The menu's actions; rows out of range or without a device do nothing.
    void ShowDeviceEdit(int row);
    void RemoveDevice(const DeviceListItem& item);

    static QString kEditDevice();
    static QString kRemoveDevice();
    // "Device ID: %1", the tip of column 0.
    static QString kDeviceIDTip();

    // The tip of column 0 sits left of the column, below the pointer; that of the status
    // column right of the column's edge.
    static constexpr int kNameTipXOffset = -60;
    static constexpr int kNameTipYOffset = 20;
    static constexpr int kStatusTipXOffset = 10;

protected:
    void Event_FillRow(const ListItemPtr& item, int row) override;
    std::optional<::CellTip> Event_CellTipRequested(int row, int column) override;
    void Event_ContextMenuRequested(QMenu* base, int row, int column) override;
    void Event_ContextMenuItemSelected(QAction* item, int row, int column) override;

    QString SortName(const ListItem& item) const override;
    QString SortState(const ListItem& item) const override;
    void FillStatusCell(const ListItem& item, int row) override;

private:
    // Makes the rows of the notification's device dictionaries, in order, and hands each
    // but this device's to take.
    void MakeRows(const QVariantMap& notification,
                  const std::function<void(const std::shared_ptr<DeviceListItem>&)>& take);
    std::shared_ptr<DeviceListItem> RowDevice(int row) const;
};
