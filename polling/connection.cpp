/*
 * Holds one remote device's connection sample and the sample before it, and turns the two into
 * transfer-rate texts and dumps. UpdateData first copies the current values into the previous*
 * fields through SetPrevious, then reads the new reply values over the current ones. The in and
 * out rate getters pass both byte counters and both times to TrafficRateText. Values feeds both
 * GetDictionary and the Connections dump, while GetText builds its own lines. Both return nothing
 * for the ID held in mMyID.
 */
#include "polling/connection.h"

#include "config/recordtext.h"
#include "core/extensions.h"
#include "core/formatting.h"
#include "core/identifiers.h"
#include "polling/pollingsocket.h"
#include "polling/replyvalues.h"

namespace Corvel {

QString TrafficRateText(qint64 updateCount, const QDateTime& previousAt, const QDateTime& at,
                        qint64 previousBytes, qint64 bytes) {
    // updateCount is the number of samples counted so far. At 0 or 1 there is no earlier sample to
    // compare against, so the result is empty rather than a rate.
    if (updateCount < 2) {
        return {};
    }
    // For example, previousBytes 500 and bytes 300 means the counter went back, so this shows
    // BandwidthDisplay(0.0) instead of a negative rate. With previousBytes 1000 and bytes 5000,
    // the 4000 bytes gained go on to CalculateBandwidth with both times.
    if ((previousBytes == 0 && bytes == 0) || bytes < previousBytes) {
        return BandwidthDisplay(0.0);
    }
    return BandwidthDisplay(CalculateBandwidth(previousAt, at, previousBytes, bytes));
}

// The clock read in UTC: the same moment as local time, without the time-zone lookup that
// makes a reply listing a thousand new devices several times slower.
Connection::Connection(const QString& id)
    : at(QDateTime::currentDateTimeUtc()),
      deviceId(id),
      previousAt(QDateTime::currentDateTimeUtc()) {}

void Connection::UpdateData(const QJsonObject& data) {
    using ReplyValue::Take;
    using ReplyValue::TakeOrReset;
    // The first sample skips the move, so the previous* fields keep their defaults and previousAt
    // keeps the construction time. From the second sample on, the move must come before the reads,
    // or the previous values would hold the new sample.
    if (updateCount >= 1) {
        SetPrevious();
    }
    TakeOrReset(data, QStringLiteral("address"), address);
    Take(data, QStringLiteral("at"), at);
    TakeOrReset(data, QStringLiteral("clientVersion"), clientVersion);
    TakeOrReset(data, QStringLiteral("connected"), connected);
    TakeOrReset(data, QStringLiteral("inBytesTotal"), inBytesTotal);
    TakeOrReset(data, QStringLiteral("outBytesTotal"), outBytesTotal);
    TakeOrReset(data, QStringLiteral("paused"), paused);
    TakeOrReset(data, QStringLiteral("type"), type);
    // The count rises only after every key was read. A throw leaves it unchanged, but the move
    // made at the top stays.
    ++updateCount;
}

void Connection::SetPrevious() {
    previousAddress = address;
    previousAt = at;
    previousClientVersion = clientVersion;
    previousConnected = connected;
    previousInBytesTotal = inBytesTotal;
    previousOutBytesTotal = outBytesTotal;
    previousPaused = paused;
    previousType = type;
}

// Reflects the last two samples at the time of the call, because nothing is cached.
QString Connection::inBandwidthTotal() const {
    return TrafficRateText(updateCount, previousAt, at, previousInBytesTotal, inBytesTotal);
}

QString Connection::outBandwidthTotal() const {
    return TrafficRateText(updateCount, previousAt, at, previousOutBytesTotal, outBytesTotal);
}

QVariantMap Connection::Values() const {
    return {
        {QStringLiteral("address"), address},
        {QStringLiteral("at"), at},
        {QStringLiteral("clientVersion"), clientVersion},
        {QStringLiteral("connected"), connected},
        {QStringLiteral("inBytesTotal"), inBytesTotal},
        {QStringLiteral("outBytesTotal"), outBytesTotal},
        {QStringLiteral("paused"), paused},
        {QStringLiteral("type"), type},
        {QStringLiteral("previousAt"), previousAt},
        {QStringLiteral("previousInBytesTotal"), previousInBytesTotal},
        {QStringLiteral("previousOutBytesTotal"), previousOutBytesTotal},
        {QStringLiteral("inBandwidthTotal"), inBandwidthTotal()},
        {QStringLiteral("outBandwidthTotal"), outBandwidthTotal()},
    };
}

QVariantMap Connection::GetDictionary() const {
    // Compared against mMyID on every call, so a record with that ID dumps as an empty map.
    if (deviceId == mMyID) {
        return {};
    }
    return {{deviceId, Values()}};
}

QString Connection::GetText() const {
    if (deviceId == mMyID) {
        return {};
    }
    const QString eol = CR();
    // Each value line gets a leading tab. The device ID line goes in without one.
    const auto line = [&eol](const QString& text) { return u'\t' + text + eol; };
    return deviceId + eol + line(QStringLiteral("address: ") + address) +
           line(QStringLiteral("at: ") + DumpDateText(at)) +
           line(QStringLiteral("clientVersion: ") + clientVersion) +
           line(QStringLiteral("connected: ") + BooleanText(connected)) +
           line(QStringLiteral("inBytesTotal: ") + QString::number(inBytesTotal)) +
           line(QStringLiteral("outBytesTotal: ") + QString::number(outBytesTotal)) +
           line(QStringLiteral("inBandwidthTotal: ") + inBandwidthTotal()) +
           line(QStringLiteral("outBandwidthTotal: ") + outBandwidthTotal()) +
           line(QStringLiteral("paused: ") + BooleanText(paused)) +
           line(QStringLiteral("type: ") + type);
}

}  // namespace Corvel
