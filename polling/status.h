#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "polling/pollingsocket.h"

namespace Corvel {

// The status of one of the daemon's listeners. Nothing fills it yet: the reply's listener
// status is not read.
class ConnectionService {
public:
    // One entry: the connection text, holding "lanAddresses" and "wanAddresses".
    QVariantMap GetDictionary() const;
    // The connection text, then its error and both address lists, indented by tabs; every
    // line ends with CR().
    QString GetText() const;

    QString connection;
    QString error;
    QStringList lanAddresses;
    QStringList wanAddresses;
};

// Polls the daemon's system status (GET /rest/system/status) and keeps its figures. Every
// reply read to the end notifies the observers with all fourteen figures, the ones the
// reply lacked at their earlier values. The reply's "myID" is also this device's mMyID.
//
// Notification keys and kinds: "alloc", "discoveryMethods", "goroutines", "sys", "uptime",
// "urVersionMax" qint64; "cpuPercent" double; "discoveryEnabled", "guiAddressOverridden"
// bool; "myID", "pathSeparator", "tilde" QString; "discoveryErrors" QVariantMap, or no
// value before the daemon has sent one; "startTime" QDateTime (invalid until sent).
class Status : public Poller {
    Q_OBJECT

public:
    static Status* GetInstance();
    // The program uses GetInstance; tests make their own.
    Status();

    // Polls; traces "Corvel.Status.Check state = " and the state.
    void Check();

    QVariantMap Notification() const;

    qint64 alloc = 0;
    QList<ConnectionService> connectionServiceStaus;
    double cpuPercent = 0.0;
    bool discoveryEnabled = false;
    std::optional<QVariantMap> discoveryErrors;
    qint64 discoveryMethods = 0;
    qint64 goroutines = 0;
    bool guiAddressOverridden = false;
    QString myID;
    QString pathSeparator;
    QDateTime startTime;
    qint64 sys = 0;
    QString tilde;
    qint64 uptime = 0;
    qint64 urVersionMax = 0;

protected:
    void ReadReply(const QJsonObject& reply) override;
};

// Polls the status every 4723 ms.
class StatusTimer : public SingletonPollingTimer<StatusTimer, 4723> {
public:
    void Event_Action() override;
};

}  // namespace Corvel
