#include "config/recordids.h"

#include "config/device.h"

namespace Corvel {

namespace {

const QString& idOf(const std::shared_ptr<Device>& device) {
    return device->deviceID;
}

}  // namespace

std::shared_ptr<Device> DeviceNamedBy(const DeviceList& devices, const QString& deviceID) {
    const auto found = FindByID(devices.cbegin(), devices.cend(), deviceID, idOf);
    return found != devices.cend() ? *found : nullptr;
}

QString DeviceKey(const DeviceList& devices, const QString& deviceID) {
    // An unlisted ID's key cannot be a listed device's: that device would be named by it.
    const std::shared_ptr<Device> device = DeviceNamedBy(devices, deviceID);
    return device ? device->deviceID : deviceID.toCaseFolded();
}

SameDevice::SameDevice(const DeviceList& devices, const QString& deviceID)
    : mDevices(devices), mID(deviceID) {}

bool SameDevice::operator()(const QString& otherID) const {
    if (otherID == mID) {
        return true;
    }
    return SameID(otherID, mID) && DeviceKey(mDevices, otherID) == DeviceKey(mDevices, mID);
}

}  // namespace Corvel
