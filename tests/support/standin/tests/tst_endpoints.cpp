#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include "tests/support/standin/daemon.h"
#include "tests/support/standin/tests/standinclient.h"
#include "tests/support/testmain.h"

using StandIn::Daemon;

namespace {

// Device IDs in the daemon's shape: eight groups of seven characters joined by dashes, 63
// characters in all.
const QString kPeerA =
    QStringLiteral("AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA");
const QString kPeerB =
    QStringLiteral("BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB");

// The daemon's time texts as the client reads them: nanoseconds and a numeric offset.
bool IsDaemonTime(const QJsonValue& value) {
    // Matches only nine fraction digits and a numeric ±hh:mm offset. A trailing Z fails,
    // millisecond precision fails, and so does a non-string value, which reads as an empty string.
    static const QRegularExpression form(
        QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{9}[+-]\d\d:\d\d$)"));
    return form.match(value.toString()).hasMatch();
}

// Collects the name field of each array element; a value that is not an array yields an empty
// list.
QStringList Names(const QJsonValue& entries) {
    QStringList names;
    for (const QJsonValue& entry : entries.toArray()) {
        names << entry[u"name"].toString();
    }
    return names;
}

}  // namespace

// The polled endpoints, the control requests and the hosted pages of the stand-in.
class TestEndpoints : public QObject {
    Q_OBJECT

private slots:
    void init() {
        mRun = std::make_unique<RunningStandIn>();
        mRun->daemon.addDevice(Daemon::DeviceEntry(kPeerA, QStringLiteral("Laptop")));
        mRun->daemon.addDevice(Daemon::DeviceEntry(kPeerB, QStringLiteral("Phone")));
        mRun->daemon.addFolder(Daemon::FolderEntry(QStringLiteral("docs"), QStringLiteral("Docs"),
                                                   QStringLiteral("/d"), {kPeerA}));
    }
    void cleanup() { mRun.reset(); }

    void statusDescribesTheDaemon() {
        StandIn::SystemFigures figures;
        figures.cpuPercent = 12.5;
        figures.sys = 123;
        figures.discoveryErrors = QJsonObject{{QStringLiteral("global"), QStringLiteral("down")}};
        mRun->daemon.setSystemFigures(figures);

        const QJsonObject status = mRun->getObject(QStringLiteral("/rest/system/status"));

        QCOMPARE(status.value(u"myID").toString(), mRun->daemon.myID());
        // 63 is eight groups of seven characters plus seven dashes.
        QCOMPARE(mRun->daemon.myID().size(), 63);
        QVERIFY(IsDaemonTime(status.value(u"startTime")));
        QCOMPARE(status.value(u"cpuPercent").toDouble(), 12.5);
        QCOMPARE(status.value(u"sys").toInteger(), 123);
        QCOMPARE(status.value(u"discoveryErrors").toObject(), figures.discoveryErrors);
        QCOMPARE(status.value(u"pathSeparator").toString(), QStringLiteral("/"));
        QVERIFY(status.value(u"uptime").toInteger() >= 0);
    }

    void connectionsListEveryRemoteDevice() {
        StandIn::Connection counters;
        counters.inBytesTotal = 1000;
        counters.outBytesTotal = 50;
        mRun->daemon.setConnection(kPeerB, counters);
        mRun->daemon.connectDevice(kPeerA, QStringLiteral("tcp://10.0.0.2:22000"));

        const QJsonObject reply = mRun->getObject(QStringLiteral("/rest/system/connections"));
        const QJsonObject connections = reply.value(u"connections").toObject();

        // QJsonObject keeps its keys sorted, so A comes before B whichever peer was touched first.
        // kPeerB is listed even though it was only given counters and never connected.
        QCOMPARE(connections.keys(), (QStringList{kPeerA, kPeerB}));
        QCOMPARE(connections[kPeerA][u"connected"].toBool(), true);
        QCOMPARE(connections[kPeerA][u"address"].toString(),
                 QStringLiteral("tcp://10.0.0.2:22000"));
        QCOMPARE(connections[kPeerB][u"connected"].toBool(), false);
        QCOMPARE(connections[kPeerB][u"inBytesTotal"].toInteger(), 1000);
        QVERIFY(IsDaemonTime(connections[kPeerB][u"at"]));
        // The total sums all peers. Only B was given counters, so the total equals B's 1000 bytes
        // in and 50 bytes out.
        QCOMPARE(reply[u"total"][u"inBytesTotal"].toInteger(), 1000);
        QCOMPARE(reply[u"total"][u"outBytesTotal"].toInteger(), 50);
        QVERIFY(IsDaemonTime(reply[u"total"][u"at"]));

        // connectDevice() was the last call that can add an event, so the newest event must be its
        // DeviceConnected, carrying the name given to the peer in init().
        const StandIn::Event connected = mRun->daemon.events().last();
        QCOMPARE(connected.type, QStringLiteral("DeviceConnected"));
        QCOMPARE(connected.data.value(u"id").toString(), kPeerA);
        QCOMPARE(connected.data.value(u"deviceName").toString(), QStringLiteral("Laptop"));

        mRun->daemon.disconnectDevice(kPeerA, QStringLiteral("reset by peer"));
        QCOMPARE(mRun->getObject(QStringLiteral(
                     "/rest/system/connections"))[u"connections"][kPeerA][u"connected"]
                     .toBool(),
                 false);
        QCOMPARE(mRun->daemon.events().last().type, QStringLiteral("DeviceDisconnected"));
    }

