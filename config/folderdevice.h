#pragma once

#include <QString>
#include <QVariantMap>

namespace Corvel {

// One device a folder is shared with.
class FolderDevice {
public:
    FolderDevice(QString deviceID, QString introducedBy)
        : deviceID(std::move(deviceID)), introducedBy(std::move(introducedBy)) {}

    QVariantMap GetDict() const;
    // See recordfields.h.
    template <class Fields>
    void PutFields(Fields& fields) const;

    QString deviceID;
    // The device that introduced the share; empty when it was made on this machine.
    QString introducedBy;
    QVariantMap unknownKeys;
};

}  // namespace Corvel
