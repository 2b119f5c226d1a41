/*
 * Converts between the event type enumeration and the daemon's type names, and turns one JSON
 * element of the event stream into an EventItem. kTypeNames is indexed by enumeration value, so
 * EventTypeToText is a bounds-checked lookup and TextToEventType is a binary search over the same
 * sorted table. EventItem::Read checks each optional key through present, readInteger and
 * wrongKind, throwing at the first value of the wrong kind.
 */
#include "polling/eventitem.h"

#include <QJsonValue>
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>

#include "core/exceptions.h"
#include "core/formatting.h"

namespace Corvel {

namespace {

// In value order, which is the alphabetical order of the names.
constexpr std::array<QLatin1String, 25> kTypeNames{
    QLatin1String("ConfigSaved"),
    QLatin1String("DeviceConnected"),
    QLatin1String("DeviceDisconnected"),
    QLatin1String("DeviceDiscovered"),
    QLatin1String("DevicePaused"),
    QLatin1String("DeviceRejected"),
    QLatin1String("DeviceResumed"),
    QLatin1String("DownloadProgress"),
    QLatin1String("FolderCompletion"),
    QLatin1String("FolderErrors"),
    QLatin1String("FolderRejected"),
    QLatin1String("FolderScanProgress"),
    QLatin1String("FolderSummary"),
    QLatin1String("ItemFinished"),
    QLatin1String("ItemStarted"),
    QLatin1String("ListenAddressesChanged"),
    QLatin1String("LocalChangeDetected"),
    QLatin1String("LocalIndexUpdated"),
    QLatin1String("LoginAttempt"),
    QLatin1String("RemoteChangeDetected"),
    QLatin1String("RemoteDownloadProgress"),
    QLatin1String("RemoteIndexUpdated"),
    QLatin1String("Starting"),
    QLatin1String("StartupComplete"),
    QLatin1String("StateChanged"),
};

// Every kind check in this file ends here, so each message names the key and the kind it expected.
[[noreturn]] void wrongKind(QLatin1String key, const char* expected) {
    throw TypeMismatchException(
        QStringLiteral("The event's \"%1\" is not %2").arg(key, QLatin1String(expected)));
}

// A JSON number as a 64-bit integer: integers exactly, other numbers without their fraction.
qint64 readInteger(const QJsonValue& value, QLatin1String key) {
    if (!value.isDouble()) {
        wrongKind(key, "a number");
    }
    // toInteger returns the fallback for any number that is not an exact integer in range, so
    // min() serves as a marker. The one value it hides is min() itself, which then takes the
    // truncation path below and still comes back as -2^63.
    constexpr qint64 kNoInteger = std::numeric_limits<qint64>::min();
    if (const qint64 exact = value.toInteger(kNoInteger); exact != kNoInteger) {
        return exact;
    }
    // 2^63 is exact in a double; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    // For example, 12.9 becomes 12, -3.7 becomes -3, and 1e19 is past the limit and throws. NaN
    // and infinities fail isfinite. The lower bound admits exactly -2^63.
    const double whole = std::trunc(value.toDouble());
    if (!std::isfinite(whole) || whole >= kLimit || whole < -kLimit) {
        wrongKind(key, "a 64-bit integer");
    }
    return static_cast<qint64>(whole);
}

// The value under the key; Undefined when it is missing or null.
QJsonValue present(const QJsonObject& object, QLatin1String key) {
    // Folding null into Undefined lets every key in Read treat an explicit null like an absent key
    // with one test.
    const QJsonValue value = object.value(key);
    return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}

}  // namespace

QString EventTypeToText(EventTypes type) {
    const auto index = static_cast<qint64>(type);
    // Any qint64 can be cast into the enumeration, so the range is checked before indexing the
    // table.
    if (index < 0 || index >= qint64(kTypeNames.size())) {
        return {};
    }
    return QString(kTypeNames[size_t(index)]);
}

EventTypes TextToEventType(QStringView name) {
    // The comparator means entry < wanted, so lower_bound yields the first entry not below the
    // name. This depends on kTypeNames being sorted in the order QStringView::compare uses.
    const auto found = std::lower_bound(
        kTypeNames.begin(), kTypeNames.end(), name,
        [](QLatin1String entry, QStringView wanted) { return wanted.compare(entry) > 0; });
    // For example, "StateChange" lands on "StateChanged" but is not equal, so it falls back to
    // ConfigSaved like any unknown name.
    if (found == kTypeNames.end() || name != *found) {
        return EventTypes::ConfigSaved;
    }
    return static_cast<EventTypes>(std::distance(kTypeNames.begin(), found));
}

EventItem EventItem::Read(const QJsonValue& element, qint64* idRead) {
    if (!element.isObject()) {
        throw TypeMismatchException(QStringLiteral("An event is not a JSON object"));
    }
    const QJsonObject object = element.toObject();
    EventItem item;

    constexpr QLatin1String kId("id");
    // A non-numeric id throws before idRead is written, so the caller's value stays as it was.
    if (const QJsonValue value = present(object, kId); !value.isUndefined()) {
        item.id = readInteger(value, kId);
        if (idRead) {
            *idRead = item.id;
        }
    }
    constexpr QLatin1String kGlobalId("globalID");
    if (const QJsonValue value = present(object, kGlobalId); !value.isUndefined()) {
        item.globalID = readInteger(value, kGlobalId);
    }
    constexpr QLatin1String kTime("time");
    if (const QJsonValue value = present(object, kTime); !value.isUndefined()) {
        if (!value.isString()) {
            wrongKind(kTime, "a text");
        }
        item.time = DateFromString(value.toString());
    }
    constexpr QLatin1String kType("type");
    if (const QJsonValue value = present(object, kType); !value.isUndefined()) {
        if (!value.isString()) {
            wrongKind(kType, "a text");
        }
        item.typeName = value.toString();
        item.type = TextToEventType(item.typeName);
    }
    constexpr QLatin1String kData("data");
    if (const QJsonValue value = present(object, kData); !value.isUndefined()) {
        if (!value.isObject()) {
            wrongKind(kData, "an object");
        }
        // The optional is filled only when data is present, so an event without data, or with null
        // data, leaves it empty rather than holding an empty object.
        item.data = value.toObject();
    }
    return item;
}

}  // namespace Corvel