    void discoveryAndErrorsReportWhatWasAdded() {
        // Before anything is added, discovery is an empty object and errors is JSON null rather
        // than an empty array.
        QCOMPARE(mRun->getObject(QStringLiteral("/rest/system/discovery")), QJsonObject());
        QVERIFY(mRun->getObject(QStringLiteral("/rest/system/error")).value(u"errors").isNull());

        mRun->daemon.setDiscovered(kPeerB, {QStringLiteral("tcp://10.0.0.3:22000")});
        const QString when = mRun->daemon.addError(QStringLiteral("Stopping folder (docs) - x"));

        QCOMPARE(mRun->getObject(QStringLiteral("/rest/system/discovery"))[kPeerB][u"addresses"],
                 QJsonValue(QJsonArray{QStringLiteral("tcp://10.0.0.3:22000")}));
        const QJsonArray errors =
            mRun->getObject(QStringLiteral("/rest/system/error")).value(u"errors").toArray();
        QCOMPARE(errors.size(), 1);
        // addError() returns the time text it stamped, so the reply must carry exactly that value.
        QCOMPARE(errors[0][u"when"].toString(), when);
        QVERIFY(IsDaemonTime(errors[0][u"when"]));
        QCOMPARE(errors[0][u"message"].toString(), QStringLiteral("Stopping folder (docs) - x"));
    }

    void folderStatisticsCoverEveryFolder() {
        // A fixed +01:00 zone shows the offset is kept as given rather than converted; the file
        // time is five seconds later, 10:15:35.
        const QDateTime scanned(QDate(2024, 3, 1), QTime(10, 15, 30), QTimeZone(3600));
        mRun->daemon.setFolderStats(QStringLiteral("docs"), scanned, QStringLiteral("a/b.txt"),
                                    scanned.addSecs(5));

        const QJsonObject stats = mRun->getObject(QStringLiteral("/rest/stats/folder"));

        QCOMPARE(stats.keys(), QStringList{QStringLiteral("docs")});
        QCOMPARE(stats[u"docs"][u"lastScan"].toString(),
                 QStringLiteral("2024-03-01T10:15:30.000000000+01:00"));
        QCOMPARE(stats[u"docs"][u"lastFile"][u"filename"].toString(), QStringLiteral("a/b.txt"));
        QCOMPARE(stats[u"docs"][u"lastFile"][u"at"].toString(),
                 QStringLiteral("2024-03-01T10:15:35.000000000+01:00"));
    }

