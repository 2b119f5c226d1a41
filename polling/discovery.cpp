/*
 * Polls the daemon's discovery cache and keeps one Discovered record per device, each holding its
 * address texts. ReadReply builds a complete new list, swaps it in, and then notifies with
 * GetDictionary. That notification merges every record's single-key map into one map. GetText
 * prints a header followed by each record's lines.
 */
#include "polling/discovery.h"

#include "core/extensions.h"
#include "daemon/daemonaddress.h"
#include "polling/replyvalues.h"

namespace Corvel {

QVariantMap Discovered::GetDictionary() const {
    // The address list goes in under a single key, inside a map keyed by the device ID.
    return {{deviceId, QVariantMap{{QStringLiteral("addresses"), addresses}}}};
}

QString Discovered::GetText() const {
    const QString eol = CR();
    QString text = deviceId + eol + QStringLiteral("addresses:") + eol;
    for (const QString& address : addresses) {
        text += QStringLiteral("\taddress: ") + address + eol;
    }
    return text;
}

Discovery* Discovery::GetInstance() {
    return AppSingleton<Discovery>::Get([] { return new Discovery; });
}

Discovery::Discovery() : Poller(QStringLiteral("Corvel.Discovery")) {}

void Discovery::Check() {
    Poll(QStringLiteral("Corvel.Discovery.Check"),
         DaemonUrl(QStringLiteral("/rest/system/discovery")));
}

void Discovery::ReadReply(const QJsonObject& reply) {
    QList<Discovered> cache;
    // The new cache is built apart from the current one. A throw on any member leaves
    // discoveryCache exactly as it was.
    cache.reserve(reply.size());
    for (auto it = reply.constBegin(); it != reply.constEnd(); ++it) {
        Discovered record;
        record.deviceId = it.key();
        const QJsonObject device = ReplyValue::Object(it.value(), record.deviceId);
        const auto addresses = device.constFind(QStringLiteral("addresses"));
        // A device without "addresses" is still kept, with an empty list.
        if (addresses != device.constEnd()) {
            for (const QJsonValue& address :
                 ReplyValue::Array(*addresses, QStringLiteral("addresses"))) {
                record.addresses << ReplyValue::Text(address, QStringLiteral("addresses"));
            }
        }
        cache << record;
    }
    // Replaced as a whole, so devices missing from this reply disappear.
    discoveryCache = std::move(cache);
    NotifyObservers(GetDictionary());
}

QVariantMap Discovery::GetDictionary() const {
    QVariantMap notification;
    for (const Discovered& record : discoveryCache) {
        // Each record contributes one key. Merging them gives a map ordered by device ID.
        notification.insert(record.GetDictionary());
    }
    return notification;
}

QString Discovery::GetText() const {
    QString text = QStringLiteral("Discovery:") + CR();
    for (const Discovered& record : discoveryCache) {
        text += record.GetText();
    }
    return text;
}

void DiscoveryTimer::Event_Action() {
    Discovery::GetInstance()->Check();
}

}  // namespace Corvel
