#pragma once

// What the activity tests share: an application object whose event handlers record, lists
// that record what the tracker hands them, and events written in the daemon's JSON.

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <stdexcept>

#include "core/app.h"
#include "polling/events.h"
#include "ui/lists/activitytracker.h"

namespace TrackerFixture {

// Everything the tracker handed on, in order: "<receiver> <type> <id>"; the lists add
// "(<n> rows)", the rows made since StartJournal when the event reached them.
inline QStringList& Journal() {
    static QStringList journal;
    return journal;
}

inline qsizetype& RowsBefore() {
    static qsizetype rows = 0;
    return rows;
}

inline QList<ListItemPtr> RowsSinceStart() {
    return ActivityTracker::GetInstance()->List->Items.mid(RowsBefore());
}

inline QStringList RowTextsSinceStart() {
    QStringList texts;
    for (const ListItemPtr& row : RowsSinceStart()) {
        texts << row->rowText;
    }
    return texts;
}

inline void StartJournal() {
    Journal().clear();
    RowsBefore() = ActivityTracker::GetInstance()->List->Items.size();
}

inline void Record(const QString& receiver, const Corvel::EventItem& event,
                   const QString& more = {}) {
    Journal() << QStringLiteral("%1 %2 %3%4")
                     .arg(receiver, Corvel::EventTypeToText(event.type))
                     .arg(event.id)
                     .arg(more);
}

class RecordingApp : public App {
public:
    using App::App;
    void HandleDeviceInvite(const Corvel::EventItem& event) override {
        Record(QStringLiteral("device invite"), event);
    }
    void HandleFolderInvite(const Corvel::EventItem& event) override {
        Record(QStringLiteral("folder invite"), event);
    }
    void HandleFolderCompletionEvent(const Corvel::EventItem& event) override {
        Record(QStringLiteral("completion"), event);
    }
};

// A list that notes each event and, for an event whose id is failingId, then fails.
class RecordingList : public ActivityEventReceiver {
public:
    explicit RecordingList(QString name) : mName(std::move(name)) {}
    qint64 failingId = -1;
    void HandleEvent(const Corvel::EventItem& event) override {
        Record(mName, event, QStringLiteral(" (%1 rows)").arg(RowsSinceStart().size()));
        if (event.id == failingId) {
            throw std::runtime_error("the list failed");
        }
    }

private:
    QString mName;
};

// Records read from a JSON array of daemon events.
inline Corvel::EventList Read(const QByteArray& json) {
    Corvel::EventList events;
    for (const QJsonValue& element : QJsonDocument::fromJson(json).array()) {
        events << Corvel::EventItem::Read(element);
    }
    return events;
}

// Hands the records to the observers of the event stream, as a poll's reply does.
inline void Deliver(const QByteArray& json) {
    Corvel::Events::GetInstance()->NotifyObservers(Corvel::EventsNotification(Read(json)));
}

}  // namespace TrackerFixture
