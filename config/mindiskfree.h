#pragma once

#include <QString>
#include <QVariantMap>

namespace Corvel {

class DictReader;

// How much space the daemon keeps free on a disk: an amount in a unit, "%" of the volume
// or "kB"/"KB", "MB", "GB", "TB" in powers of 1000. The unit is kept as the daemon spells it,
// and the amount as the daemon wrote it: a daemon may give a fraction ("value": 2.5), and a
// post must not round it away.
class MinDiskFree {
public:
    MinDiskFree(QString unit, double value) : unit(std::move(unit)), value(value) {}

    // Takes "unit" and "value" from a daemon object where it has them; keys it does not
    // know are kept for GetDict.
    void Read(const QVariantMap& object);
    void Read(DictReader reader);

    // A whole amount is written as an integer, a fraction as it is.
    QVariantMap GetDict() const;
    // See recordfields.h.
    template <class Fields>
    void PutFields(Fields& fields) const;
    // The amount for people to read: "500", "2.5".
    QString ValueText() const;

    QString unit;
    double value;
    QVariantMap unknownKeys;
};

}  // namespace Corvel
