#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>

#include "polling/connection.h"
#include "polling/pollingsocket.h"

namespace Corvel {

// The records of the connections notification: the poller's own, updated in place by
// later replies. Read them with data.value("connections").value<ConnectionList>().
using ConnectionList = QList<std::shared_ptr<Connection>>;

// Polls the daemon's connections (GET /rest/system/connections): the byte totals over all
// connections and one record per remote device the daemon has ever listed, from which it
// derives the transfer rates.
//
// Every reply read to the end notifies with "inBytesTotal", "outBytesTotal" (qint64),
// "inBandwidthTotal", "outBandwidthTotal" (the rate texts, empty for the first two
// replies) and "connections" (ConnectionList, in the order the devices were first
// listed). This device's own ID never gets a record; a device the daemon stops listing
// keeps its record with its last values. The entries of one reply are visited in the
// order of their device IDs.
class Connections : public Poller {
    Q_OBJECT

public:
    static Connections* GetInstance();
    // The program uses GetInstance; tests and the benchmark make their own.
    Connections();

    // Polls; traces "Corvel.Connections.CheckConnections state = " and the state.
    void CheckConnections();

    // The index of the device's record in connections; -1 when it has none.
    qint64 FindDeviceId(const QString& deviceId) const;
    void SetPrevious();
    void UpdateConnections(const QJsonObject& entries);

    // The notification's rate texts (TrafficRateText).
    QString inBandwidthTotal() const;
    QString outBandwidthTotal() const;
    // The plain rate from the second reply on, a counter that went back giving a negative
    // rate; empty before.
    QString GetInboundBandwidth() const;
    QString GetOutboundBandwidth() const;

    QVariantMap Notification() const;

    // Dumps of the whole state. The dictionary holds "total" (at, the counters and the rate
    // texts) and "connections" (each record's values under its device ID); the JSON text is
    // the same with its dates as the text dump shows them. Every line of the text ends
    // with CR().
    QVariantMap GetDictionary() const;
    QString GetJSON() const;
    QString GetText() const;

    QDateTime at;
    ConnectionList connections;
    qint64 inBytesTotal = 0;
    qint64 outBytesTotal = 0;
    QDateTime previousAt;
    qint64 previousInBytesTotal = 0;
    qint64 previousOutBytesTotal = 0;
    // Replies read to the end, counted after their notification.
    qint64 updateCount = 0;

protected:
    void ReadReply(const QJsonObject& reply) override;

private:
    QVariantMap dictionary(bool datesAsText) const;

    // Device ID to index in connections; records are never removed.
    QHash<QString, qsizetype> mIndex;
};

// Polls the connections every 6379 ms.
class ConnectionsTimer : public SingletonPollingTimer<ConnectionsTimer, 6379> {
public:
    void Event_Action() override;
};

}  // namespace Corvel
