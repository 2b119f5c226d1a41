#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "polling/pollingsocket.h"

namespace Corvel {

// One device of the daemon's discovery cache.
class Discovered {
public:
    // { deviceId: { "addresses": addresses } }.
    QVariantMap GetDictionary() const;
    // The device ID, "addresses:", then a tab and "address: " before each address; every
    // line ends with CR().
    QString GetText() const;

    QStringList addresses;
    // The member name of the reply, unchanged and not checked.
    QString deviceId;
};

// Polls the daemon's discovery cache (GET /rest/system/discovery). Each reply read to the
// end replaces the cache as a whole and notifies: one key per device ID, holding
// {"addresses": QStringList}; an empty reply gives an empty notification. A device whose
// value is no object (null included) or an address that is no text drops the whole reply.
class Discovery : public Poller {
    Q_OBJECT

public:
    static Discovery* GetInstance();
    // The program uses GetInstance; tests make their own.
    Discovery();

    // Polls; traces "Corvel.Discovery.Check", without the state.
    void Check();

    // The notification made from the cache.
    QVariantMap GetDictionary() const;
    // "Discovery:", then each record's text.
    QString GetText() const;

    QList<Discovered> discoveryCache;

protected:
    void ReadReply(const QJsonObject& reply) override;
};

// Polls the discovery cache every 6607 ms.
class DiscoveryTimer : public SingletonPollingTimer<DiscoveryTimer, 6607> {
public:
    void Event_Action() override;
};

}  // namespace Corvel
