/*
 * Implements the two daemon event polls and the notification shape they share. Check sends a GET
 * built by PollUrl. Event_PageReceived filters by ReadsStatus, ParseEvents fills mEvents and
 * raises the last id, and the records go to Audience, which for RejectedEvents is the Events
 * singleton. Events keeps its last id in mEventsLastID so the cursor can be reset from elsewhere.
 * The timers hold a function returning the poll, called on each tick.
 */
#include "polling/events.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

#include "core/app.h"
#include "core/appsingleton.h"
#include "core/exceptions.h"
#include "daemon/eventcursor.h"

namespace Corvel {

namespace {

// Built once on first use; the writer and the reader of notifications share it, so the key cannot
// differ between them.
const QString& eventsKey() {
    static const QString key = QStringLiteral("events");
    return key;
}

}  // namespace

QVariantMap EventsNotification(const EventList& events) {
    return {{eventsKey(), QVariant::fromValue(events)}};
}

EventList EventsOf(const QVariantMap& notification) {
    const auto found = notification.constFind(eventsKey());
    if (found == notification.cend()) {
        return {};
    }
    // Matching the exact metatype rejects anything else stored under the key, instead of letting
    // value<> convert it or return a default-constructed list.
    if (found->metaType() != QMetaType::fromType<EventList>()) {
        throw TypeMismatchException(
            QStringLiteral("The notification's events are no event records"));
    }
    return found->value<EventList>();
}

EventPoll::EventPoll(QString name, qint64* sharedLastID)
    : mName(std::move(name)), mLastID(sharedLastID ? sharedLastID : &mOwnLastID) {}

void EventPoll::Check() {
    Trace(mName + QStringLiteral(".Check state = ") + QString::number(qint64(state())));
    if (App::isClosing() || state() == States::Busy) {
        return;
    }
    SetDaemonHeaders(DaemonHeaders::KeyOnly);
    Send(QStringLiteral("GET"), PollUrl());
}

QVariantMap EventPoll::GetDictionary() const {
    return EventsNotification(mEvents);
}

bool EventPoll::ParseEvents(const QByteArray& body) {
    Trace(mName + QStringLiteral(".ParseEvents"));
    // The JSON reader refuses bytes that are not UTF-8 as it refuses any other non-JSON.
    QJsonParseError parseError;
    // A parse error returns before mEvents is touched, which is how the previous records survive a
    // bad body.
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return false;
    }
    if (!document.isArray()) {
        throw TypeMismatchException(QStringLiteral("The reply is not an array of events"));
    }
    const QJsonArray elements = document.array();
    // Cleared only after the array check passes, so a non-array throws with the old records still
    // in place.
    mEvents.clear();
    mEvents.reserve(elements.size());
    for (qsizetype index = 0; index < elements.size(); ++index) {
        // id restarts at 0 for each element, so an element failing before its id is read cannot
        // raise lastID, and max keeps the cursor from moving back. For example, with lastID 40 and
        // elements 41, 42 (bad type) and 43, the result is two records and lastID 43.
        qint64 id = 0;
        try {
            mEvents.append(EventItem::Read(elements.at(index), &id));
        } catch (const RuntimeException& error) {
            TraceFailure(QStringLiteral("ParseEvents: element %1 left out").arg(index), error);
        }
        // Also the id of an element left out: the daemon would only send it again.
        *mLastID = std::max(*mLastID, id);
    }
    return true;
}

void EventPoll::NotifyObservers(const QVariantMap& data) {
    if (App::isClosing()) {
        return;
    }
    NotifyEachObserver(data, [this](const std::exception& error) {
        TraceFailure(QStringLiteral("NotifyObservers"), error);
    });
}

void EventPoll::Event_PageReceived(const QString&, qint64 status, const QByteArray& content) {
    Trace(mName + QStringLiteral(".PageReceived"));
    if (!ReadsStatus(status)) {
        return;
    }
    try {
        // An empty array still returns true and notifies with an empty list. For RejectedEvents
        // the call goes to the Events singleton, whose NotifyObservers applies the closing check.
        if (ParseEvents(content)) {
            Audience().NotifyObservers(GetDictionary());
        }
    } catch (const std::exception& error) {
        TraceFailure(QStringLiteral("PageReceived"), error);
    }
}

void EventPoll::Event_Error(const RuntimeException&) {
    Trace(mName + QStringLiteral(".Error"));
    *mLastID = 0;
}

void EventPoll::TraceFailure(const QString& step, const std::exception& error) const {
    Trace(mName + u'.' + step + QStringLiteral(": ") + QString::fromUtf8(error.what()));
}

Events::Events() : EventPoll(QStringLiteral("Corvel.Events"), &mEventsLastID) {}

Events* Events::GetInstance() {
    return AppSingleton<Events>::Get([] { return new Events; });
}

QString Events::PollUrl() const {
    const QString path = QStringLiteral("/rest/events");
    // Any id at or below 0, not only 0, counts as no known position and sends the bare path.
    if (lastID() <= 0) {
        return DaemonUrl(path);
    }
    return DaemonUrl(path, {{QStringLiteral("since"), QString::number(lastID())},
                            {QStringLiteral("timeout"), QStringLiteral("2")}});
}

RejectedEvents::RejectedEvents() : EventPoll(QStringLiteral("Corvel.RejectedEvents")) {}

RejectedEvents* RejectedEvents::GetInstance() {
    return AppSingleton<RejectedEvents>::Get([] { return new RejectedEvents; });
}

QString RejectedEvents::PollUrl() const {
    return DaemonUrl(QStringLiteral("/rest/events/rejected"));
}

SubjectInterface& RejectedEvents::Audience() {
    return *Events::GetInstance();
}

EventPollTimer::EventPollTimer(int periodMs, EventPoll* (*poll)())
    : PollingTimer(periodMs, Mode::Repeating), mPoll(poll) {}

void EventPollTimer::Event_Action() {
    // The poll is fetched through the function on each tick rather than stored, so the timer holds
    // no pointer to it.
    mPoll()->Check();
}

EventsTimer::EventsTimer()
    : EventPollTimer(kPeriodMs, []() -> EventPoll* { return Events::GetInstance(); }) {}

EventsTimer* EventsTimer::GetInstance() {
    return AppSingleton<EventsTimer>::Get([] { return new EventsTimer; });
}

RejectedEventsTimer::RejectedEventsTimer()
    : EventPollTimer(kPeriodMs, []() -> EventPoll* { return RejectedEvents::GetInstance(); }) {}

RejectedEventsTimer* RejectedEventsTimer::GetInstance() {
    return AppSingleton<RejectedEventsTimer>::Get([] { return new RejectedEventsTimer; });
}

}  // namespace Corvel
