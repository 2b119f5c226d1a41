#pragma once

#include <QString>
#include <QStringView>
#include <QVariantMap>

#include "ui/common/listmodel.h"

// A device's status texts, as the rows hold them and the windows compare them.
namespace DeviceStates {
inline constexpr QStringView Online = u"online";
inline constexpr QStringView Offline = u"offline";
inline constexpr QStringView Paused = u"paused";
inline constexpr QStringView Unknown = u"unknown";
}  // namespace DeviceStates

// One device row: of the main window's device list, which makes it from the device's
// configuration dictionary, and of the folder status window's device list, which fills it
// itself.
class DeviceListItem : public ListItem {
public:
    // The device's configuration dictionary ("deviceID", "name", "addresses", "paused" …).
    QVariantMap data;
    QString id;
    QString Name;
    // The configuration's paused flag; the list does not show it.
    bool Paused = false;
    // The device's status text: "online", "offline", "paused" or "unknown".
    QString State = DeviceStates::Unknown.toString();
};
