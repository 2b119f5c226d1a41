#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

namespace Corvel {

// The rate text of a counter between two samples, as the pollers show transfer rates:
// empty before the second sample (updateCount below 2), "0 bps" while the counter stood at
// 0 in both or went back, otherwise BandwidthDisplay of the bytes per second over the
// daemon's own time between the samples ("0 bps" when the two times are the same).
QString TrafficRateText(qint64 updateCount, const QDateTime& previousAt, const QDateTime& at,
                        qint64 previousBytes, qint64 bytes);

// What the daemon reports about the connection to one remote device, with the sample
// before, from which the rates with that device come. Made and updated only by
// Connections; observers read deviceId, connected and paused.
class Connection {
public:
    explicit Connection(const QString& deviceId);

    // Takes one sample: the one before moves into the previous* values first (from the
    // second sample on). A key the sample lacks resets its value, but for "at", which then
    // stays. A value that cannot be read throws, after the keys before it were taken and
    // without counting the sample.
    void UpdateData(const QJsonObject& data);
    void SetPrevious();

    QString inBandwidthTotal() const;
    QString outBandwidthTotal() const;

    // The thirteen values Connections' dictionary holds under the device's ID.
    QVariantMap Values() const;
    // { deviceId: Values() }; empty for this device's own ID.
    QVariantMap GetDictionary() const;
    // The device ID, then one tab-indented line per value; every line ends with CR().
    // Empty for this device's own ID.
    QString GetText() const;

    QString address;
    QDateTime at;
    QString clientVersion;
    bool connected = false;
    QString deviceId;
    qint64 inBytesTotal = 0;
    qint64 outBytesTotal = 0;
    bool paused = false;
    QString previousAddress;
    QDateTime previousAt;
    QString previousClientVersion;
    bool previousConnected = false;
    qint64 previousInBytesTotal = 0;
    qint64 previousOutBytesTotal = 0;
    bool previousPaused = false;
    QString previousType;
    QString type;
    qint64 updateCount = 0;
};

}  // namespace Corvel
