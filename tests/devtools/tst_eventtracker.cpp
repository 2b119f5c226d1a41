/*
 * Tests EventTracker, which takes Events and Errors notifications through Update. It filters
 * events by watchedTypes and by a memory of rejected folders and devices, and it writes one line
 * per event, error or marker to a QPlainTextEdit and, when file output is on, to a log file in the
 * documents folder. init gives each test a fresh tracker and text area, a clock read from mNow,
 * and an emptied documents folder. cleanup destroys the tracker and waits for both pollers to go
 * idle, so no request carries over into the next test. Expected text comes from lineOf. The last
 * test drives the real polls, a configuration read and a restart through mDaemon.
 */
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QtTest>

#include "config/configuration.h"
#include "core/logger.h"
#include "daemon/eventcursor.h"
#include "daemon/systemcontroller.h"
#include "devtools/eventtracker.h"
#include "platform/userfolders.h"
#include "polling/errors.h"
#include "polling/events.h"
#include "tests/devtools/eventsamples.h"
#include "tests/support/standinaddress.h"
#include "tests/support/testmain.h"

using namespace Corvel;
using TestSupport::SampleElement;

namespace {

// The rejected device's ID in fromThePolls.
const QString kDevice =
    QStringLiteral("T4BLE7X-Q2W3E4R-5T6Y7U8-I9O0P1A-S2D3F4G-5H6J7K8-L9Z0X1C-V2B3N4M");
// The known device's ID in fromThePolls, which the configuration names "Laptop".
const QString kLaptop =
    QStringLiteral("L4PT0P7-AB12CD3-EF45GH6-IJ78KL9-MN01OP2-QR34ST5-UV56WX7-YZ89AB0");
// A local time with no zone; markers write its time of day, and a new log takes its date for its
// name.
const QDateTime kClock(QDate(2026, 12, 14), QTime(9, 8, 7));

EventItem read(const QByteArray& element) {
    return EventItem::Read(QJsonDocument::fromJson(element).object());
}

// Reads each element and wraps the list as the map that Update takes from the Events poller.
QVariantMap eventsOf(const QByteArrayList& elements) {
    EventList events;
    for (const QByteArray& element : elements) {
        events << read(element);
    }
    return EventsNotification(events);
}

QByteArray stateChanged(const char* from, const char* to) {
    // The temporary QByteArray lives until the full expression ends, so constData stays valid
    // while SampleElement reads it.
    return SampleElement("StateChanged", QByteArray(R"({"folder":"f1","from":")" +
                                                    QByteArray(from) + R"(","to":")" + to + R"("})")
                                             .constData());
}

