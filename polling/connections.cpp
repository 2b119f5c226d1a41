/*
 * Polls the daemon's connection list and keeps both the overall byte totals and one shared
 * Connection record per device ID. ReadReply moves the totals into the previous fields, reads
 * "total", then hands "connections" to UpdateConnections. UpdateConnections updates each known
 * record in place or appends a new one and records its position in mIndex. Only after that are
 * observers notified and the reply counted. The rate texts, the dictionary, the JSON and the text
 * dump are all computed on demand from the current and previous totals.
 */
#include "polling/connections.h"

#include <QJsonDocument>

#include "config/jsonreaders.h"
#include "core/app.h"
#include "core/extensions.h"
#include "core/formatting.h"
#include "core/identifiers.h"
#include "daemon/daemonaddress.h"
#include "polling/replyvalues.h"

namespace Corvel {

Connections* Connections::GetInstance() {
    // Built lazily through the lambda on first use. Later calls return the same object.
    return AppSingleton<Connections>::Get([] { return new Connections; });
}

Connections::Connections() : Poller(QStringLiteral("Corvel.Connections")) {}

void Connections::CheckConnections() {
    // StepTrace labels the poll for the trace.
    Poll(StepTrace(u"CheckConnections"), DaemonUrl(QStringLiteral("/rest/system/connections")));
}

void Connections::ReadReply(const QJsonObject& reply) {
    // The move of the sample comes first and stays, should the rest of the reply fail.
    if (updateCount > 0) {
        SetPrevious();
    }
    const auto total = reply.constFind(QStringLiteral("total"));
    // A reply without "total" keeps at and both counters. Since they were just copied into the
    // previous fields, previous and current become equal.
    if (total != reply.constEnd()) {
        const QJsonObject totals = ReplyValue::Object(*total, QStringLiteral("total"));
        ReplyValue::Take(totals, QStringLiteral("at"), at);
        ReplyValue::Take(totals, QStringLiteral("inBytesTotal"), inBytesTotal);
        ReplyValue::Take(totals, QStringLiteral("outBytesTotal"), outBytesTotal);
    }
    const auto entries = reply.constFind(QStringLiteral("connections"));
    if (entries != reply.constEnd()) {
        UpdateConnections(ReplyValue::Object(*entries, QStringLiteral("connections")));
    }
    // Observers are notified before the count rises, so they see the count of earlier replies. At
    // the first reply it is 0 and at the second it is 1, so TrafficRateText gives empty rates for
    // both. The third reply is the first to show a rate.
    NotifyObservers(Notification());
    ++updateCount;
}

void Connections::UpdateConnections(const QJsonObject& entries) {
    Trace(QStringLiteral("Corvel.Connections.UpdateConnections"));
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        const QString deviceId = it.key();
        if (deviceId == mMyID) {
            continue;
        }
        // A value that is not an object is reported under its device ID.
        const QJsonObject data = ReplyValue::Object(it.value(), deviceId);
        const qint64 index = FindDeviceId(deviceId);
        if (index >= 0) {
            connections.at(index)->UpdateData(data);
            continue;
        }
        auto record = std::make_shared<Connection>(deviceId);
        // The record is filled before it is indexed. If UpdateData throws, neither mIndex nor
        // connections gains an entry for the device.
        record->UpdateData(data);
        // The size before the append is the new record's index. With two records already stored,
        // the new one gets index 2.
        mIndex.insert(deviceId, connections.size());
        connections.append(std::move(record));
    }
}

qint64 Connections::FindDeviceId(const QString& deviceId) const {
    // -1 is returned for any ID not yet indexed, including mMyID, which is never added.
    return mIndex.value(deviceId, -1);
}

void Connections::SetPrevious() {
    previousAt = at;
    previousInBytesTotal = inBytesTotal;
    previousOutBytesTotal = outBytesTotal;
}

QString Connections::inBandwidthTotal() const {
    return TrafficRateText(updateCount, previousAt, at, previousInBytesTotal, inBytesTotal);
}