    void folderDatabaseStatus_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("state");
        // The encoded row percent-decodes to the ID "odd id&x", the paused folder added in the
        // test body; an unescaped & would have split it into two query items.
        QTest::newRow("folder") << "?folder=docs" << 200 << "syncing";
        QTest::newRow("encoded ID") << "?folder=odd%20id%26x" << 200 << "paused";
        QTest::newRow("unknown folder") << "?folder=nope" << 404 << "";
        QTest::newRow("no folder") << "" << 400 << "";
    }
    void folderDatabaseStatus() {
        QFETCH(QString, query);
        QFETCH(int, status);
        QFETCH(QString, state);
        // Added for every row, since init() only adds docs. The entry object is edited before
        // adding so that the folder is paused.
        QJsonObject paused = Daemon::FolderEntry(QStringLiteral("odd id&x"), QStringLiteral("Odd"),
                                                 QStringLiteral("/o"));
        paused.insert(QStringLiteral("paused"), true);
        mRun->daemon.addFolder(paused);
        StandIn::FolderStatus figures;
        figures.globalBytes = 1000;
        figures.localBytes = 900;
        figures.inSyncBytes = 900;
        figures.needBytes = 100;
        figures.globalFiles = 7;
        mRun->daemon.setFolderStatus(QStringLiteral("docs"), figures);
        mRun->daemon.setFolderState(QStringLiteral("docs"), QStringLiteral("syncing"));

        const Answer answer = mRun->client.get(QStringLiteral("/rest/db/status") + query);

        QCOMPARE(answer.status, status);
        if (status != 200) {
            return;
        }
        const QJsonObject reply = answer.json().object();
        QCOMPARE(reply.value(u"state").toString(), state);
        // Only docs was given figures; the paused folder is checked for its state alone.
        if (state == u"syncing") {
            QCOMPARE(reply.value(u"globalBytes").toInteger(), 1000);
            QCOMPARE(reply.value(u"localBytes").toInteger(), 900);
            QCOMPARE(reply.value(u"inSyncBytes").toInteger(), 900);
            QCOMPARE(reply.value(u"needBytes").toInteger(), 100);
            QCOMPARE(reply.value(u"globalFiles").toInteger(), 7);
            // The state change is expected to have pushed an event whose to field carries the new
            // state.
            QCOMPARE(mRun->daemon.events().last().data.value(u"to").toString(), state);
        }
    }

    void neededFilesComeInPages() {
        // Three lists of one, two and two names. Paging treats them as one sequence a,b,c,d,e.
        // Page 1 of size 2 is a,b, split back into progress [a] and queued [b]. Page 2 is c,d,
        // giving queued [c] and rest [d].
        mRun->daemon.setNeededFiles(QStringLiteral("docs"), {QStringLiteral("a")},
                                    {QStringLiteral("b"), QStringLiteral("c")},
                                    {QStringLiteral("d"), QStringLiteral("e")});
        auto page = [this](const QString& query) {
            return mRun->getObject(QStringLiteral("/rest/db/need?folder=docs") + query);
        };

        QJsonObject first = page(QStringLiteral("&page=1&perpage=2"));
        QCOMPARE(Names(first[u"progress"]), QStringList{"a"});
        QCOMPARE(Names(first[u"queued"]), QStringList{"b"});
        QCOMPARE(Names(first[u"rest"]), QStringList{});
        QJsonObject second = page(QStringLiteral("&page=2&perpage=2"));
        QCOMPARE(Names(second[u"progress"]), QStringList{});
        QCOMPARE(Names(second[u"queued"]), QStringList{"c"});
        QCOMPARE(Names(second[u"rest"]), QStringList{"d"});
        // Without page or perpage, perpage defaults to 100, so all of rest comes back on one page.
        QJsonObject all = page(QString());
        QCOMPARE(Names(all[u"rest"]), (QStringList{"d", "e"}));
        QCOMPARE(all[u"perpage"].toInteger(), 100);
    }

    void pauseAndResumeDevices_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("paused");
        // An empty QByteArray is null, so the client sends no Content-Type either, and the pause
        // covers every device.
        QTest::newRow("all devices") << QByteArray() << 200 << QStringList{kPeerA, kPeerB};
        QTest::newRow("one device")
            << ("{\"deviceId\":\"" + kPeerB.toUtf8() + "\"}") << 200 << QStringList{kPeerB};
        // MYID: the daemon's own ID, which stands for the whole daemon.
        QTest::newRow("its own ID")
            << QByteArray("{\"deviceId\":\"MYID\"}") << 200 << QStringList{kPeerA, kPeerB};
        QTest::newRow("unknown device")
            << QByteArray("{\"deviceId\":\"NOPE\"}") << 500 << QStringList{};
        QTest::newRow("not JSON") << QByteArray("pause!") << 400 << QStringList{};
    }
    void pauseAndResumeDevices() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QStringList, paused);
        // QTest runs the data function without init(), so the rows cannot reach mRun; the daemon's
        // own ID is put in place here instead.
        body.replace("MYID", mRun->daemon.myID().toUtf8());

        const Answer pause = mRun->client.post(QStringLiteral("/rest/system/pause"), body);

        QCOMPARE(pause.status, status);
        if (status == 500) {
            QVERIFY(pause.body.contains("NOPE"));
        }
        // Each peer is checked three ways: the daemon's connection record, the connections
        // endpoint, and the paused flag in the configuration's devices list.
        for (const QString& peer : {kPeerA, kPeerB}) {
            QCOMPARE(mRun->daemon.connection(peer).paused, paused.contains(peer));
            QCOMPARE(mRun->getObject(QStringLiteral(
                         "/rest/system/connections"))[u"connections"][peer][u"paused"]
                         .toBool(),
                     paused.contains(peer));
        }
        for (const QJsonValue& device : mRun->daemon.config().value(u"devices").toArray()) {
            QCOMPARE(device[u"paused"].toBool(), paused.contains(device[u"deviceID"].toString()));
        }
        if (!paused.isEmpty()) {
            QCOMPARE(mRun->daemon.events().last().type, QStringLiteral("DevicePaused"));
            // Resume reuses the same body, so it must undo exactly the set that was paused.
            QCOMPARE(mRun->client.post(QStringLiteral("/rest/system/resume"), body).status, 200);
            QCOMPARE(mRun->daemon.events().last().type, QStringLiteral("DeviceResumed"));
            QVERIFY(!mRun->daemon.connection(paused.first()).paused);
        }
    }

    void rejectionsStayUntilTheConfigurationAnswersThem() {
        // A third device ID that the configuration does not list, so it can be rejected.
        const QString tablet =
            QStringLiteral("TTTTTTT-TTTTTTT-TTTTTTT-TTTTTTT-TTTTTTT-TTTTTTT-TTTTTTT-TTTTTTT");
        auto rejected = [this] {
            QStringList types;
            for (const QJsonValue& event :
                 mRun->client.get(QStringLiteral("/rest/events/rejected")).json().array()) {
                // Each entry becomes the type, a space, then name and folderLabel run together. As
                // the expected values show, a device contributes only its name and a folder only
                // its label, giving "DeviceRejected Tablet" and "FolderRejected Recipes".
                types << event[u"type"].toString() + u' ' + event[u"data"][u"name"].toString() +
                             event[u"data"][u"folderLabel"].toString();
            }
            return types;
        };
        QCOMPARE(rejected(), QStringList{});

        mRun->daemon.addRejectedDevice(tablet, QStringLiteral("Old name"),
                                       QStringLiteral("tcp://x"));
        // Rejecting the same device a second time replaces the first entry: one DeviceRejected
        // entry remains, and it carries the newer name.
        mRun->daemon.addRejectedDevice(tablet, QStringLiteral("Tablet"), QStringLiteral("tcp://x"));
        mRun->daemon.addRejectedFolder(QStringLiteral("recipes"), QStringLiteral("Recipes"), kPeerA,
                                       QStringLiteral("Laptop"));
        QCOMPARE(rejected(), (QStringList{"DeviceRejected Tablet", "FolderRejected Recipes"}));
        QCOMPARE(mRun->daemon.events().last().type, QStringLiteral("FolderRejected"));

        QJsonObject config = mRun->daemon.config();
        QJsonArray devices = config.value(u"devices").toArray();
        devices.append(Daemon::DeviceEntry(tablet, QStringLiteral("Tablet")));
        config.insert(QStringLiteral("devices"), devices);
        // Posting a configuration that lists the tablet answers its rejection, so the tablet drops
        // out of the rejected list.
        QCOMPARE(
            mRun->client.post(QStringLiteral("/rest/system/config"), QJsonDocument(config).toJson())
                .status,
            200);
        QCOMPARE(rejected(), QStringList{"FolderRejected Recipes"});

        config.insert(QStringLiteral("ignoredFolders"), QJsonArray{QStringLiteral("recipes")});
        // Listing the folder under ignoredFolders answers the folder rejection too, here through
        // setConfig() rather than a request.
        mRun->daemon.setConfig(config);
        QCOMPARE(rejected(), QStringList{});
    }

    void shutdownAnswersAndStopsListening() {
        QSignalSpy shutdown(&mRun->daemon, &Daemon::shutdownRequested);

        QCOMPARE(mRun->client.post(QStringLiteral("/rest/system/shutdown")).status, 200);

        QCOMPARE(shutdown.size(), 1);
        QVERIFY(!mRun->daemon.isListening());
    }

    void reportCountsFoldersAndDevices() {
        const QJsonObject report = mRun->getObject(QStringLiteral("/rest/svc/report"));
        QCOMPARE(report.value(u"numFolders").toInteger(), 1);
        // 3 is one more than init() adds, because the devices list also holds the daemon's own
        // entry.
        QCOMPARE(report.value(u"numDevices").toInteger(), 3);
        QCOMPARE(report.value(u"version").toString(),
                 QStringLiteral("v") + QLatin1String(StandIn::kVersion));
    }

    void hostedPagesNeedNoKey() {
        // The address contains a closing script tag. The page must still contain exactly one
        // </script>, so the address is written into the page in a form that does not end its
        // script.
        mRun->daemon.setSignInEmail(QStringLiteral("a</script><script>alert(1)</script>@x"));
        // A second client that never calls setKey(), so it loads the pages without a key, as a
        // browser would.
        StandInClient browser(mRun->daemon.baseUrl());

        const Answer logout =
            browser.get(QStringLiteral("/device/auth/logout/?cachebust=1700000000"));
        const Answer signIn = browser.get(QStringLiteral("/device/auth?cachebust=1700000000"));

        QCOMPARE(logout.status, 200);
        QVERIFY(logout.body.contains("<title>"));
        QCOMPARE(signIn.status, 200);
        const QString page = QString::fromUtf8(signIn.body);
        const QString title =
            page.section(QStringLiteral("<title>"), 1).section(QStringLiteral("</title>"), 0, 0);
        // Requiring an index above zero, not just a match, puts "Log In" after the start of the
        // title; tst_pages uses the same condition.
        QVERIFY2(title.indexOf(u"Log In") > 0, qPrintable(title));
        QVERIFY(page.contains(u"<input"));
        QVERIFY(page.contains(u"'deviceTokenReady:' + token"));
        QVERIFY(page.contains(mRun->daemon.deviceToken()));
        QCOMPARE(page.count(u"</script>"), 1);
        // The sign-in path answers only GET; a POST gets 405.
        QCOMPARE(browser.post(QStringLiteral("/device/auth"), "{}").status, 405);
    }

    void timeTexts_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        const QDate day(2024, 3, 1);
        const QTime clock(10, 15, 30, 123);
        // 123 ms becomes the nine digits .123000000, and the offset prints as given.
        QTest::newRow("east") << QDateTime(day, clock, QTimeZone(3600))
                              << "2024-03-01T10:15:30.123000000+01:00";
        // -(5*3600+30*60) is -19800 seconds, printed as -05:30.
        QTest::newRow("west") << QDateTime(day, clock, QTimeZone(-(5 * 3600 + 30 * 60)))
                              << "2024-03-01T10:15:30.123000000-05:30";
        QTest::newRow("UTC") << QDateTime(day, clock, QTimeZone::utc())
                             << "2024-03-01T10:15:30.123000000+00:00";
    }
    void timeTexts() {
        QFETCH(QDateTime, time);
        QFETCH(QString, text);
        QCOMPARE(StandIn::TimeText(time), text);
    }

    void portOfConfigXml_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("port");
        // The device address comes first in the file, so the port must come from the gui element
        // (8385), not from the first address found.
        QTest::newRow("gui address")
            << QByteArray(
                   "<configuration><device id=\"X\"><address>tcp://10.0.0.1:22000</address>"
                   "</device><gui enabled=\"true\"><address>127.0.0.1:8385</address></gui>"
                   "</configuration>")
            << 8385;
        QTest::newRow("any host") << QByteArray("<c><gui><address>0.0.0.0:9000</address></gui></c>")
                                  << 9000;
        QTest::newRow("IPv6") << QByteArray("<c><gui><address>[::1]:9001</address></gui></c>")
                              << 9001;
        // A gui address without a colon and port gives 0, and so do a missing gui element and
        // input that is not XML.
        QTest::newRow("no port") << QByteArray("<c><gui><address>8385</address></gui></c>") << 0;
        QTest::newRow("no gui") << QByteArray("<c><address>127.0.0.1:1</address></c>") << 0;
        QTest::newRow("not XML") << QByteArray("gui address 127.0.0.1:8385") << 0;
    }
    void portOfConfigXml() {
        QFETCH(QByteArray, xml);
        QFETCH(int, port);
        // The int cast lets the quint16 result compare against the int column.
        QCOMPARE(int(StandIn::GuiPortFromConfigXml(xml)), port);
    }

private:
    std::unique_ptr<RunningStandIn> mRun;
};

CORVEL_TEST_MAIN(TestEndpoints)
#include "tst_endpoints.moc"
