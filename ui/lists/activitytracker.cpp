/*
 * Routes daemon notifications into the activity list and the main window's lists. Update, called
 * as an observer of the log, the events and the errors, hands each part of a notification to its
 * parser. ParseEvents filters and routes events, while ParseErrors and ParseLogEntry make rows
 * directly. Every new row goes through AddItem, which adds it to List, to mByAge and to each
 * attached controller, then trims the oldest past kRowLimit. The global gTracker lets receivers
 * and controllers unregister without calling GetInstance.
 */
#include "ui/lists/activitytracker.h"

#include "config/configuration.h"
#include "core/app.h"
#include "core/appsingleton.h"
#include "core/exceptions.h"
#include "core/extensions.h"
#include "polling/errors.h"
#include "polling/events.h"
#include "ui/lists/activitylistcontroller.h"

using Corvel::ActivityTypes;
using Corvel::EventItem;
using Corvel::EventTypes;

namespace {

// The tracker while it exists; receivers and controllers that outlive it find none.
ActivityTracker* gTracker = nullptr;

}  // namespace

ActivityEventReceiver::~ActivityEventReceiver() {
    // Clears the tracker's pointer so route never delivers to a destroyed list.
    if (gTracker) {
        gTracker->forget(this);
    }
}

ActivityTracker* ActivityTracker::GetInstance() {
    return Corvel::AppSingleton<ActivityTracker>::Get([] { return new ActivityTracker; });
}

ActivityTracker::ActivityTracker() {
    // Set first, so receivers and controllers destroyed from here on can find the tracker.
    gTracker = this;
    Corvel::Trace(QStringLiteral("ActivityTracker.Constructor"));
    // Made before the main window, so it is the first to hear of every event and error.
    if (App* app = corvelApp; app && app->logging) {
        app->logging->RegisterObserver(this);
    }
    Corvel::Events::GetInstance()->RegisterObserver(this);
    Corvel::Errors::GetInstance()->RegisterObserver(this);
    // Rejected events come through Events; this registration is never called.
    Corvel::RejectedEvents::GetInstance()->RegisterObserver(this);
}

ActivityTracker::~ActivityTracker() {
    gTracker = nullptr;
}

void ActivityTracker::SetReceivers(ActivityEventReceiver* folders, ActivityEventReceiver* devices) {
    mFolders = folders;
    mDevices = devices;
}

void ActivityTracker::forget(ActivityEventReceiver* receiver) {
    // Both are checked, since one receiver may have been set as both lists.
    if (mFolders == receiver) {
        mFolders = nullptr;
    }
    if (mDevices == receiver) {
        mDevices = nullptr;
    }
}

void ActivityTracker::Update(const QVariantMap& data) {
    // A notification that is not what its key promises must not reach its sender: the
    // application log calls from inside App::Log.
    const auto guarded = [this, &data](const char* key,
                                       void (ActivityTracker::*parse)(const QVariantMap&)) {
        if (!data.contains(QLatin1String(key))) {
            return;
        }
        try {
            (this->*parse)(data);
        } catch (const std::exception& error) {
            traceFailure(QStringLiteral("Update"), QLatin1String(key), error);
        }
    };
    // Each key is parsed under its own guard in the fixed order events, errors, log entry. When an
    // earlier part throws, the later parts of the same notification are still parsed. Only
    // std::exception is caught.
    guarded("events", &ActivityTracker::ParseEvents);
    guarded("errors", &ActivityTracker::ParseErrors);
    guarded("logEntryText", &ActivityTracker::ParseLogEntry);
}

void ActivityTracker::ParseEvents(const QVariantMap& notification) {
    // A throw from EventsOf leaves this method and is traced by Update's guard under the "events"
    // key; later throws are caught per event.
    const Corvel::EventList events = Corvel::EventsOf(notification);
    for (const EventItem& event : events) {
        // This list and route's switch name the same types. A type added to one and not the other
        // is either dropped here or routed to no target.
        if (!EventIsRelevant(event.type)) {
            continue;
        }
        try {
            route(event);
        } catch (const std::exception& error) {
            traceFailure(QStringLiteral("ParseEvents"),
                         Corvel::EventTypeToText(event.type) + u' ' + QString::number(event.id),
                         error);
        }
    }
}

bool ActivityTracker::EventIsRelevant(EventTypes type) {
    switch (type) {
        case EventTypes::StateChanged:
        case EventTypes::ItemFinished:
        case EventTypes::ItemStarted:
        case EventTypes::FolderSummary:
        case EventTypes::DeviceConnected:
        case EventTypes::DeviceDisconnected:
        case EventTypes::FolderErrors:
        case EventTypes::FolderRejected:
        case EventTypes::DeviceRejected:
        case EventTypes::RemoteDownloadProgress:
        case EventTypes::DownloadProgress:
        case EventTypes::FolderCompletion:
        case EventTypes::ConfigSaved:
            return true;
        default:
            return false;
    }
}

