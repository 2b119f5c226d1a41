#pragma once

#include <QString>
#include <QVariantMap>

namespace Corvel {

// How much space the daemon keeps free on a disk: an amount in a unit, "%" of the volume
// or "kB"/"KB", "MB", "GB", "TB" in powers of 1000. The unit is kept as the daemon spells it.
class MinDiskFree {
public:
    MinDiskFree(QString unit, qint64 value) : unit(std::move(unit)), value(value) {}

    // Takes "unit" and "value" from a daemon object where it has them; keys it does not
    // know are kept for GetDict.
    void Read(const QVariantMap& object);

    QVariantMap GetDict() const;

    QString unit;
    qint64 value;
    QVariantMap unknownKeys;
};

}  // namespace Corvel
