#include <QScopeGuard>
#include <QtTest>

#include "config/configuration.h"
#include "config/configurationsync.h"
#include "core/formatting.h"
#include "daemon/eventcursor.h"
#include "polling/errors.h"
#include "tests/support/standinaddress.h"
#include "tests/support/testmain.h"
#include "tests/support/tracelog.h"
#include "tests/ui/lists/trackerfixture.h"

using namespace Corvel;
using namespace TrackerFixture;

namespace {

const QByteArray kFile = R"({"item":"a.txt","folder":"docs","type":"file","action":"update"})";
const QByteArray kLaptop = R"({"deviceName":"Laptop","addr":"tcp://10.0.0.2:22000","id":"x"})";

// One element of a reply: {"id": id, "type": type, "data": data}.
QByteArray element(qint64 id, const char* type, const QByteArray& data = {}) {
    // data is spliced in raw, so it must already be JSON; leaving it out gives an event with no
    // data key.
    QByteArray json = "{\"id\":" + QByteArray::number(id) + ",\"type\":\"" + type + "\"";
    if (!data.isEmpty()) {
        json += ",\"data\":" + data;
    }
    return json + "}";
}

QByteArray array(const QList<QByteArray>& elements) {
    return "[" + elements.join(',') + "]";
}

}  // namespace

class ActivityTrackerTest : public QObject {
    Q_OBJECT

private slots:
    // The lists live as long as the test object, so every slot routes to them,
    // aGoneListGetsNothing setting them back after its own change.
    void initTestCase() { ActivityTracker::GetInstance()->SetReceivers(&mFolders, &mDevices); }

    // Each slot starts with neither list failing, an empty trace log and a new row baseline, so
    // rows and journal lines from earlier slots do not count.
    void init() {
        mFolders.failingId = mDevices.failingId = -1;
        QVERIFY(TestSupport::TraceLog::Start());
        StartJournal();
    }

    void routing_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("journal");
        QTest::addColumn<QStringList>("rows");