void ActivityTracker::route(const EventItem& event) {
    // Exceptions from a receiver or an App handler are not caught here. ParseEvents catches them,
    // traces them and moves on to the next event.
    const auto deliver = [&event](ActivityEventReceiver* receiver) {
        if (receiver) {
            receiver->HandleEvent(event);
        }
    };
    App* app = corvelApp;
    switch (event.type) {
        case EventTypes::StateChanged:
        case EventTypes::FolderSummary:
        case EventTypes::DownloadProgress:
        case EventTypes::RemoteDownloadProgress:
            deliver(mFolders);
            break;
        case EventTypes::ItemFinished:
        case EventTypes::ItemStarted:
            makeRow(event);
            break;
        case EventTypes::DeviceConnected:
        case EventTypes::DeviceDisconnected:
            // makeRow catches its own failure, so deliver(mDevices) still runs after a row that
            // could not be made.
            makeRow(event);
            deliver(mDevices);
            break;
        case EventTypes::FolderErrors:
            makeRow(event);
            deliver(mFolders);
            break;
        case EventTypes::FolderRejected:
            // With no app the invite is dropped.
            if (app) {
                app->HandleFolderInvite(event);
            }
            break;
        case EventTypes::DeviceRejected:
            if (app) {
                app->HandleDeviceInvite(event);
            }
            break;
        case EventTypes::FolderCompletion:
            if (app) {
                app->HandleFolderCompletionEvent(event);
            }
            break;
        case EventTypes::ConfigSaved:
            // The model must hold the daemon's own changes before the next edit posts it
            // whole.
            if (app && app->config && event.typeName == Corvel::EventTypeToText(event.type)) {
                app->config->HandleConfigSaved();
            }
            break;
        default:
            break;
    }
}

void ActivityTracker::makeRow(const EventItem& event) {
    try {
        HandleEvent(event);
    } catch (const std::exception& error) {
        traceFailure(QStringLiteral("HandleEvent"),
                     Corvel::EventTypeToText(event.type) + u' ' + QString::number(event.id), error);
    }
}

void ActivityTracker::HandleEvent(const EventItem& event) {
    auto row = std::make_shared<ActivityListItem>();
    row->SetTime(event.time);
    switch (event.type) {
        case EventTypes::ItemFinished:
            row->MakeItemFinishedActivity(event);
            break;
        case EventTypes::ItemStarted:
            row->MakeItemStartedActivity(event);
            break;
        case EventTypes::DeviceConnected:
            row->MakeDeviceConnectedActivity(event);
            break;
        case EventTypes::DeviceDisconnected:
            row->MakeDeviceDisconnectedActivity(event);
            break;
        case EventTypes::FolderErrors:
            row->MakeFolderErrorsActivity(event);
            break;
        default:
            return;  // no row for this type
    }
    // Reached only when the maker returned, so a throw leaves nothing in the list or in any
    // window.
    AddItem(row);
}

void ActivityTracker::ParseErrors(const QVariantMap& notification) {
    const QVariant errors = notification.value(QStringLiteral("errors"));
    // A missing key gives an invalid QVariant, which counts as null: no errors, no rows.
    if (errors.isNull()) {
        return;
    }
    if (errors.typeId() != QMetaType::QVariantList) {
        throw Corvel::TypeMismatchException(QStringLiteral("The daemon's errors are not a list"));
    }
    const QVariantList list = errors.toList();
    for (qsizetype index = 0; index < list.size(); ++index) {
        // Each element has its own guard and traces its index, so one bad entry skips only that
        // row.
        try {
            const QVariant& element = list.at(index);
            if (element.typeId() != QMetaType::QVariantMap) {
                throw Corvel::TypeMismatchException(
                    QStringLiteral("A daemon error is not a dictionary"));
            }
            const QVariantMap error = element.toMap();
            auto row = std::make_shared<ActivityListItem>();
            row->Type = ActivityTypes::DaemonError;
            const QVariant when = error.value(QStringLiteral("when"));
            // A missing "when" is allowed and becomes a null date, which SetTime shows as the
            // current moment.
            if (when.isValid() && when.typeId() != QMetaType::QDateTime) {
                throw Corvel::TypeMismatchException(
                    QStringLiteral("A daemon error's \"when\" is not a date"));
            }
            row->SetTime(when.toDateTime());
            const QVariant message = error.value(QStringLiteral("message"));
            // A message of another type is converted with toString, which can give its digits or
            // an empty text rather than throwing.
            row->rowText = QStringLiteral("Error: ") +
                           (message.isValid() ? message.toString() : QStringLiteral("<unknown>"));
            row->expandedText =
                row->rowText + Corvel::CR() + QStringLiteral("Time: ") + row->SQLTimeText();
            AddItem(row);
        } catch (const std::exception& failure) {
            traceFailure(QStringLiteral("ParseErrors"), QString::number(index), failure);
        }
    }
}

