/*
 * Turns the daemon's event and error notifications into text lines and sends each line to the text
 * area and the open log. Update routes a notification's "events" to ParseEvents and its "errors"
 * to ParseErrors, and both return at once while neither output is on. ParseEvents hands each event
 * to writeEvent, which clears the rejection memory on Starting and then skips unwatched types,
 * idle/scanning state changes and repeated rejections before rendering through
 * EventItemTST::GetTST. Every line passes through write, and a failed log write there calls
 * dropLog. startFileOutput asks createOutputFile for a name only while none is chosen.
 */
#include "devtools/eventtracker.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "core/app.h"
#include "core/exceptions.h"
#include "core/extensions.h"
#include "devtools/eventlines.h"
#include "devtools/eventvalues.h"
#include "platform/userfolders.h"
#include "polling/errors.h"
#include "polling/events.h"

using Corvel::EventItem;
using Corvel::EventTypes;

namespace {

// Qt format: two-digit 24-hour hour, then minutes and seconds, e.g. 09:05:07.
const QString kTimeOfDay = QStringLiteral("HH:mm:ss");
const QString kStars = QStringLiteral("****************");

// The tracker's own reading of a key: an event without data, or without the key, reads
// as the empty text.
QString dataText(const EventItem& event, const QString& key) {
    // Only a missing key or missing data gives the fallback; Text still converts a present value
    // strictly, so a list or dictionary under the key throws TypeMismatchException to the caller.
    return event.data ? Corvel::EventValues::TextOr(*event.data, key) : QString();
}

}  // namespace

EventTracker::EventTracker()
    : typeStrings(DefaultLabels()), clock([] { return QDateTime::currentDateTime(); }) {
    // The watched types are set before registering with the polls.
    addAllEventTypes();
    Corvel::Events::GetInstance()->RegisterObserver(this);
    Corvel::Errors::GetInstance()->RegisterObserver(this);
}

EventTracker::~EventTracker() = default;

const QList<EventTypes>& EventTracker::DefaultTypes() {
    // Built once on first use; its order must match DefaultLabels index by index, because the
    // watcher pairs typeStrings.value(i) with watchedTypes[i] when it fills its list.
    static const QList<EventTypes> types{
        EventTypes::StateChanged,
        EventTypes::FolderSummary,
        EventTypes::FolderErrors,
        EventTypes::FolderCompletion,
        EventTypes::FolderScanProgress,
        EventTypes::ItemFinished,
        EventTypes::ItemStarted,
        EventTypes::DownloadProgress,
        EventTypes::RemoteDownloadProgress,
        EventTypes::FolderRejected,
        EventTypes::DeviceRejected,
        EventTypes::DeviceConnected,
        EventTypes::DeviceDisconnected,
        EventTypes::DevicePaused,
        EventTypes::DeviceResumed,
        EventTypes::Starting,
        EventTypes::StartupComplete,
    };
    return types;
}

const QStringList& EventTracker::DefaultLabels() {
    static const QStringList labels{
        QStringLiteral("State Changed"),
        QStringLiteral("Folder Summary"),
        QStringLiteral("Folder Errors"),
        QStringLiteral("Folder Completion"),
        QStringLiteral("Folder Scan Progress"),
        QStringLiteral("Item Finished"),
        QStringLiteral("Item Started"),
        QStringLiteral("Download Progress"),
        QStringLiteral("Remote Download Progress"),
        QStringLiteral("Folder Rejected"),
        QStringLiteral("Device Rejected"),
        QStringLiteral("Device Connected"),
        QStringLiteral("Device Disconnected"),
        QStringLiteral("Device Paused"),
        QStringLiteral("Device Resumed"),
        QStringLiteral("corveld Starting"),
        QStringLiteral("corveld Startup Complete"),
    };
    return labels;
}

void EventTracker::addAllEventTypes() {
    // Replaces the list wholesale, so duplicates added by addEventType disappear.
    watchedTypes = DefaultTypes();
}

void EventTracker::removeAllEventTypes() {
    watchedTypes.clear();
}

void EventTracker::addEventType(EventTypes type) {
    // A type appended twice stays watched after one removeEventType, since removeOne drops only
    // the first occurrence.
    watchedTypes.append(type);
}

void EventTracker::removeEventType(EventTypes type) {
    watchedTypes.removeOne(type);
}

bool EventTracker::typeIsActive(EventTypes type) const {
    return watchedTypes.contains(type);
}

bool EventTracker::EventIsRelevant(EventTypes type) {
    const auto value = static_cast<qint64>(type);
    // A range check on the enum's numbers: any value below ConfigSaved or above StateChanged, e.g.
    // one cast from an unknown daemon number, is not relevant.
    return value >= qint64(EventTypes::ConfigSaved) && value <= qint64(EventTypes::StateChanged) &&
           type != EventTypes::LoginAttempt;
}

void EventTracker::Update(const QVariantMap& data) {
    if (data.contains(QStringLiteral("events"))) {
        ParseEvents(data);
    }
    if (data.contains(QStringLiteral("errors"))) {
        ParseErrors(data);
    }
}

void EventTracker::ParseEvents(const QVariantMap& notification) {
    if (!anyOutputActive()) {
        return;
    }
    // Each event has its own try, so a throw ends only that event's line.
    for (const EventItem& event : Corvel::EventsOf(notification)) {
        try {
            writeEvent(event);
        } catch (const Corvel::RuntimeException& error) {
            Corvel::LogWhenReady(QStringLiteral("Event watcher: no line for the %1 event %2: %3")
                                     .arg(Corvel::EventTypeToText(event.type))
                                     .arg(event.globalID)
                                     .arg(error.Message()),
                                 Corvel::LogLevels::Warning);
        }
    }
}

