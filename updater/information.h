#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>

class QMetaObject;

namespace Zazi {

// Base of the updater's records (the update entry and the binary entry). Their fields are
// Qt properties; that table drives the JSON form, copying, and reading and writing by name.
// A property marked STORED false is computed from others: copying sets it after the
// stored ones, so its setter sees them.
class Information : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool IsValid READ IsValid)

public:
    // Runs the record's own tests again: true when they all pass. InvalidReason then holds
    // the reason of the first test that failed, or nothing.
    bool IsValid();
    QString InvalidReason() const { return mInvalidReason; }

    // Every public, readable and writable property of a text, number or Boolean type under
    // its name; computed and object-valued fields are left out.
    QJsonObject ConvertToJSON() const;

    // Sets each writable property whose name is a key of the object to that key's value,
    // converted to the property's type; objects and arrays are left to the record itself.
    static void JSONToProperties(const QJsonObject& json, QObject* target);

protected:
    Information() = default;

    // The record's tests, first failure first: true when the record is invalid, with the
    // reason filled in. A record without tests is valid.
    virtual bool IsInvalid(QString& reason);

    // Copies the other record's properties into this one (stored ones first, then the
    // computed ones); for the copy constructors. Throws ZaziException when the other is of
    // another class or holds a value that cannot be copied.
    void CopyPropertiesFrom(const Information& other);

private:
    static QVariant CloneValue(const QVariant& value);

    QString mInvalidReason;
};

}  // namespace Zazi
