#pragma once

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/observer.h"
#include "polling/eventitem.h"

class QPlainTextEdit;

// The back end of the developer's event watcher. It observes the event polls (Corvel::Events,
// which also carries the rejected-events poll) and the error poll (Corvel::Errors) from its
// construction to its end, and writes one line per watched event, one per daemon error and
// the marker lines it is given, each ended by Corvel::CR(), to a text area and to the event
// log in the user's Documents folder, each while its output is on.
//
// - Events of watched types are written as Corvel::EventItemTST::GetTST renders them, with
//   two exceptions: a folder's StateChanged between "idle" and "scanning" (either way), and
//   a FolderRejected or DeviceRejected already written. The rejected-events poll repeats
//   every pending rejection, so each folder (per offering device) and each device is written
//   once until a Starting event, which empties that memory whether Starting is watched or
//   not. With both outputs off a notification changes nothing, that memory included.
// - An event whose line cannot be made is left out, with one warning in the application
//   log; the other events of the notification are written.
// - Error lines: "ERROR", TAB, the error's time as "yyyy-MM-dd HH:mm:ss" in its own offset
//   (empty without one), TAB, "Error: " and the message ("<unknown>" without one). A
//   notification with events and errors writes its event lines first.
// - The log, "corvel-events-<yyyy-MM-dd>.txt" with the clock's date when it is first
//   chosen, is appended to (UTF-8, no byte-order mark) and flushed after every event line;
//   marker and error lines reach the disk with the next flush or when file output stops.
//   Stopping keeps the file chosen, so a later start appends to it even on another day. A
//   log that cannot be chosen, opened, written or flushed turns file output off and is
//   forgotten, without a word; the next start chooses it anew.
class EventTracker : public Corvel::ObserverInterface {
public:
    // Watches the default types, text output on, file output off, and registers with the
    // polls.
    EventTracker();
    ~EventTracker() override;

    // The default watched types, in their order, and their labels ("State Changed" …).
    static const QList<Corvel::EventTypes>& DefaultTypes();
    static const QStringList& DefaultLabels();

    // The types written; in insertion order, a type possibly more than once.
    QList<Corvel::EventTypes> watchedTypes;
    // The label of each default type, at the default type's index.
    const QStringList typeStrings;

    // Lines go to outputField while true.
    bool textOutputActive = true;
    // The area lines are appended to, as plain text at its end; none writes nowhere.
    QPointer<QPlainTextEdit> outputField;

    // The time of marker lines and the date of the log's name; the current local time
    // unless a test sets another.
    std::function<QDateTime()> clock;

    // Replaces the watched types by the default ones; empties them.
    void addAllEventTypes();
    void removeAllEventTypes();
    // Appends the type, even when already watched; removes its first occurrence.
    void addEventType(Corvel::EventTypes type);
    void removeEventType(Corvel::EventTypes type);
    bool typeIsActive(Corvel::EventTypes type) const;
    // Every type but LoginAttempt.
    static bool EventIsRelevant(Corvel::EventTypes type);

    // Routes "events" to ParseEvents, then "errors" to ParseErrors.
    void Update(const QVariantMap& data) override;
    void ParseEvents(const QVariantMap& notification);
    void ParseErrors(const QVariantMap& notification);

    // True for a StateChanged from "idle" to "scanning" or back (compared exactly); an event
    // without data reads as empty texts.
    static bool IdleScanningChange(const Corvel::EventItem& event);

    // Writes the event's line. Throws what the rendering throws, writing nothing.
    void outputText(const Corvel::EventItem& event);
    // Writes the marker line: 16 "*", TAB, the clock's time "HH:mm:ss", TAB, 16 "*", TAB,
    // the text as given. Nothing while both outputs are off.
    void outputText(const QString& marker);

    // Chooses the log when none is chosen, opens it for appending and turns file output on;
    // a start while it is open changes nothing.
    void startFileOutput();
    // Turns file output off and closes the log, keeping it chosen.
    void stopFileOutput();
    // On exactly while the log is open.
    bool fileOutputActive() const { return mStreamOut != nullptr; }
    // The log chosen; empty while none is.
    QString fileOut() const { return mFileOut; }

private:
    void createOutputFile();
    // A failed write leaves the log for good, as a failed opening does.
    void dropLog();
    void write(const QString& line, bool flush);
    void writeEvent(const Corvel::EventItem& event);
    bool anyOutputActive() const { return textOutputActive || fileOutputActive(); }

    QString mFileOut;
    std::unique_ptr<QFile> mStreamOut;
    // Keys of the rejections already written: folder and device joined, and device.
    QSet<QString> mRejectedFolders;
    QSet<QString> mRejectedDevices;
};
