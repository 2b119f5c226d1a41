#include "config/recordids.h"

#include <QStringView>

#include "config/device.h"

namespace Corvel {

namespace {

const QString& idOf(const std::shared_ptr<Device>& device) {
    return device->deviceID;
}

}  // namespace

bool SameID(const QString& first, const QString& second) {
    // Folding costs far more than comparing, and IDs are mostly ASCII. Characters that are the
    // same need no folding, and two ASCII characters fold alike only as one letter in two
    // cases: only what follows the IDs' common beginning is compared folded, and only when it
    // does not begin with two ASCII characters that differ (a surrogate pair is kept whole).
    const auto [firstDiffers, secondDiffers] =
        std::mismatch(first.cbegin(), first.cend(), second.cbegin(), second.cend());
    if (firstDiffers == first.cend() || secondDiffers == second.cend()) {
        return firstDiffers == first.cend() && secondDiffers == second.cend();
    }
    const char16_t one = firstDiffers->unicode();
    const char16_t other = secondDiffers->unicode();
    if (one < 0x80 && other < 0x80) {
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; };
        if (lower(one) != lower(other)) {
            return false;
        }
    }
    qsizetype from = firstDiffers - first.cbegin();
    if (from > 0 && first.at(from - 1).isHighSurrogate()) {
        --from;
    }
    return QStringView(first).sliced(from).compare(QStringView(second).sliced(from),
                                                   Qt::CaseInsensitive) == 0;
}

NamedRecord::NamedRecord(const QString& id, Unlisted unlisted)
    : mState(std::make_shared<State>(State{id, unlisted})) {}

std::shared_ptr<Device> DeviceNamedBy(const DeviceList& devices, const QString& deviceID) {
    const auto found = FindByID(devices.cbegin(), devices.cend(), deviceID, idOf);
    return found != devices.cend() ? *found : nullptr;
}

DeviceIndex::DeviceIndex(const DeviceList& devices) : mDevices(devices) {}

std::shared_ptr<Device> DeviceIndex::NamedBy(const QString& deviceID) const {
    if (!mExact && ++mWalks <= kWalksBeforeLookups) {
        return DeviceNamedBy(mDevices, deviceID);
    }
    const auto lookup = [this](std::optional<Lookup>& made, auto keyOf) -> const Lookup& {
        if (!made) {
            made.emplace();
            made->reserve(mDevices.size());
            for (const std::shared_ptr<Device>& device : std::as_const(mDevices)) {
                const QString key = keyOf(device->deviceID);
                if (!made->contains(key)) {
                    made->insert(key, device);
                }
            }
        }
        return *made;
    };
    const Lookup& exact = lookup(mExact, [](const QString& id) { return id; });
    if (const auto found = exact.constFind(deviceID); found != exact.cend()) {
        return *found;
    }
    return lookup(mFolded, &FoldedID).value(FoldedID(deviceID));
}

QString DeviceIndex::Key(const QString& deviceID) const {
    // An unlisted ID's key cannot be a listed device's: that device would be named by it.
    const std::shared_ptr<Device> device = NamedBy(deviceID);
    return device ? device->deviceID : FoldedID(deviceID);
}

bool DeviceIndex::Same(const QString& first, const QString& second) const {
    return first == second || (SameID(first, second) && Key(first) == Key(second));
}

SameDevice::SameDevice(const DeviceList& devices, const QString& deviceID)
    : mDevices(devices), mID(deviceID) {}

bool SameDevice::operator()(const QString& otherID) const {
    return mDevices.Same(otherID, mID);
}

}  // namespace Corvel