        // StateChanged reaches the folder list with no row; ItemStarted makes a row but goes to no
        // list, and DeviceConnected's row is added before the device list gets it, hence 2 rows:
        // the file row plus its own.
        QTest::newRow("a folder state, a file, a device")
            << array({element(1, "StateChanged", "{}"), element(2, "ItemStarted", kFile),
                      element(3, "DeviceConnected", kLaptop)})
            << QStringList{"folders StateChanged 1 (0 rows)", "devices DeviceConnected 3 (2 rows)"}
            << QStringList{"File Started: a.txt in folder docs",
                           "Device Laptop connected (tcp://10.0.0.2:22000)"};
        // The summary and progress events go to the folder list without a row; FolderErrors gets
        // its row first, so 1 row; ItemFinished only makes a row.
        QTest::newRow("folder list events")
            << array({element(4, "FolderSummary", "{}"), element(5, "DownloadProgress", "{}"),
                      element(6, "RemoteDownloadProgress", "{}"),
                      element(7, "FolderErrors", R"({"folder":"docs","errors":[]})"),
                      element(8, "ItemFinished", kFile)})
            << QStringList{"folders FolderSummary 4 (0 rows)",
                           "folders DownloadProgress 5 (0 rows)",
                           "folders RemoteDownloadProgress 6 (0 rows)",
                           "folders FolderErrors 7 (1 rows)"}
            << QStringList{"Folder Error: folder docs (0 errors)",
                           "File Finished: a.txt in folder docs"};
        // These events go to the application object, not the lists, and make no rows; the repeated
        // FolderRejected with id 13 is handed on again, one handler call per event.
        QTest::newRow("the shell's events, once each")
            << array({element(9, "FolderRejected", "{}"), element(10, "DeviceRejected", "{}"),
                      element(11, "FolderCompletion", "{}"),
                      element(12, "DeviceDisconnected", R"({"error":"EOF"})"),
                      element(13, "FolderRejected", "{}")})
            << QStringList{"folder invite FolderRejected 9", "device invite DeviceRejected 10",
                           "completion FolderCompletion 11",
                           "devices DeviceDisconnected 12 (1 rows)",
                           "folder invite FolderRejected 13"}
            << QStringList{"Device was disconnnected. (Error: EOF)"};
        // Every type here carries valid device data, yet none is journaled or makes a row; the
        // unknown SomethingNew is dropped the same way.
        QList<QByteArray> dropped;
        for (const char* type :
             {"ConfigSaved", "DeviceDiscovered", "DevicePaused", "DeviceResumed",
              "FolderScanProgress", "ListenAddressesChanged", "LocalChangeDetected",
              "LocalIndexUpdated", "LoginAttempt", "RemoteChangeDetected", "RemoteIndexUpdated",
              "Starting", "StartupComplete", "SomethingNew"}) {
            dropped << element(20, type, kLaptop);
        }
        QTest::newRow("dropped types") << array(dropped) << QStringList() << QStringList();
        QTest::newRow("nothing") << QByteArray("[]") << QStringList() << QStringList();
    }

    void routing() {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, journal);
        QFETCH(QStringList, rows);
        Deliver(reply);
        QCOMPARE(Journal(), journal);
        QCOMPARE(RowTextsSinceStart(), rows);
    }

    // A row that cannot be made, or a list that fails, costs the other events nothing; the
    // list still gets the event whose row failed.
    void oneFailureCostsNothingElse() {
        // Event 1 has no data and event 2 an item that is not text, so neither makes a row and
        // each is logged, but event 1 still reaches the device list. Event 3 makes its row, the
        // list then throws, and event 4 is delivered anyway.
        mDevices.failingId = 3;
        Deliver(array({element(1, "DeviceDisconnected"),            // no data: no row
                       element(2, "ItemStarted", R"({"item":7})"),  // no row
                       element(3, "DeviceConnected", kLaptop),      // the list fails
                       element(4, "StateChanged", "{}")}));
        QCOMPARE(Journal(), (QStringList{"devices DeviceDisconnected 1 (0 rows)",
                                         "devices DeviceConnected 3 (1 rows)",
                                         "folders StateChanged 4 (1 rows)"}));
        QCOMPARE(RowTextsSinceStart(),
                 QStringList{"Device Laptop connected (tcp://10.0.0.2:22000)"});
        // Row failures are reported from HandleEvent and the list's failure from ParseEvents, each
        // with the event's type and id.
        QCOMPARE(TestSupport::TraceLog::Lines(),
                 (QStringList{
                     "ActivityTracker.HandleEvent: DeviceDisconnected 1: The event has no data",
                     "ActivityTracker.HandleEvent: ItemStarted 2: The event's \"item\" is not a "
                     "text",
                     "ActivityTracker.ParseEvents: DeviceConnected 3: the list failed",
                 }));
    }

    void aGoneListGetsNothing() {
        {
            // The list is destroyed at the end of this block while it is still set as the folder
            // receiver.
            RecordingList passing(QStringLiteral("passing"));
            ActivityTracker::GetInstance()->SetReceivers(&passing, &mDevices);
        }
        // The StateChanged meant for the destroyed list leaves no journal line, while the device
        // list still gets event 2; the real lists are set back afterwards for the slots that
        // follow.
        Deliver(array({element(1, "StateChanged", "{}"), element(2, "DeviceConnected", kLaptop)}));
        QCOMPARE(Journal(), QStringList{"devices DeviceConnected 2 (1 rows)"});
        ActivityTracker::GetInstance()->SetReceivers(&mFolders, &mDevices);
    }

    // Both polls, over HTTP: the stream's events and the pending rejections.
    void pollsReachTheirReceivers() {
        StandIn::Daemon daemon;
        QVERIFY(TestSupport::UseStandIn(daemon));
        // The rejected folder feeds the rejection poll and the scripted reply feeds the event
        // poll, one journal line each.
        daemon.addRejectedFolder(QStringLiteral("recipes-8h2k"), QStringLiteral("Recipes"),
                                 QStringLiteral("L4PT0P7"), QStringLiteral("Laptop"));
        daemon.script("GET", QStringLiteral("/rest/events"),
                      {.status = 200, .body = array({element(41, "DeviceConnected", kLaptop)})});

        // Both polls are awaited on the event stream's observersNotified signal, so the rejection
        // poll reports through it too; each Check has its own wait, which fixes the journal order.
        QSignalSpy notified(Events::GetInstance(), &DaemonSubject::observersNotified);
        RejectedEvents::GetInstance()->Check();
        QVERIFY(notified.wait());
        Events::GetInstance()->Check();
        QVERIFY(notified.wait());
        QCOMPARE(Journal().size(), 2);
        QVERIFY(Journal().at(0).startsWith(u"folder invite FolderRejected "));
        QCOMPARE(Journal().at(1), QStringLiteral("devices DeviceConnected 41 (1 rows)"));
    }

    // A change the daemon announces is read before the client's next edit posts the whole
    // configuration, so the edit keeps it; a type this client does not know reads nothing,
    // and the client's own post, which the daemon announces too, costs one reading, no post.
    void configSavedKeepsTheDaemonsChange() {
        StandIn::Daemon daemon;
        QVERIFY(TestSupport::UseStandIn(daemon));
        Configuration* config = Configuration::GetInstance();
        corvelApp->config = config;
        // The scope guard clears App::config again when the slot ends, whether it passes or fails.
        auto restore = qScopeGuard([] { corvelApp->config = nullptr; });
        config->ParseGetRequest(200, QJsonDocument(daemon.config()).toJson());
        mEventsLastID = daemon.lastEventId();
        daemon.setAnnounceConfigChanges(true);
        const auto settled = [config] {
            return QTest::qWaitFor([config] {
                return config->state() == States::Idle &&
                       ConfigurationSync::GetInstance()->state() == States::Idle;
            });
        };
        const auto poll = [] {
            QSignalSpy notified(Events::GetInstance(), &DaemonSubject::observersNotified);
            Events::GetInstance()->Check();
            return notified.wait();
        };
        const QString introduced =
            QStringLiteral("CCCCCCC-CCCCCCC-CCCCCCC-CCCCCCC-CCCCCCC-CCCCCCC-CCCCCCC-CCCCCCC");
        const QString ignored =
            QStringLiteral("DDDDDDD-DDDDDDD-DDDDDDD-DDDDDDD-DDDDDDD-DDDDDDD-DDDDDDD-DDDDDDD");

        // Neither pushed event starts a configuration read: the state is still Idle right after
        // the poll.
        daemon.pushEvent(QStringLiteral("SomethingNew"));
        daemon.pushEvent(QStringLiteral("configsaved"));
        QVERIFY(poll());
        QCOMPARE(config->state(), States::Idle);

        // The device added on the daemon's side is announced, and the poll's event makes the
        // configuration read it before the ignore below posts.
        daemon.addDevice(StandIn::Daemon::DeviceEntry(introduced, QStringLiteral("Introduced")));
        QVERIFY(poll());
        QTRY_VERIFY(config->HasDeviceWithID(introduced));
        // Ignoring posts the whole configuration; since the introduced device was read first, the
        // post carries it.
        config->IgnoreDevice(ignored);
        QVERIFY(settled());
        QVERIFY(poll());  // the post's own ConfigSaved
        QVERIFY(settled());

        // Two devices, the introduced one second, and the ignored ID listed show the post kept the
        // daemon's change; the request methods show exactly one POST, so the post's own
        // announcement led only to reads.
        const QJsonObject held = daemon.config();
        QCOMPARE(held.value(u"devices").toArray().size(), 2);
        QCOMPARE(held.value(u"devices")[1][u"deviceID"].toString(), introduced);
        QCOMPARE(held.value(u"ignoredDevices").toArray(), QJsonArray{ignored});
        QList<QByteArray> configRequests;
        for (const StandIn::Request& request :
             daemon.requestsTo(QStringLiteral("/rest/system/config"))) {
            configRequests << request.method;
        }
        QCOMPARE(configRequests, (QList<QByteArray>{"GET", "POST", "GET", "GET"}));
    }

    void daemonErrors() {
        const QDateTime when = DateFromString(QStringLiteral("2024-03-01T10:15:30+01:00"));
        ActivityTracker* tracker = ActivityTracker::GetInstance();
        // Four entries: a full error, one without a message, a plain string and one without a
        // time. The string makes no row and is logged with its index 2; the other three each make
        // a row.
        tracker->Update({{QStringLiteral("errors"),
                          QVariantList{QVariantMap{{QStringLiteral("when"), when},
                                                   {QStringLiteral("message"), "disk full"}},
                                       QVariantMap{{QStringLiteral("when"), when}},
                                       QStringLiteral("not an error"),
                                       QVariantMap{{QStringLiteral("message"), "no time"}}}}});
        // An empty list, a null value and an update without the errors key add no rows.
        tracker->Update({{QStringLiteral("errors"), QVariantList()}});
        tracker->Update({{QStringLiteral("errors"), QVariant()}});
        tracker->Update({{QStringLiteral("other"), 1}});

        const QList<ListItemPtr> rows = RowsSinceStart();
        QCOMPARE(RowTextsSinceStart(),
                 (QStringList{"Error: disk full", "Error: <unknown>", "Error: no time"}));
        const auto first = std::static_pointer_cast<ActivityListItem>(rows.at(0));
        QCOMPARE(first->Type, ActivityTypes::DaemonError);
        // The expanded text shows the time in the offset it was given, 10:15:30 at +01:00.
        QCOMPARE(first->expandedText,
                 QStringLiteral("Error: disk full\nTime: 2024-03-01 10:15:30"));
        // The error without a time keeps a null time on its row.
        QVERIFY(std::static_pointer_cast<ActivityListItem>(rows.at(2))->Time().isNull());
        QCOMPARE(TestSupport::TraceLog::Lines(),
                 QStringList{"ActivityTracker.ParseErrors: 2: A daemon error is not a dictionary"});
    }

    // The daemon's errors reach the tracker from the errors poll without anybody wiring them.
    void errorsPollerReachesTracker() {
        // The call only makes sure the tracker exists; the update then comes from the errors
        // poll's NotifyObservers, with nothing connected in this slot.
        ActivityTracker::GetInstance();
        Errors::GetInstance()->NotifyObservers(
            {{QStringLiteral("errors"),
              QVariantList{QVariantMap{{QStringLiteral("message"), "folder path missing"}}}}});
        QCOMPARE(RowTextsSinceStart(), QStringList{"Error: folder path missing"});
    }

    void logEntries_data() {
        QTest::addColumn<qint64>("level");
        QTest::addColumn<qint64>("kind");
        // Levels 0 to 8 each map to a distinct activity type; the two rows after the loop check
        // that 9 and −1 both fall back to the type level 6 gets.
        const QList<std::pair<qint64, qint64>> levels{{0, 32}, {1, 30}, {2, 31}, {3, 28}, {4, 29},
                                                      {5, 34}, {6, 27}, {7, 35}, {8, 33}};
        for (const auto& [level, kind] : levels) {
            QTest::addRow("level %lld", level) << level << kind;
        }
        QTest::newRow("above the levels") << qint64(9) << qint64(27);
        QTest::newRow("below the levels") << qint64(-1) << qint64(27);
    }

    void logEntries() {
        QFETCH(qint64, level);
        QFETCH(qint64, kind);
        QCOMPARE(qint64(ActivityTracker::LogLevelToActivityType(level)), kind);
    }

    // Entries of the application log, as the log sends them.
    void logRows() {
        // The application log hands the entry to the tracker; the row text is the level tag and
        // message, and the tip is the log's own full line for the entry.
        corvelApp->Log(QStringLiteral("disk low"), LogLevels::Warning);
        const auto row = std::static_pointer_cast<ActivityListItem>(RowsSinceStart().value(0));
        QVERIFY(row);
        QCOMPARE(row->Type, ActivityTypes::LogWarning);
        QCOMPARE(row->rowText, QStringLiteral("[WARNING]: disk low"));
        QCOMPARE(row->expandedText, corvelApp->logging->History().last().GetTextRepresentation());
        QVERIFY(row->expandedText.endsWith(u" [WARNING]: disk low"));

        ActivityTracker* tracker = ActivityTracker::GetInstance();
        // A text without a level tag still becomes a row, typed as informational; the bracketed
        // one keeps its text as given.
        tracker->Update({{QStringLiteral("logEntryText"), QStringLiteral("no bracket here")}});
        tracker->Update({{QStringLiteral("logEntryText"), QStringLiteral("[NOTICE]: first")}});
        const QList<ListItemPtr> rows = RowsSinceStart();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(1)->rowText, QStringLiteral("no bracket here"));
        QCOMPARE(std::static_pointer_cast<ActivityListItem>(rows.at(1))->Type,
                 ActivityTypes::LogInformational);
        QCOMPARE(rows.at(2)->rowText, QStringLiteral("[NOTICE]: first"));
    }

    // The newest rows stay; the oldest leave first, whatever order a sort left.
    void theListKeepsTheNewestRows() {
        ActivityTracker* tracker = ActivityTracker::GetInstance();
        // The first row before filling is the oldest left by earlier slots; after kRowLimit new
        // rows it must be gone.
        const ListItemPtr before = tracker->List->Items.value(0);
        for (qsizetype made = 0; made < ActivityTracker::kRowLimit; ++made) {
            tracker->Update({{QStringLiteral("logEntryText"), QString::number(made)}});
        }
        QCOMPARE(tracker->List->Items.size(), ActivityTracker::kRowLimit);
        // With exactly kRowLimit new rows every older row has left, so "0" is first.
        QCOMPARE(tracker->List->Items.first()->rowText, QStringLiteral("0"));
        QVERIFY(!tracker->List->Items.contains(before));

        // Reversing puts the oldest row, "0", at the end, and the next update still removes it, so
        // removal follows age rather than position. "9999" as the new first row is kRowLimit − 1,
        // so the test relies on a limit of 10000.
        std::reverse(tracker->List->Items.begin(), tracker->List->Items.end());
        tracker->Update({{QStringLiteral("logEntryText"), QStringLiteral("newest")}});
        QCOMPARE(tracker->List->Items.size(), ActivityTracker::kRowLimit);
        QCOMPARE(tracker->List->Items.first()->rowText, QStringLiteral("9999"));
        QCOMPARE(tracker->List->Items.at(tracker->List->Items.size() - 2)->rowText,
                 QStringLiteral("1"));  // "0" has gone
        QCOMPARE(tracker->List->Items.last()->rowText, QStringLiteral("newest"));
    }

private:
    RecordingList mFolders{QStringLiteral("folders")};
    RecordingList mDevices{QStringLiteral("devices")};
};

int main(int argc, char** argv) {
    TestSupport::IsolatedEnvironment environment;
    // The fixture's application object records the shell's event handlers, and initLogging gives
    // it the log that logRows reads.
    TrackerFixture::RecordingApp app(argc, argv);
    app.initLogging();
    ActivityTrackerTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_activitytracker.moc"
