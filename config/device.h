#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class QJsonObject;

namespace Corvel {

class DictReader;

// One remote device of the daemon's configuration.
class Device {
public:
    // A new device: every other setting empty or false.
    Device(QString deviceID, QString name);
    // Reads a device object of the daemon's configuration; a value of the wrong kind throws.
    explicit Device(const QVariantMap& dict);
    // The same from the parsed document.
    explicit Device(const QJsonObject& object);

    // The device object for the daemon: every key read, unknown keys included.
    QVariantMap GetDict() const;
    // See recordfields.h.
    template <class Fields>
    void PutFields(Fields& fields) const;
    // The settings for people to read, one per line, ending with an empty line.
    QString GetText() const;

    QStringList addresses;
    QStringList allowedNetworks;
    QString certName;
    QString compression;
    QString deviceID;
    QString introducedBy;
    bool introducer = false;
    QString name;
    bool paused = false;
    bool skipIntroductionRemovals = false;
    // The device list's status text; the daemon never sees it.
    QString state;
    QVariantMap unknownKeys;

private:
    void read(DictReader& reader);
};

}  // namespace Corvel