void ActivityTracker::ParseLogEntry(const QVariantMap& notification) {
    auto row = std::make_shared<ActivityListItem>();
    row->SetTime(notification.value(QStringLiteral("date")).toDateTime());
    bool known = false;
    // A missing or non-numeric severity fails the conversion, and the row counts as informational.
    const qint64 severity = notification.value(QStringLiteral("severity")).toLongLong(&known);
    row->Type = LogLevelToActivityType(
        known ? severity : static_cast<qint64>(Corvel::LogLevels::Informational));
    const QString text = notification.value(QStringLiteral("logEntryText")).toString();
    // From the level's bracket on: the entry without its date.
    const qsizetype bracket = text.indexOf(u'[');
    // With no bracket the whole entry is the row text. For example, "09:15:02 [WARN] disk low"
    // gives "[WARN] disk low".
    row->rowText = bracket < 0 ? text : text.mid(bracket);
    row->expandedText = text;
    AddItem(row);
}

ActivityTypes ActivityTracker::LogLevelToActivityType(qint64 level) {
    using Corvel::LogLevels;
    // A level outside the enum matches no case and falls through to informational, as
    // Informational itself does.
    switch (static_cast<LogLevels>(level)) {
        case LogLevels::Emergency:
            return ActivityTypes::LogEmergency;
        case LogLevels::Alert:
            return ActivityTypes::LogAlert;
        case LogLevels::Critical:
            return ActivityTypes::LogCritical;
        case LogLevels::Error:
            return ActivityTypes::LogError;
        case LogLevels::Warning:
            return ActivityTypes::LogWarning;
        case LogLevels::Notice:
            return ActivityTypes::LogNotice;
        case LogLevels::Debug:
            return ActivityTypes::LogDebug;
        case LogLevels::Success:
            return ActivityTypes::LogSuccess;
        case LogLevels::Informational:
            break;
    }
    return ActivityTypes::LogInformational;
}

void ActivityTracker::AddItem(const ListItemPtr& row) {
    List->AddItem(row);
    // Sorting never reorders mByAge, so its first element is always the oldest row still kept.
    mByAge.append(row);
    for (ActivityListController* controller : std::as_const(mControllers)) {
        controller->AddActivity(row);
    }
    // Checked after the windows received the new row. One row per call means one drop restores the
    // limit, for example 10,001 rows back to 10,000.
    if (mByAge.size() > kRowLimit) {
        dropOldest();
    }
}

void ActivityTracker::dropOldest() {
    // The oldest leaves List by pointer, wherever a sort has moved it.
    const ListItemPtr oldest = mByAge.takeFirst();
    List->RemoveItem(oldest);
    for (ActivityListController* controller : std::as_const(mControllers)) {
        controller->Forget(oldest);
    }
}

void ActivityTracker::Attach(ActivityListController* controller) {
    // A second attach of the same controller is ignored, so it never receives a row twice.
    if (!mControllers.contains(controller)) {
        mControllers.append(controller);
    }
}

void ActivityTracker::Detach(ActivityListController* controller) {
    // Static and reached through gTracker, so a controller destroyed after the tracker simply
    // finds none.
    if (gTracker) {
        gTracker->mControllers.removeOne(controller);
    }
}

void ActivityTracker::FollowOrder(const QList<ListItemPtr>& items) {
    // Every model's Items is replaced by the full sorted list; filtered sets and mByAge are left
    // as they were.
    List->Items = items;
    for (ActivityListController* controller : std::as_const(mControllers)) {
        controller->Model->Items = items;
    }
}

void ActivityTracker::traceFailure(const QString& step, const QString& what,
                                   const std::exception& error) {
    // Lines read "ActivityTracker.<step>: <what>: <message>", where what is "<type text> <id>" for
    // an event or the element index for a daemon error.
    Corvel::Trace(QStringLiteral("ActivityTracker.") + step + QStringLiteral(": ") + what +
                  QStringLiteral(": ") + QString::fromUtf8(error.what()));
}
