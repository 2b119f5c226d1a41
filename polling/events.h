#pragma once

#include <QString>
#include <QTimer>
#include <QVariantMap>

#include "daemon/daemonsubject.h"
#include "polling/eventitem.h"
#include "polling/pollingsocket.h"

namespace Corvel {

// The notification of both event polls: {"events": the records of one reply, an EventList}.
QVariantMap EventsNotification(const EventList& events);
// The records under "events": empty when the key is missing; TypeMismatchException when it
// holds anything but an EventList.
EventList EventsOf(const QVariantMap& notification);

// What the daemon's event stream and its rejected events share: one GET at a time, sent
// when a timer asks, its reply read into records that go to the observers of Events.
//
// - Trace lines name the poll ("Corvel.Events.Check state = 0", ".PageReceived",
//   ".ParseEvents", ".Error"); a failure while a reply is handled writes a trace line too
//   and reaches nobody else.
// - Nothing is sent and nobody is told anything once the application is closing.
// - A reply that is not JSON (or not UTF-8) sends nothing and keeps the last records: sending
//   them again would hand every observer the same events twice. JSON that is no array
//   sends nothing either.
// - An element that cannot be read is left out (a trace line says which and why); the
//   others are delivered and lastID keeps every id read, so one bad element neither loses
//   the reply nor stalls the stream on itself.
class EventPoll : public DaemonSubject {
    Q_OBJECT

public:
    // Writes "<poll>.Check state = <state>" on every call, then sends the poll unless the
    // application is closing or a poll is in flight.
    void Check();

    // The records of the last reply that was read, in the daemon's order.
    const EventList& events() const { return mEvents; }
    // The largest event id seen since the last reset; 0 after a socket failure.
    qint64 lastID() const { return *mLastID; }

    // {"events": events()}.
    QVariantMap GetDictionary() const;

    // Makes events() the readable elements of a reply body and raises lastID to the largest
    // id among them. Returns false, changing nothing, when the body is not JSON; throws
    // TypeMismatchException, changing nothing, when it is JSON but not an array.
    bool ParseEvents(const QByteArray& body);

    // Unless the application is closing, calls every observer; one that fails writes a
    // trace line and the next is called all the same.
    void NotifyObservers(const QVariantMap& data) override;

protected:
    // name: the poll's name in trace lines. sharedLastID: where lastID lives when others
    // must reach it; else the poll keeps its own.
    explicit EventPoll(QString name, qint64* sharedLastID = nullptr);

    virtual QString PollUrl() const = 0;
    // Whether a reply of this HTTP status is read at all.
    virtual bool ReadsStatus(qint64 status) const = 0;
    // Who is told of a reply's records.
    virtual SubjectInterface& Audience() = 0;

    void Event_PageReceived(const QString& url, qint64 status, const QByteArray& content) override;
    void Event_Error(const RuntimeException& error) override;

    void TraceFailure(const QString& step, const std::exception& error) const;

    const QString mName;

private:
    EventList mEvents;
    qint64 mOwnLastID = 0;
    qint64* const mLastID;
};

// The daemon's event stream: a long poll of "/rest/events" that asks for the events after
// the largest id seen ("?since=<id>&timeout=2", the daemon waiting up to 2 seconds for one),
// or, while none is known (at start, after a failure, after a restart of the daemon), for
// the daemon's whole backlog. Its lastID is mEventsLastID (daemon/eventcursor.h), which the
// system controller resets when the daemon restarts. A reply is read whatever its status.
class Events final : public EventPoll {
    Q_OBJECT

public:
    static Events* GetInstance();

protected:
    QString PollUrl() const override;
    bool ReadsStatus(qint64 status) const override { return true; }
    SubjectInterface& Audience() override { return *this; }

private:
    Events();
};

// The rejections the daemon still holds (devices and folders offered by peers), polled at
// "/rest/events/rejected". Only a 200 reply is read. Its records go to the observers of
// Events, in the same notification as the stream's; observers registered here are never
// called. The same rejections come back on every poll until the configuration takes or
// ignores them.
class RejectedEvents final : public EventPoll {
    Q_OBJECT

public:
    static RejectedEvents* GetInstance();

protected:
    QString PollUrl() const override;
    bool ReadsStatus(qint64 status) const override { return status == 200; }
    SubjectInterface& Audience() override;

private:
    RejectedEvents();
};

// The repeating timers of the two polls, started when made (by InitTimers at start-up)
// and running until the process ends; each tick asks the poll to Check.
class EventPollTimer : public PollingTimer {
    Q_OBJECT

public:
    void Event_Action() override;

protected:
    EventPollTimer(int periodMs, EventPoll* (*poll)());

private:
    EventPoll* (*mPoll)();
};

class EventsTimer final : public EventPollTimer {
    Q_OBJECT

public:
    static constexpr int kPeriodMs = 3673;
    static EventsTimer* GetInstance();

private:
    EventsTimer();
};

class RejectedEventsTimer final : public EventPollTimer {
    Q_OBJECT

public:
    static constexpr int kPeriodMs = 5101;
    static RejectedEventsTimer* GetInstance();

private:
    RejectedEventsTimer();
};

}  // namespace Corvel
