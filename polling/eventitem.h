#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

class QJsonValue;

namespace Corvel {

// The kinds of daemon event, numbered from 0 in alphabetical order of the daemon's type
// names. Routing tables and watched-type lists use the numbers, so they never change.
enum class EventTypes : qint64 {
    ConfigSaved = 0,  // also stands for every type name this client does not know
    DeviceConnected = 1,
    DeviceDisconnected = 2,
    DeviceDiscovered = 3,
    DevicePaused = 4,
    DeviceRejected = 5,
    DeviceResumed = 6,
    DownloadProgress = 7,
    FolderCompletion = 8,
    FolderErrors = 9,
    FolderRejected = 10,
    FolderScanProgress = 11,
    FolderSummary = 12,
    ItemFinished = 13,
    ItemStarted = 14,
    ListenAddressesChanged = 15,
    LocalChangeDetected = 16,
    LocalIndexUpdated = 17,
    LoginAttempt = 18,
    RemoteChangeDetected = 19,
    RemoteDownloadProgress = 20,
    RemoteIndexUpdated = 21,
    Starting = 22,
    StartupComplete = 23,
    StateChanged = 24,
};

// The daemon's name of the type ("StateChanged"), which is also the enumerator's name;
// "" for a value outside the enumeration.
QString EventTypeToText(EventTypes type);

// The type the daemon names, compared exactly (letter case included); ConfigSaved for a
// name the enumeration does not hold, the empty name too.
EventTypes TextToEventType(QStringView name);

// One event of the daemon's stream, the only form in which a daemon event travels inside
// the client: the event pollers make it, the activity tracker routes it, the lists, the
// invite handlers and the status windows read it. A record is made once and not changed
// afterwards; copies are cheap and share the data object.
class EventItem {
public:
    // The event's number in the daemon's stream; the event poll continues after the
    // largest one seen.
    qint64 id = 0;
    qint64 globalID = 0;
    // Null when the event carries no time. Keeps the offset the daemon wrote.
    QDateTime time;
    EventTypes type = EventTypes::ConfigSaved;
    // The type's name as the daemon sent it; empty when the event has none. Tells a real
    // ConfigSaved from a type this client does not know, which reads as ConfigSaved too.
    QString typeName;
    // The type's own keys, as the JSON reader made them; none when the event has no data.
    std::optional<QJsonObject> data;

    // Reads one element of the daemon's event array. Only the keys "id", "globalID",
    // "time", "type" and "data" are read; a missing key, or one holding null, leaves its
    // field at the default. Throws TypeMismatchException when the element is not an object
    // or a key holds a value of another kind (the integers accept any JSON number and drop
    // its fraction), UnsupportedFormatException for a time that is no RFC 3339 timestamp.
    //
    // The id is read first and handed to idRead (when given) before any other key is
    // looked at, so a caller learns the id of an element that then fails.
    static EventItem Read(const QJsonValue& element, qint64* idRead = nullptr);
};

// The records of one reply, in the daemon's order.
using EventList = QList<EventItem>;

}  // namespace Corvel

Q_DECLARE_METATYPE(Corvel::EventList)
