#pragma once

#include <QDateTime>
#include <QString>

#include "polling/eventitem.h"
#include "ui/common/listmodel.h"

namespace Corvel {

// The kind of an activity row. Numbered unlike EventTypes: here 13 is a file started and
// 14 a file finished. A row whose kind was never set holds 0, which is none of these.
enum class ActivityTypes : qint64 {
    DeviceConnected = 1,
    DeviceDisconnected = 2,
    FolderErrors = 9,
    ItemStarted = 13,
    ItemFinished = 14,      // finished without an error
    ItemError = 15,         // finished with an error
    DaemonError = 26,       // one entry of the daemon's error list
    LogInformational = 27,  // also every log level outside the known ones
    LogError = 28,
    LogWarning = 29,
    LogAlert = 30,
    LogCritical = 31,
    LogEmergency = 32,
    LogSuccess = 33,
    LogNotice = 34,
    LogDebug = 35,
};

}  // namespace Corvel

// One row of the activity list: something that happened, with a one-line text (rowText,
// which the search matches), a multi-line text (expandedText, its tip), a kind and a time.
//
// The makers fill a row from a daemon event of their type. They read only the event's data
// and show its values as the daemon sent them, at full length: folder IDs, device names and
// IDs, whole paths. A key that is missing or null reads as "<unknown>" unless a maker says
// otherwise; a value of another kind than text, or an event without data, throws
// (TypeMismatchException, NilObjectException) and leaves the row unfinished.
class ActivityListItem : public ListItem {
public:
    // The moment the row stands for; null when it was given none.
    const QDateTime& Time() const { return mTime; }
    // A null time shows, and sorts as, the moment of this call.
    void SetTime(const QDateTime& time);

    // The shown moment as the user's locale writes a date and its time of day (both in the
    // short style), in the moment's own offset: the activity list's time column.
    QString TimeString() const;
    // The shown moment as "yyyy-MM-dd HH:mm:ss", in its own offset.
    QString SQLTimeText() const;
    // The shown moment in whole seconds since 1970-01-01 00:00 UTC, truncated toward zero:
    // the time column's sort key.
    qint64 SortTime() const { return mSortTime; }

    Corvel::ActivityTypes Type{};

    void MakeDeviceConnectedActivity(const Corvel::EventItem& event);
    void MakeDeviceDisconnectedActivity(const Corvel::EventItem& event);
    void MakeFolderErrorsActivity(const Corvel::EventItem& event);
    void MakeItemFinishedActivity(const Corvel::EventItem& event);
    void MakeItemStartedActivity(const Corvel::EventItem& event);

private:
    QDateTime mTime;
    QDateTime mShown;
    qint64 mSortTime = 0;
    // Made when first asked for: most rows are never shown.
    mutable QString mTimeString;
};