QByteArray folderRejected(const char* folder, const char* device) {
    return SampleElement(
        "FolderRejected",
        (QByteArray(R"({"folder":")") + folder + R"(","device":")" + device + R"("})").constData());
}

QByteArray deviceRejected(const char* device) {
    return SampleElement("DeviceRejected",
                         (QByteArray(R"({"device":")") + device + R"("})").constData());
}

// Null data, so the element has no "data" key.
const QByteArray kStarting = SampleElement("Starting", nullptr);

// The line the tracker writes for an element: its event line and the line end.
QString lineOf(const QByteArray& element) {
    const EventItem event = read(element);
    const QString type = EventTypeToText(event.type);
    if (event.type == EventTypes::Starting) {
        return QStringLiteral("41\t17:05:09\tCORVELD IS STARTING\n");
    }
    const QJsonObject data = event.data.value_or(QJsonObject());
    if (event.type == EventTypes::StateChanged) {
        return QStringLiteral("41\t17:05:09\tStateChanged\tfolder: f1\tfrom: %1\tto: %2\n")
            .arg(data[u"from"].toString(), data[u"to"].toString());
    }
    if (event.type == EventTypes::FolderRejected) {
        return QStringLiteral("41\t17:05:09\tFolderRejected\tfolder: %1\t\tdevice:  (%2)\n")
            .arg(data[u"folder"].toString(), data[u"device"].toString());
    }
    return QStringLiteral("41\t17:05:09\tDeviceRejected\tdevice: %1\tname: \taddress: \n")
        .arg(data[u"device"].toString());
}

// Counts the logged warnings that start with "Event watcher"; each matching entry adds the bool's
// value, 1.
qsizetype warnings() {
    qsizetype count = 0;
    for (const LogEntry& entry : Logger::GetInstance()->History()) {
        count += entry.mSeverity == LogLevels::Warning &&
                 entry.mMessage.startsWith(QStringLiteral("Event watcher"));
    }
    return count;
}

QByteArray fileContent(const QString& path) {
    QFile file(path);
    // A missing file reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class EventTrackerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(TestSupport::UseStandIn(mDaemon));
        corvelApp->config = Configuration::GetInstance();
        // Kept once so that init can point the documents folder back at this path after a test has
        // replaced it with a file.
        mDocuments = Platform::DocumentsFolder();
    }

    void init() {
        Platform::OverrideDocumentsFolder(mDocuments);
        // Each test starts with no documents folder at all, so no log is left over from an earlier
        // test.
        QDir(mDocuments).removeRecursively();
        mArea = std::make_unique<QPlainTextEdit>();
        mTracker = std::make_unique<EventTracker>();
        mTracker->outputField = mArea.get();
        // The lambda reads mNow at call time, so a test moves the tracker's clock by changing
        // mNow.
        mTracker->clock = [this] { return mNow; };
        mNow = kClock;
    }

    void cleanup() {
        mTracker.reset();
        // QTRY_COMPARE retries until the state matches or a timeout passes, so replies still in
        // flight can finish.
        QTRY_COMPARE(Events::GetInstance()->state(), States::Idle);
        QTRY_COMPARE(RejectedEvents::GetInstance()->state(), States::Idle);
    }

    void theDefaults() {
        // Seventeen default types, in a fixed order that starts with StateChanged and ends with
        // StartupComplete.
        QCOMPARE(mTracker->watchedTypes.size(), 17);
        QCOMPARE(mTracker->watchedTypes.first(), EventTypes::StateChanged);
        QCOMPARE(mTracker->watchedTypes.last(), EventTypes::StartupComplete);
        QCOMPARE(mTracker->typeStrings.first(), "State Changed");
        QCOMPARE(mTracker->typeStrings.at(15), "corveld Starting");
        QVERIFY(mTracker->textOutputActive);
        QVERIFY(!mTracker->fileOutputActive());
        QVERIFY(mTracker->fileOut().isEmpty());
        // A tracker registers as an observer of both pollers when it is constructed.
        QVERIFY(Events::GetInstance()->Observers().contains(mTracker.get()));
        QVERIFY(Errors::GetInstance()->Observers().contains(mTracker.get()));
    }

    void watchedTypes() {
        mTracker->removeAllEventTypes();
        mTracker->addEventType(EventTypes::ItemStarted);
        // Adding twice and removing once must still leave ItemStarted watched, with one entry in
        // the list.
        mTracker->addEventType(EventTypes::ItemStarted);
        mTracker->removeEventType(EventTypes::ItemStarted);
        mTracker->removeEventType(EventTypes::LoginAttempt);  // absent: nothing
        QVERIFY(mTracker->typeIsActive(EventTypes::ItemStarted));
        QCOMPARE(mTracker->watchedTypes.size(), 1);
        mTracker->addAllEventTypes();
        // Adding all types restores exactly the default list, in the same order.
        QCOMPARE(mTracker->watchedTypes, EventTracker::DefaultTypes());
        QVERIFY(!EventTracker::EventIsRelevant(EventTypes::LoginAttempt));
        // ConfigSaved counts as relevant even though it is not in the default list.
        QVERIFY(EventTracker::EventIsRelevant(EventTypes::ConfigSaved));
        QVERIFY(!EventTracker::EventIsRelevant(static_cast<EventTypes>(25)));
    }

    void whatIsWritten_data() {
        QTest::addColumn<QByteArrayList>("elements");
        QTest::addColumn<QByteArrayList>("written");

        const QByteArray idleScanning = stateChanged("idle", "scanning");
        const QByteArray scanningIdle = stateChanged("scanning", "idle");
        const QByteArray scanningSyncing = stateChanged("scanning", "syncing");
        const QByteArray idleIdle = stateChanged("idle", "idle");
        const QByteArray upperCase = stateChanged("Idle", "scanning");
        // The changes idle to scanning and scanning to idle are dropped. The others are kept,
        // including idle to idle. "Idle" with a capital letter is not treated as idle, so the
        // match is case-sensitive.
        QTest::newRow("idle and scanning flips are skipped")
            << QByteArrayList{idleScanning, scanningSyncing, scanningIdle, idleIdle, upperCase}
            << QByteArrayList{scanningSyncing, idleIdle, upperCase};

        const QByteArray f1D1 = folderRejected("f1", "D1");
        const QByteArray f1D2 = folderRejected("f1", "D2");
        // A repeated folder and device pair is dropped until a Starting clears the memory; after
        // that it is written once more.
        QTest::newRow("a rejected folder is written once per device until a Starting")
            << QByteArrayList{f1D1, f1D2, f1D1, kStarting, f1D1, f1D1}
            << QByteArrayList{f1D1, f1D2, kStarting, f1D1};
        // Folder and device are joined without a separator.
        QTest::newRow("the folder key joins folder and device")
            << QByteArrayList{folderRejected("ab", "c"), folderRejected("a", "bc")}
            << QByteArrayList{folderRejected("ab", "c")};
        // Each rejected device is remembered on its own: D3 is written after D2, and a Starting
        // lets D2 through again.
        QTest::newRow("a rejected device is written once until a Starting")
            << QByteArrayList{deviceRejected("D2"), deviceRejected("D2"), deviceRejected("D3"),
                              kStarting, deviceRejected("D2")}
            << QByteArrayList{deviceRejected("D2"), deviceRejected("D3"), kStarting,
                              deviceRejected("D2")};
        // ConfigSaved and LoginAttempt are not in the default list, so only the Starting is
        // written.
        QTest::newRow("types not watched are skipped")
            << QByteArrayList{SampleElement("ConfigSaved", "{}"),
                              SampleElement("LoginAttempt", R"({"username":"u"})"), kStarting}
            << QByteArrayList{kStarting};
    }

    void whatIsWritten() {
        QFETCH(QByteArrayList, elements);
        QFETCH(QByteArrayList, written);
        // The whole list arrives in one notification, and each kept element gives exactly one
        // line, in order.
        mTracker->Update(eventsOf(elements));
        QString expected;
        for (const QByteArray& element : written) {
            expected += lineOf(element);
        }
        QCOMPARE(mArea->toPlainText(), expected);
    }

    // Starting empties the memory before the watched test.
    void anUnwatchedStartingEmptiesTheMemory() {
        mTracker->removeEventType(EventTypes::Starting);
        mTracker->Update(eventsOf({deviceRejected("D2"), kStarting, deviceRejected("D2")}));
        // The Starting writes no line of its own, yet the second D2 is still written.
        QCOMPARE(mArea->toPlainText(), lineOf(deviceRejected("D2")).repeated(2));
    }

    void bothOutputsOffWriteNothing() {
        mTracker->Update(eventsOf({deviceRejected("D2")}));
        // With both outputs off, events, errors and markers write nothing, and the Starting does
        // not clear the memory either.
        mTracker->textOutputActive = false;
        mTracker->Update(eventsOf({kStarting, deviceRejected("D3")}));
        mTracker->Update(
            {{QStringLiteral("errors"),
              QVariantList{QVariantMap{{QStringLiteral("message"), QStringLiteral("x")}}}}});
        mTracker->outputText(QStringLiteral("marker"));
        mTracker->textOutputActive = true;
        // The Starting did not reach the memory: D2 stays written.
        mTracker->Update(eventsOf({deviceRejected("D2")}));
        QCOMPARE(mArea->toPlainText(), lineOf(deviceRejected("D2")));
    }

    void aWatchedTypeWithoutLineWritesAnEmptyLine() {
        // ConfigSaved has no event line, so watching it writes only the line end.
        mTracker->addEventType(EventTypes::ConfigSaved);
        mTracker->Update(eventsOf({SampleElement("ConfigSaved", "{}")}));
        QCOMPARE(mArea->toPlainText(), "\n");
    }

    void aFailingEventCostsOnlyItsLine() {
        const qsizetype before = warnings();
        // The ItemStarted data has no "item", so rendering that event fails. The tracker logs one
        // warning naming the type, the global ID 41 and the missing key, and goes on to D3.
        mTracker->Update(
            eventsOf({deviceRejected("D2"), SampleElement("ItemStarted", R"({"folder":"f1"})"),
                      deviceRejected("D3")}));
        QCOMPARE(mArea->toPlainText(), lineOf(deviceRejected("D2")) + lineOf(deviceRejected("D3")));
        QCOMPARE(warnings(), before + 1);
        const QString warning = Logger::GetInstance()->History().last().mMessage;
        QVERIFY2(warning.contains(QStringLiteral("ItemStarted event 41")), qPrintable(warning));
        QVERIFY2(warning.contains(QStringLiteral("\"item\"")), qPrintable(warning));
    }

    void errorLines() {
        // Five hours west of UTC; the error line writes the date and time in this offset, without
        // a zone.
        const QDateTime when(QDate(2026, 12, 14), QTime(18, 1, 2), QTimeZone(-5 * 3600));
        // Events are written before errors. The second error has an invalid time, which leaves its
        // time cell empty. The empty map gives both an empty time and "<unknown>" as the message,
        // and level 0 does not appear in any line.
        const QVariantMap notification{
            {QStringLiteral("events"), QVariant::fromValue(EventList{read(kStarting)})},
            {QStringLiteral("errors"),
             QVariantList{QVariantMap{{QStringLiteral("when"), when},
                                      {QStringLiteral("message"), QStringLiteral("disk full")},
                                      {QStringLiteral("level"), 0}},
                          QVariantMap{{QStringLiteral("when"), QDateTime()},
                                      {QStringLiteral("message"), QStringLiteral("no time")}},
                          QVariantMap{}}}};
        mTracker->Update(notification);
        QCOMPARE(mArea->toPlainText(), lineOf(kStarting) +
                                           "ERROR\t2026-12-14 18:01:02\tError: disk full\n"
                                           "ERROR\t\tError: no time\n"
                                           "ERROR\t\tError: <unknown>\n");
    }

    void markerLines() {
        // A marker line is sixteen stars, the clock's time of day, sixteen stars and the text. An
        // empty text still gives a line, ending in a tab.
        mTracker->outputText(QStringLiteral("before the restart"));
        mTracker->outputText(QString());
        QCOMPARE(mArea->toPlainText(),
                 "****************\t09:08:07\t****************\tbefore the restart\n"
                 "****************\t09:08:07\t****************\t\n");
    }

    // The log: named by the clock's date when first chosen, appended to across stops,
    // starts and trackers, an event line on disk at once, the others with the next flush.
    void theLog() {
        // The log name is taken from the clock's date, inside the documents folder.
        mTracker->startFileOutput();
        QVERIFY(mTracker->fileOutputActive());
        const QString path =
            QDir(mDocuments).filePath(QStringLiteral("corvel-events-2026-12-14.txt"));
        QCOMPARE(mTracker->fileOut(), path);

        mTracker->outputText(QStringLiteral("Grüße"));
        // The marker is not yet on disk. The event line written next is flushed at once and
        // carries the marker with it.
        QCOMPARE(fileContent(path), QByteArray());
        mTracker->Update(eventsOf({kStarting}));
        const QByteArray first =
            QStringLiteral("****************\t09:08:07\t****************\tGrüße\n").toUtf8() +
            lineOf(kStarting).toUtf8();
        QCOMPARE(fileContent(path), first);

        // Text output off stops the area only.
        mTracker->textOutputActive = false;
        // The log still receives lines while the text area is off.
        mTracker->Update(eventsOf({deviceRejected("D2")}));
        QCOMPARE(fileContent(path), first + lineOf(deviceRejected("D2")).toUtf8());
        mTracker->textOutputActive = true;

        // After midnight the stopped log is still the one appended to.
        mTracker->stopFileOutput();
        // A day later the clock's date has changed, but the next start reopens the same log
        // instead of choosing a new name.
        mNow = kClock.addDays(1);
        mTracker->startFileOutput();
        mTracker->startFileOutput();  // already open: nothing more
        mTracker->Update(eventsOf({kStarting}));
        const QByteArray second =
            first + lineOf(deviceRejected("D2")).toUtf8() + lineOf(kStarting).toUtf8();
        QCOMPARE(fileContent(path), second);

        // A later run appends too.
        mTracker = std::make_unique<EventTracker>();
        mTracker->clock = [] { return kClock; };
        mTracker->startFileOutput();
        mTracker->Update(eventsOf({kStarting}));
        QCOMPARE(fileContent(path), second + lineOf(kStarting).toUtf8());
        QCOMPARE(QDir(mDocuments).entryList(QDir::Files), QStringList{path.section(u'/', -1)});
    }

    void aLogThatCannotBeOpenedIsForgotten() {
        // Documents is a file: no folder can be made there.
        QFile blocker(mDocuments);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The failed start leaves file output off with no path, and the area is still written.
        mTracker->startFileOutput();
        QVERIFY(!mTracker->fileOutputActive());
        QVERIFY(mTracker->fileOut().isEmpty());
        mTracker->Update(eventsOf({kStarting}));  // writes only to the area
        QCOMPARE(mArea->toPlainText(), lineOf(kStarting));

        QVERIFY(QFile::remove(mDocuments));
        // Once the blocker is gone, a start chooses a fresh name from the clock, now three days
        // on, because the failed name was not kept.
        mNow = kClock.addDays(3);
        mTracker->startFileOutput();
        QVERIFY(mTracker->fileOutputActive());
        QCOMPARE(mTracker->fileOut(),
                 QDir(mDocuments).filePath(QStringLiteral("corvel-events-2026-12-17.txt")));
    }

    void aLogThatCannotBeWrittenIsForgotten() {
        QVERIFY(QDir().mkpath(mDocuments));
        // The log path is a link to /dev/full, so it opens but every write fails.
        QVERIFY(
            QFile::link(QStringLiteral("/dev/full"),
                        QDir(mDocuments).filePath(QStringLiteral("corvel-events-2026-12-14.txt"))));
        // This Qt warning is expected here; ignoreMessage also fails the test if the warning never
        // appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot call seek")));
        mTracker->startFileOutput();
        QVERIFY(mTracker->fileOutputActive());
        // The first failed write turns file output off and clears the path, and both lines still
        // reach the area.
        mTracker->Update(eventsOf({kStarting, deviceRejected("D2")}));
        QVERIFY(!mTracker->fileOutputActive());
        QVERIFY(mTracker->fileOut().isEmpty());
        QCOMPARE(mArea->toPlainText(), lineOf(kStarting) + lineOf(deviceRejected("D2")));
    }

    // The real polls against the stand-in.
    void fromThePolls() {
        mDaemon.restart();
        mEventsLastID = 0;
        mTracker->startFileOutput();
        // The first poll after the restart brings the daemon's backlog.
        pollStream();  // the backlog: Starting, StartupComplete

        mDaemon.addDevice(StandIn::Daemon::DeviceEntry(kLaptop, QStringLiteral("Laptop")));
        mDaemon.addFolder(StandIn::Daemon::FolderEntry(QStringLiteral("pics"),
                                                       QStringLiteral("Photos"), mFolders.path()));
        // The configuration is read again so the new device and folder have names and labels in
        // the lines.
        Configuration* config = Configuration::GetInstance();
        QSignalSpy read(config, &DaemonSubject::observersNotified);
        config->RequestConfiguration();
        QVERIFY(read.wait());

        // The change into scanning is one the tracker skips, so only the next two changes appear
        // below.
        mDaemon.setFolderState(QStringLiteral("pics"), QStringLiteral("scanning"));
        mDaemon.setFolderState(QStringLiteral("pics"), QStringLiteral("syncing"));
        mDaemon.setFolderState(QStringLiteral("pics"), QStringLiteral("idle"));
        mDaemon.addRejectedDevice(kDevice, QStringLiteral("Tablet"),
                                  QStringLiteral("tcp://192.0.2.4:22000"));
        mDaemon.addRejectedFolder(QStringLiteral("recipes"), QStringLiteral("Recipes"), kLaptop,
                                  QStringLiteral("Laptop"));
        pollStream();
        // The second poll finds the same rejections; the memory drops them, so each appears once.
        pollRejected();
        pollRejected();
        mDaemon.addError(QStringLiteral("Connecting to Phone: connection refused"));
        // The spy is set up before Check; Errors notifies its observers, the tracker among them,
        // once the reply is read.
        QSignalSpy errors(Errors::GetInstance(), &Poller::observersNotified);
        Errors::GetInstance()->Check();
        QVERIFY(errors.wait());

        // With IDs and times removed, the lines can be compared however the daemon numbers and
        // times its events.
        const QStringList lines = cellsOf(mArea->toPlainText());
        QCOMPARE(lines,
                 (QStringList{
                     "CORVELD IS STARTING",
                     "CORVELD STARTUP COMPLETE",
                     "StateChanged\tfolder: pics\tfrom: scanning\tto: syncing",
                     "StateChanged\tfolder: pics\tfrom: syncing\tto: idle",
                     "DeviceRejected\tdevice: " + kDevice +
                         "\tname: Tablet\taddress: tcp://192.0.2.4:22000",
                     "FolderRejected\tfolder: recipes\tRecipes\tdevice: Laptop (" + kLaptop + ")",
                     "ERROR\tError: Connecting to Phone: connection refused",
                 }));
        mTracker->stopFileOutput();  // the error line waits for a flush until then
        // After the stop the log holds every line the area shows, the error line included.
        QCOMPARE(QString::fromUtf8(fileContent(mTracker->fileOut())), mArea->toPlainText());

        // A restart through the system controller starts the stream again, with Starting.
        QSignalSpy restarted(SystemController::GetInstance(), &DaemonSocket::replyHandled);
        SystemController::GetInstance()->RequestRestart();
        QVERIFY(restarted.wait());
        mArea->clear();
        pollStream();
        pollRejected();
        pollRejected();
        QCOMPARE(
            cellsOf(mArea->toPlainText()),
            (QStringList{"CORVELD IS STARTING", "CORVELD STARTUP COMPLETE", lines[4], lines[5]}));
    }

private:
    void pollStream() {
        // The spy is set up before Check so the reply cannot be handled before it listens.
        QSignalSpy handled(Events::GetInstance(), &DaemonSocket::replyHandled);
        Events::GetInstance()->Check();
        QVERIFY(handled.wait());
    }

    void pollRejected() {
        QSignalSpy handled(RejectedEvents::GetInstance(), &DaemonSocket::replyHandled);
        RejectedEvents::GetInstance()->Check();
        QVERIFY(handled.wait());
    }

    // Each line without its global ID and time (the error line without its date).
    static QStringList cellsOf(const QString& text) {
        QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
        for (QString& line : lines) {
            line = line.startsWith(QStringLiteral("ERROR"))
                       ? QStringLiteral("ERROR\t") + line.section(u'\t', 2)
                       : line.section(u'\t', 2);
        }
        return lines;
    }

    StandIn::Daemon mDaemon;
    // A temporary directory that gives the folder added in fromThePolls a real path.
    QTemporaryDir mFolders;
    QString mDocuments;
    // Read by the tracker's clock lambda each time the tracker asks for the time.
    QDateTime mNow;
    std::unique_ptr<QPlainTextEdit> mArea;
    // Declared after mArea, so it is destroyed first and never outlives the text area it writes to
    // through outputField.
    std::unique_ptr<EventTracker> mTracker;
};

CORVEL_TEST_MAIN(EventTrackerTest)
#include "tst_eventtracker.moc"