void EventTracker::writeEvent(const EventItem& event) {
    // Cleared before the watched-type check, so an unwatched Starting still resets the memory.
    if (event.type == EventTypes::Starting) {
        mRejectedFolders.clear();
        mRejectedDevices.clear();
    }
    if (!typeIsActive(event.type)) {
        return;
    }
    switch (event.type) {
        case EventTypes::StateChanged:
            if (IdleScanningChange(event)) {
                return;
            }
            break;
        case EventTypes::FolderRejected: {
            // Folder text followed directly by device text, e.g. "docs" and "D1" give "docsD1";
            // events without data all share the empty key, so only the first of them is written.
            const QString key = dataText(event, QStringLiteral("folder")) +
                                dataText(event, QStringLiteral("device"));
            if (mRejectedFolders.contains(key)) {
                return;
            }
            // The key is recorded before rendering, so if outputText then throws, this rejection
            // stays suppressed until the next Starting.
            mRejectedFolders.insert(key);
            break;
        }
        case EventTypes::DeviceRejected: {
            const QString key = dataText(event, QStringLiteral("device"));
            if (mRejectedDevices.contains(key)) {
                return;
            }
            mRejectedDevices.insert(key);
            break;
        }
        default:
            break;
    }
    outputText(event);
}

bool EventTracker::IdleScanningChange(const EventItem& event) {
    // The event's type is not checked here; writeEvent calls it only for StateChanged.
    const QString from = dataText(event, QStringLiteral("from"));
    const QString to = dataText(event, QStringLiteral("to"));
    const QString idle = QStringLiteral("idle");
    const QString scanning = QStringLiteral("scanning");
    return (from == scanning && to == idle) || (from == idle && to == scanning);
}

void EventTracker::ParseErrors(const QVariantMap& notification) {
    if (!anyOutputActive()) {
        return;
    }
    // A value that does not convert to a list gives an empty list, so nothing is written; an entry
    // that is not a map reads as an empty map.
    const QVariantList errors = notification.value(QStringLiteral("errors")).toList();
    for (const QVariant& entry : errors) {
        const QVariantMap error = entry.toMap();
        // A value that does not convert gives an invalid time, written as an empty cell.
        const QDateTime when = error.value(QStringLiteral("when")).toDateTime();
        // Only a missing key writes "<unknown>"; a present key writes whatever its toString gives.
        const auto message = error.constFind(QStringLiteral("message"));
        write(
            QStringLiteral("ERROR\t") +
                (when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                : QString()) +
                QStringLiteral("\tError: ") +
                (message == error.constEnd() ? QStringLiteral("<unknown>") : message->toString()) +
                Corvel::CR(),
            false);
    }
}

void EventTracker::outputText(const EventItem& event) {
    // Rendering finishes before write, so a throw leaves both outputs untouched; callers check
    // anyOutputActive first.
    write(Corvel::EventItemTST::GetTST(event) + Corvel::CR(), true);
}

void EventTracker::outputText(const QString& marker) {
    if (!anyOutputActive()) {
        return;
    }
    // Example: stars, TAB, "14:03:09", TAB, stars, TAB, "restart", then CR().
    write(kStars + u'\t' + clock().toString(kTimeOfDay) + u'\t' + kStars + u'\t' + marker +
              Corvel::CR(),
          false);
}

void EventTracker::write(const QString& line, bool flush) {
    // QPointer reads as null once the area is destroyed, so lines then go to the log alone.
    if (textOutputActive && outputField) {
        // A fresh cursor on the document inserts at the end whatever the user has selected or
        // where the visible cursor stands.
        QTextCursor end(outputField->document());
        end.movePosition(QTextCursor::End);
        end.insertText(line);
    }
    if (mStreamOut) {
        const QByteArray bytes = line.toUtf8();
        // A short write counts as a failure; only event lines ask for a flush.
        if (mStreamOut->write(bytes) != bytes.size() || (flush && !mStreamOut->flush())) {
            dropLog();
        }
    }
}

void EventTracker::createOutputFile() {
    const QString documents = Platform::DocumentsFolder();
    // Without a Documents folder no log is chosen, and startFileOutput returns with file output
    // off.
    if (documents.isEmpty()) {
        return;
    }
    mFileOut = QDir(documents).filePath(QStringLiteral("corvel-events-") +
                                        clock().toString(QStringLiteral("yyyy-MM-dd")) +
                                        QStringLiteral(".txt"));
}

void EventTracker::startFileOutput() {
    if (mStreamOut) {
        return;
    }
    if (mFileOut.isEmpty()) {
        createOutputFile();
        if (mFileOut.isEmpty()) {
            return;
        }
    }
    // mkpath creates missing folders; Append keeps what earlier runs wrote to the same file.
    auto file = std::make_unique<QFile>(mFileOut);
    if (!QDir().mkpath(QFileInfo(mFileOut).absolutePath()) ||
        !file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        dropLog();
        return;
    }
    mStreamOut = std::move(file);
}

void EventTracker::stopFileOutput() {
    mStreamOut.reset();  // closing flushes what is left
}

void EventTracker::dropLog() {
    mStreamOut.reset();
    // Clearing the name makes the next start choose it anew with the clock's current date.
    mFileOut.clear();
}