QString Connections::outBandwidthTotal() const {
    return TrafficRateText(updateCount, previousAt, at, previousOutBytesTotal, outBytesTotal);
}

QString Connections::GetInboundBandwidth() const {
    // Called outside ReadReply, so updateCount already includes the latest reply. A rate appears
    // once two replies are counted. Unlike TrafficRateText, no zero or went-back check is made
    // here.
    if (updateCount <= 1) {
        return {};
    }
    return BandwidthDisplay(CalculateBandwidth(previousAt, at, previousInBytesTotal, inBytesTotal));
}

QString Connections::GetOutboundBandwidth() const {
    if (updateCount <= 1) {
        return {};
    }
    return BandwidthDisplay(
        CalculateBandwidth(previousAt, at, previousOutBytesTotal, outBytesTotal));
}

QVariantMap Connections::Notification() const {
    return {
        {QStringLiteral("inBytesTotal"), inBytesTotal},
        {QStringLiteral("outBytesTotal"), outBytesTotal},
        {QStringLiteral("inBandwidthTotal"), inBandwidthTotal()},
        {QStringLiteral("outBandwidthTotal"), outBandwidthTotal()},
        {QStringLiteral("connections"), QVariant::fromValue(connections)},
    };
}

QVariantMap Connections::dictionary(bool datesAsText) const {
    const auto date = [datesAsText](const QDateTime& value) {
        return datesAsText ? QVariant(DumpDateText(value)) : QVariant(value);
    };
    QVariantMap records;
    for (const auto& record : connections) {
        QVariantMap values = record->Values();
        // Only the dates are replaced with their text. All other values stay as Values gives them.
        if (datesAsText) {
            values.insert(QStringLiteral("at"), date(record->at));
            values.insert(QStringLiteral("previousAt"), date(record->previousAt));
        }
        // The records sit in a QVariantMap, so the dump lists them in device ID order, not in the
        // order of the list.
        records.insert(record->deviceId, values);
    }
    return {
        {QStringLiteral("total"),
         QVariantMap{
             {QStringLiteral("at"), date(at)},
             {QStringLiteral("inBytesTotal"), inBytesTotal},
             {QStringLiteral("outBytesTotal"), outBytesTotal},
             {QStringLiteral("inBandwidthTotal"), inBandwidthTotal()},
             {QStringLiteral("outBandwidthTotal"), outBandwidthTotal()},
         }},
        {QStringLiteral("connections"), records},
    };
}

QVariantMap Connections::GetDictionary() const {
    return dictionary(false);
}

QString Connections::GetJSON() const {
    // Uses the text-dated dictionary, so every date appears as DumpDateText shows it.
    return QString::fromUtf8(
        QJsonDocument(Json::ToJsonObject(dictionary(true))).toJson(QJsonDocument::Compact));
}

QString Connections::GetText() const {
    const QString eol = CR();
    QString text = QStringLiteral("Connections:") + eol;
    const auto line = [&](const QString& value) { text += u'\t' + value + eol; };
    line(QStringLiteral("at: ") + DumpDateText(at));
    line(QStringLiteral("inBytesTotal: ") + QString::number(inBytesTotal));
    line(QStringLiteral("outBytesTotal: ") + QString::number(outBytesTotal));
    line(QStringLiteral("inBandwidthTotal: ") + inBandwidthTotal());
    line(QStringLiteral("outBandwidthTotal: ") + outBandwidthTotal());
    // Leaves an empty line between the totals and the records.
    text += eol;
    for (const auto& record : connections) {
        // A record's text already ends every line with eol. Passing it through line adds a tab
        // before its first line and one more eol after it.
        line(record->GetText());
    }
    return text;
}

void ConnectionsTimer::Event_Action() {
    // Each timer tick starts one poll of the shared instance.
    Connections::GetInstance()->CheckConnections();
}

}  // namespace Corvel
