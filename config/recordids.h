#pragma once

#include <QList>
#include <QString>
#include <algorithm>
#include <memory>

namespace Corvel {

class Device;

// Folder and device IDs as edits name them. The daemon keeps an ID as it was written, so two
// records may differ only in letter case, and a peer or an older document may write an ID in
// another case than the one the client holds.

inline bool SameID(const QString& first, const QString& second) {
    return first.compare(second, Qt::CaseInsensitive) == 0;
}

// The record an edit that names `id` acts on: the first with exactly that ID, else the first
// whose ID `same` holds for (by default `id` in another letter case); `last` when there is
// none.
template <class Iterator, class IDOf, class Same>
Iterator FindByID(Iterator first, Iterator last, const QString& id, IDOf idOf, Same same) {
    const Iterator exact =
        std::find_if(first, last, [&](const auto& record) { return idOf(record) == id; });
    if (exact != last) {
        return exact;
    }
    return std::find_if(first, last, [&](const auto& record) { return same(idOf(record)); });
}

template <class Iterator, class IDOf>
Iterator FindByID(Iterator first, Iterator last, const QString& id, IDOf idOf) {
    return FindByID(first, last, id, idOf,
                    [&id](const QString& other) { return SameID(other, id); });
}

// A device ID held anywhere (an edit, a folder's share, an invite) names the listed device
// FindByID finds for it. A folder's share belongs to the device an edit names when both IDs
// name the same listed device, so "DEV-Q" and "dev-q" stay apart while both are listed, and a
// share written "laptop" is the share of the only listed "LAPTOP". Where no listed device has
// the ID in any letter case, IDs are told apart by letter case alone.
using DeviceList = QList<std::shared_ptr<Device>>;

// Null when no listed device has the ID in any letter case.
std::shared_ptr<Device> DeviceNamedBy(const DeviceList& devices, const QString& deviceID);

// Two IDs name one device exactly when their keys are equal: the ID of the listed device each
// names, else the ID in one letter case.
QString DeviceKey(const DeviceList& devices, const QString& deviceID);

// Whether an ID names the device `deviceID` names. The devices are looked at only for IDs
// that differ from it in letter case alone: any other ID names another device or none.
class SameDevice {
public:
    SameDevice(const DeviceList& devices, const QString& deviceID);
    bool operator()(const QString& otherID) const;

private:
    const DeviceList& mDevices;
    QString mID;
};

}  // namespace Corvel
