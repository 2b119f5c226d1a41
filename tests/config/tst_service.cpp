#include <QElapsedTimer>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtTest>
#include <tuple>

#include "config/configuration.h"
#include "config/configurationsync.h"
#include "core/app.h"
#include "core/logger.h"
#include "core/texts.h"
#include "daemon/daemonaddress.h"
#include "daemon/eventcursor.h"
#include "platform/debugoutput.h"
#include "tests/config/recordtestsupport.h"
#include "tests/config/servicetestsupport.h"
#include "tests/support/recordingpresenter.h"
#include "tests/support/testmain.h"

using namespace Corvel;
using namespace ServiceTestSupport;
using RecordTestSupport::firstDifference;

namespace {

const QString kConfigPath = QStringLiteral("/rest/system/config");
const QString kInSyncPath = QStringLiteral("/rest/system/config/insync");
const QString kPostConfig = QStringLiteral("POST /rest/system/config");
const QString kGetConfig = QStringLiteral("GET /rest/system/config");
const QString kGetInSync = QStringLiteral("GET /rest/system/config/insync");
const QString kPostRestart = QStringLiteral("POST /rest/system/restart");

ConfigurationSync* syncCheck() {
    return ConfigurationSync::GetInstance();
}

// How a request of the configuration fails without an answer.
enum class Fault { Dropped, DaemonDown };

qsizetype errorsIn(const QList<QVariantMap>& notifications) {
    return std::count_if(notifications.cbegin(), notifications.cend(),
                         [](const QVariantMap& data) { return data.contains("error"); });
}

}  // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(std::optional<StandIn::Script>)

class ServiceTest : public QObject {
    Q_OBJECT

private:
    DaemonFixture mFixture;
    StandIn::Daemon& mDaemon = mFixture.daemon;
    Recorder mRecorder;
    QStringList mDebugLines;

    void waitForSettled() { QVERIFY(settle()); }

    // The model's folders, devices and ignored IDs are what a reading of the daemon's
    // document gives.
    void modelIsTheDaemons() {
        Configuration daemons;
        daemons.ParseGetRequest(200, QJsonDocument(mDaemon.config()).toJson());
        QVERIFY(daemons.configLoaded());
        const QVariantMap model = config()->GetDict();
        const QVariantMap held = daemons.GetDict();
        for (const char* section : {"folders", "devices", "ignoredDevices", "ignoredFolders"}) {
            const QString difference = firstDifference(QJsonValue::fromVariant(model[section]),
                                                       QJsonValue::fromVariant(held[section]));
            QVERIFY2(difference.isEmpty(), qPrintable(section + QStringLiteral(": ") + difference));
        }
    }

    // "GET /rest/system/config", "POST /rest/system/config" in arrival order.
    QStringList configRequestLines() const {
        QStringList lines = mFixture.requestLines();
        lines.removeIf([](const QString& line) { return !line.endsWith(kConfigPath); });
        return lines;
    }

    void startFault(Fault fault, const QByteArray& method) {
        if (fault == Fault::Dropped) {
            // For good: Qt may send a dropped request once more on its own.
            StandIn::Script drop;
            drop.closeConnection = true;
            mDaemon.script(method, kConfigPath, drop, -1);
        } else {
            mDaemon.close();
        }
    }

    void endFault() {
        mDaemon.clearScripts();
        QVERIFY(mFixture.start());
    }

    // As the quit begins it: what waits goes, whatever pause it waits out.
    static void beginClosing() {
        corvelApp->IsClosing = true;
        config()->SendBeforeQuit();
    }

    // The client has nothing on its way, due or waiting.
    static bool idle(const Configuration& client) {
        return client.state() == States::Idle && client.requestRetryDelay() == 0 &&
               !client.AwaitsAnswer();
    }

private slots:
    void initTestCase() {
        Platform::DebugOutput::SetRecorder([this](const QString& line) { mDebugLines << line; });
        config()->RegisterObserver(&mRecorder);
    }

    void init() {
        QVERIFY(mFixture.start());
        corvelApp->IsClosing = false;
        mDaemon.setPostNeedsRestart(false);
        mFixture.load(document({folder(QStringLiteral("f1"), QStringLiteral("/data/One"))},
                               {device(kDeviceA), device(kDeviceB)}));
        mRecorder.received.clear();
        mDebugLines.clear();
    }

    void cleanup() {
        mDaemon.clearScripts();
        corvelApp->IsClosing = false;
        waitForSettled();
    }

    void fetchReadsAndNotifies() {
        mDaemon.addFolder(folder(QStringLiteral("f2"), QStringLiteral("/data/Two")));
        config()->RequestConfiguration();
        config()->RequestConfiguration();  // dropped: one fetch at a time
        QTRY_COMPARE(mRecorder.received.size(), 1);

        QCOMPARE(mRecorder.lastIDs("folders", "id"), (QStringList{"f1", "f2"}));
        QVERIFY(config()->HasFolderWithID(QStringLiteral("f2")));
        QCOMPARE(mFixture.requestLines(), QStringList{kGetConfig});
        const StandIn::Request request = mDaemon.requests().constFirst();
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.headerSpelling("x-api-key"), QByteArray("X-API-Key"));
        QCOMPARE(request.header("X-API-Key"), mDaemon.apiKey().toUtf8());
    }

    // What the client does not know of the daemon's document goes back unchanged.
    void postKeepsWhatTheClientDoesNotKnow() {
        QJsonObject doc = mDaemon.config();
        const QJsonObject defaults{
            {QStringLiteral("device"), QJsonObject{{"autoAcceptFolders", 1}}}};
        doc.insert(QStringLiteral("defaults"), defaults);
        mDaemon.setConfig(doc);
        mDaemon.setFolderValue(QStringLiteral("f1"), QStringLiteral("fsWatcherDelayS"), 7);
        mDaemon.setDeviceValue(kDeviceA, QStringLiteral("maxRequestKiB"), 64);
        config()->RequestConfiguration();
        QTRY_COMPARE(mRecorder.received.size(), 1);

        config()->IgnoreDevice(kDeviceC);
        QTRY_COMPARE(mFixture.configPosts().size(), 1);
        const QJsonObject posted = mFixture.configPosts().constFirst().json().object();
        QCOMPARE(mFixture.configPosts().constFirst().header("Content-Type"),
                 QByteArray("application/json"));
        QStringList keys = posted.keys();
        QCOMPARE(keys, (QStringList{"defaults", "devices", "folders", "gui", "ignoredDevices",
                                    "ignoredFolders", "options", "version"}));
        QCOMPARE(posted.value(QStringLiteral("defaults")), QJsonValue(defaults));
        QCOMPARE(posted.value(QStringLiteral("folders"))[0][QStringLiteral("fsWatcherDelayS")],
                 QJsonValue(7));
        QCOMPARE(posted.value(QStringLiteral("devices"))[0][QStringLiteral("maxRequestKiB")],
                 QJsonValue(64));
        QCOMPARE(ignoredIn(posted), QStringList{kDeviceC});
    }

    // Edit -> notify -> post -> in-sync check -> reload, or restart when not in sync.
    void editRoad_data() {
        QTest::addColumn<bool>("needsRestart");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<int>("notifications");

        QTest::newRow("in sync") << false << QStringList{kPostConfig, kGetInSync, kGetConfig} << 2;
        QTest::newRow("not in sync")
            << true << QStringList{kPostConfig, kGetInSync, kPostRestart} << 1;
    }

    void editRoad() {
        QFETCH(bool, needsRestart);
        QFETCH(QStringList, requests);
        QFETCH(int, notifications);
        mDaemon.setPostNeedsRestart(needsRestart);
        mEventsLastID = 41;

        config()->IgnoreDevice(kDeviceC);
        // The lists redraw before the daemon has been asked.
        QCOMPARE(mRecorder.received.size(), 1);
        QCOMPARE(mRecorder.received.constFirst().value("ignoredDevices").toList(),
                 QVariantList{kDeviceC});
        QCOMPARE(mFixture.requestLines(), QStringList());

        QTRY_COMPARE(mFixture.requestLines(), requests);
        waitForSettled();
        QCOMPARE(mFixture.requestLines(), requests);
        QCOMPARE(mRecorder.received.size(), notifications);
        QCOMPARE(ignoredIn(mDaemon.config()), QStringList{kDeviceC});
        QCOMPARE(mDaemon.restartCount(), needsRestart ? 1 : 0);
        // A restarted daemon numbers its events from 1 again.
        QCOMPARE(mEventsLastID, needsRestart ? 0 : 41);
        QCOMPARE(config()->inSyncCount(), qint64(0));
        const StandIn::Request check = mDaemon.requestsTo(kInSyncPath).constFirst();
        QCOMPARE(check.header("Accept"), QByteArray("application/json"));
        QCOMPARE(check.header("X-API-Key"), mDaemon.apiKey().toUtf8());
    }

    void twoQuickEditsBothArrive() {
        config()->IgnoreDevice(kDeviceC);
        config()->UpdateDeviceName(kDeviceA, QStringLiteral("Renamed"));
        config()->PostConfiguration();
        waitForSettled();

        QCOMPARE(mFixture.configPosts().size(), 2);
        QCOMPARE(ignoredIn(mDaemon.config()), QStringList{kDeviceC});
        QCOMPARE(
            mDaemon.config().value(QStringLiteral("devices"))[0][QStringLiteral("name")].toString(),
            QStringLiteral("Renamed"));
        QCOMPARE(config()->GetDeviceNameForID(kDeviceA), QStringLiteral("Renamed"));
    }

    // A fetch answered while an edit waits to be posted must not take the edit back.
    void fetchedDocumentWaitsForThePendingPost() {
        mDaemon.script("GET", kConfigPath, StandIn::Script::Delayed(300));
        config()->RequestConfiguration();
        config()->IgnoreDevice(kDeviceC);
        QTRY_COMPARE(mFixture.configPosts().size(), 1);
        waitForSettled();

        QVERIFY(config()->DeviceIsIgnored(kDeviceC));
        QCOMPARE(ignoredIn(mDaemon.config()), QStringList{kDeviceC});
        for (const QVariantMap& notified : std::as_const(mRecorder.received)) {
            QCOMPARE(notified.value("ignoredDevices").toList(), QVariantList{kDeviceC});
        }
        QCOMPARE(mFixture.requestLines(),
                 (QStringList{kGetConfig, kPostConfig, kGetInSync, kGetConfig}));
    }

    void rejectedPostIsLoggedAndReloaded() {
        mDaemon.script("POST", kConfigPath, {.status = 500, .body = "invalid folder path"});
        const qsizetype logStart = corvelApp->logging->History().size();

        config()->IgnoreDevice(kDeviceC);
        QTRY_COMPARE(mFixture.requestLines(), (QStringList{kPostConfig, kGetConfig}));
        waitForSettled();

        // The window shows what the daemon really holds.
        QVERIFY(!config()->DeviceIsIgnored(kDeviceC));
        QCOMPARE(mRecorder.received.constLast().value("ignoredDevices").toList(), QVariantList());
        const QList<LogEntry>& history = corvelApp->logging->History();
        QCOMPARE(history.size(), logStart + 1);
        QCOMPARE(history.constLast().mSeverity, LogLevels::Warning);
        QVERIFY(history.constLast().mMessage.contains(QStringLiteral("500")));
    }

    // A daemon may answer a post it takes with an empty body; that is a success as much
    // as an empty object is.
    void postTaken_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("an empty object") << QByteArray("{}");
        QTest::newRow("an empty body") << QByteArray("");
    }

    void postTaken() {
        QFETCH(QByteArray, body);
        mDaemon.script("POST", kConfigPath, {.status = 200, .body = body});
        const qsizetype logStart = corvelApp->logging->History().size();

        config()->IgnoreDevice(kDeviceC);
        QTRY_COMPARE(mFixture.requestLines(), (QStringList{kPostConfig, kGetInSync, kGetConfig}));
        QVERIFY(settle());
        QCOMPARE(corvelApp->logging->History().size(), logStart);
        QCOMPARE(config()->inSyncCount(), qint64(0));
    }

    // An error answer to the fetch, in JSON or not, is no configuration: the model, and so
    // the next post, stay as they were.
    void errorAnswerToTheFetchKeepsTheModel_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("500, database locked")
            << 500 << QByteArray(R"({"error": "database is locked"})");
        QTest::newRow("404 in JSON") << 404 << QByteArray(R"({"error": "not found"})");
        QTest::newRow("403, an empty object") << 403 << QByteArray("{}");
        QTest::newRow("502, text") << 502 << QByteArray("bad gateway");
    }

    void errorAnswerToTheFetchKeepsTheModel() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        const QJsonObject before = QJsonObject::fromVariantMap(config()->GetDict());
        const auto folders = config()->folders;
        mDaemon.script("GET", kConfigPath, {.status = status, .body = body});
        const qsizetype logStart = corvelApp->logging->History().size();

        config()->RequestConfiguration();
        QTRY_COMPARE(corvelApp->logging->History().size(), logStart + 1);
        const LogEntry warning = corvelApp->logging->History().constLast();
        QCOMPARE(warning.mSeverity, LogLevels::Warning);
        QVERIFY(warning.mMessage.contains(QString::number(status)));
        QCOMPARE(config()->folders, folders);
        QVERIFY(config()->HasDeviceWithID(kDeviceA));
        QVERIFY(config()->configLoaded());
        QCOMPARE(mRecorder.received.size(), 0);

        config()->PostConfiguration();
        QTRY_COMPARE(mFixture.configPosts().size(), 1);
        const QString difference =
            firstDifference(mFixture.configPosts().constFirst().json().object(), before);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // What a newer daemon sent goes back as it came, through the model and a post: keys
    // and sections this client does not know, fractions, versioning parameters of other
    // types.
    void newerDocumentGoesBackAsItCame() {
        QFile fixture(QFINDTESTDATA("data/newer_config.json"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QJsonObject sent = QJsonDocument::fromJson(fixture.readAll()).object();
        QVERIFY(sent.contains(QStringLiteral("folders")));
        mDaemon.setConfig(sent);

        config()->RequestConfiguration();
        QTRY_COMPARE(mRecorder.received.size(), 1);
        QCOMPARE(config()->folders.constFirst()->minDiskFree->value, 2.5);
        config()->PostConfiguration();
        QTRY_COMPARE(mFixture.configPosts().size(), 1);

        QJsonObject expected = sent;
        // A null list goes back as an empty one, which a daemon reads alike.
        QVERIFY(expected.value(QStringLiteral("ignoredFolders")).isNull());
        expected.insert(QStringLiteral("ignoredFolders"), QJsonArray());
        const QString difference =
            firstDifference(mFixture.configPosts().constFirst().json().object(), expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void failedRequestReachesObservers() {
        mDaemon.close();
        config()->RequestConfiguration();
        QTRY_COMPARE(mRecorder.received.size(), 1);
        const QVariantMap error = mRecorder.received.constFirst();
        QCOMPARE(error.keys(), QStringList{"error"});
        QCOMPARE(error.value("error").toMap().value("class").toString(),
                 QStringLiteral("Configuration"));
        QCOMPARE(error.value("error").toMap().value("number").toLongLong(),
                 qint64(QNetworkReply::ConnectionRefusedError));

        // Nothing is stuck: the next request is sent.
        config()->RequestConfiguration();
        QTRY_COMPARE(mRecorder.received.size(), 2);
        QVERIFY(mFixture.start());
    }

    void nothingLeavesBeforeTheFirstReading() {
        Configuration fresh;
        Recorder recorder;
        fresh.RegisterObserver(&recorder);
        fresh.PostConfiguration();
        fresh.ForceNotifyObservers();
        fresh.HandleConfigSaved();
        QCOMPARE(fresh.state(), States::Idle);
        QCOMPARE(recorder.received.size(), 0);
        QCOMPARE(mFixture.requestLines(), QStringList());
    }

    // A post lost on its way is posted again once the daemon answers, with the model as it
    // is then; the user is not bothered.
    void failedPostIsPostedAgain_data() {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("connection dropped") << Fault::Dropped;
        QTest::newRow("daemon down for a moment") << Fault::DaemonDown;
    }

    void failedPostIsPostedAgain() {
        QFETCH(Fault, fault);
        TestSupport::RecordingPresenter presenter;
        startFault(fault, "POST");

        config()->IgnoreDevice(kDeviceC);
        QTRY_VERIFY(config()->requestRetryDelay() > 0);
        QCOMPARE(mRecorder.received.constLast().keys(), QStringList{"error"});
        QVERIFY(config()->DeviceIsIgnored(kDeviceC));
        // An edit made while the post waits goes with it.
        config()->UpdateDeviceName(kDeviceA, QStringLiteral("Renamed"));
        config()->PostConfiguration();
        QCOMPARE(config()->state(), States::Idle);
        endFault();
        waitForSettled();

        QCOMPARE(ignoredIn(mDaemon.config()), QStringList{kDeviceC});
        QCOMPARE(
            mDaemon.config().value(QStringLiteral("devices"))[0][QStringLiteral("name")].toString(),
            QStringLiteral("Renamed"));
        modelIsTheDaemons();
        QCOMPARE(presenter.shown.size(), 0);
    }

    // A change the daemon refused is taken out of the window by reading the daemon's
    // configuration, also when that reading fails at first.
    void refusedChangeIsReadBackThroughFaults_data() {
        QTest::addColumn<std::optional<StandIn::Script>>("answer");  // else dropped
        QTest::newRow("reading dropped") << std::optional<StandIn::Script>();
        QTest::newRow("reading answered 500")
            << std::optional<StandIn::Script>({.status = 500, .body = "database locked"});
        QTest::newRow("reading answered 200, unreadable")
            << std::optional<StandIn::Script>({.status = 200, .body = R"({"folders": [)"});
    }

    void refusedChangeIsReadBackThroughFaults() {
        QFETCH(std::optional<StandIn::Script>, answer);
        TestSupport::RecordingPresenter presenter;
        mDaemon.script("POST", kConfigPath, {.status = 500, .body = "invalid folder path"});
        if (answer) {
            mDaemon.script("GET", kConfigPath, *answer);
        } else {
            startFault(Fault::Dropped, "GET");
        }

        config()->IgnoreDevice(kDeviceC);
        QTRY_VERIFY(config()->requestRetryDelay() > 0);
        QVERIFY(config()->DeviceIsIgnored(kDeviceC));
        endFault();
        waitForSettled();

        QVERIFY(!config()->DeviceIsIgnored(kDeviceC));
        QCOMPARE(mRecorder.received.constLast().value("ignoredDevices").toList(), QVariantList());
        QCOMPARE(mFixture.configPosts().size(), 1);
        QVERIFY(mDaemon.requestsTo(kConfigPath).size() >= 3);
        modelIsTheDaemons();
        QCOMPARE(presenter.shown.size(), 0);
    }

    // A change that cannot reach the daemon is given up after its attempts: the user is told
    // once, and the window shows what the daemon holds as soon as it answers again.
    void unsavedChangeIsGivenUpAndTheUserTold() {
        TestSupport::RecordingPresenter presenter;
        qsizetype errorsWhenTold = -1;
        presenter.onShow = [&](const auto&) { errorsWhenTold = errorsIn(mRecorder.received); };
        config()->SetInSyncRetryDelays(10, 40);
        mDaemon.close();

        config()->IgnoreDevice(kDeviceC);
        QTRY_COMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown.constFirst().message, kChangeNotSavedLS());
        QCOMPARE(presenter.shown.constFirst().type, AlertType::Warning);
        QCOMPARE(errorsWhenTold, qsizetype(Configuration::kSaveAttempts));
        // It goes on reading, at the longest pause, until the daemon answers.
        QTRY_VERIFY(errorsIn(mRecorder.received) > Configuration::kSaveAttempts + 1);

        mDaemon.addFolder(folder(QStringLiteral("f2"), QStringLiteral("/data/Two")));
        QVERIFY(mDaemon.listen(mDaemon.port()));
        QTRY_VERIFY(config()->HasFolderWithID(QStringLiteral("f2")));
        waitForSettled();

        QVERIFY(!config()->DeviceIsIgnored(kDeviceC));
        QCOMPARE(mRecorder.received.constLast().value("ignoredDevices").toList(), QVariantList());
        QCOMPARE(mFixture.requestLines(), QStringList{kGetConfig});
        QCOMPARE(presenter.shown.size(), 1);
        modelIsTheDaemons();
    }

    // An edit whose post got no answer is brought to a daemon that is back within the quit's
    // grace: the quit sends it at once, whatever pause it waited out, and again after short
    // pauses while the daemon is away, never in a tight loop.
    void quitBringsTheEditOfAFailedPost_data() {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("connection dropped") << Fault::Dropped;
        QTest::newRow("daemon restarting") << Fault::DaemonDown;
    }

    void quitBringsTheEditOfAFailedPost() {
        QFETCH(Fault, fault);
        config()->SetInSyncRetryDelays(60000, 60000);
        corvelApp->SetQuitGrace(2500);
        QSignalSpy failures(config(), &DaemonSocket::failureHandled);
        startFault(fault, "POST");
        config()->IgnoreDevice(kDeviceC);
        QVERIFY(failures.wait());
        QVERIFY(config()->requestRetryDelay() > 0);

        QTimer::singleShot(0, this, [] { corvelApp->QuitUnasked(0); });
        // Back 600 ms into the quit.
        QTimer::singleShot(600, this, [this] {
            mDaemon.clearScripts();
            std::ignore = mFixture.start();
        });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(TestSupport::ExecUntilQuit(10000), 0);

        // Ended by the daemon's answer, not by the grace.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(ignoredIn(mDaemon.config()), QStringList{kDeviceC});
        const qsizetype attemptsWhileAway = failures.size() - 1;
        QVERIFY2(attemptsWhileAway >= 1 && attemptsWhileAway <= 6,
                 qPrintable(QString::number(attemptsWhileAway)));
        QCOMPARE(mFixture.configPosts().constLast().json().object().value("ignoredDevices"),
                 QJsonArray{kDeviceC});
        corvelApp->SetQuitGrace(App::kQuitGraceMs);
        config()->SetInSyncRetryDelays(kRetryFirstMs, kRetryLongestMs);
    }

    // Closing begins while the announced reading that an edit waits behind is on its way, or
    // before the edit is made, and that reading is lost: the edit is posted only after a
    // reading that was answered, so the daemon keeps its announced change too.
    void closingBringsTheEditBehindALostReading_data() {
        QTest::addColumn<bool>("editWhileClosing");
        QTest::newRow("closing begins after the edit") << false;
        QTest::newRow("the edit is made while closing") << true;
    }

    void closingBringsTheEditBehindALostReading() {
        QFETCH(bool, editWhileClosing);
        corvelApp->SetQuitGrace(2500);
        QSignalSpy failures(config(), &DaemonSocket::failureHandled);
        StandIn::Script drop = StandIn::Script::Delayed(100);
        drop.closeConnection = true;
        mDaemon.script("GET", kConfigPath, drop, -1);
        mDaemon.addFolder(folder(QStringLiteral("f2"), QStringLiteral("/data/Two")));
        config()->HandleConfigSaved();
        QCOMPARE(config()->state(), States::Busy);
        if (!editWhileClosing) {
            config()->IgnoreDevice(kDeviceC);
        }
        corvelApp->IsClosing = true;
        if (editWhileClosing) {
            QVERIFY(failures.wait());
            config()->IgnoreDevice(kDeviceC);
        }
        // The edit's own attempts are lost as well, until the daemon answers again.
        QTimer::singleShot(400, this, [this] { mDaemon.clearScripts(); });
        QTimer::singleShot(0, this, [] { corvelApp->QuitUnasked(0); });
        QCOMPARE(TestSupport::ExecUntilQuit(10000), 0);

        QCOMPARE(ignoredIn(mDaemon.config()), QStringList{kDeviceC});
        QVERIFY(folderIn(mDaemon.config(), QStringLiteral("f2")));
        // Made from a reading that holds the announced folder.
        QVERIFY(folderIn(mFixture.configPosts().constLast().json().object(), QStringLiteral("f2")));
        const QStringList lines = configRequestLines();
        QCOMPARE(lines.count(kPostConfig), 1);
        QCOMPARE(lines.constLast(), kPostConfig);
        QVERIFY(lines.size() >= 3);  // a lost reading, one answered, the post
        QVERIFY(failures.size() >= (editWhileClosing ? 2 : 1));
        corvelApp->SetQuitGrace(App::kQuitGraceMs);
    }

    // The pause after a failed request only spaces the sending again of what failed: a new
    // edit goes out at once, also once quitting has begun. After a failed reading of an
    // announced change the edit's post follows that reading, sent at once.
    void newEditWaitsForNoPause_data() {
        QTest::addColumn<QByteArray>("failed");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("quitting");
        QTest::addColumn<QString>("first");
        QTest::newRow("a reading") << QByteArray("GET") << false << false << kPostConfig;
        QTest::newRow("a reading, quitting") << QByteArray("GET") << false << true << kPostConfig;
        QTest::newRow("a post, quitting") << QByteArray("POST") << false << true << kPostConfig;
        QTest::newRow("an announced reading") << QByteArray("GET") << true << false << kGetConfig;
    }

    void newEditWaitsForNoPause() {
        QFETCH(QByteArray, failed);
        QFETCH(bool, announced);
        QFETCH(bool, quitting);
        QFETCH(QString, first);
        // A pause no test waits out.
        config()->SetInSyncRetryDelays(60000, 60000);
        startFault(Fault::Dropped, failed);
        if (failed == "POST") {
            config()->IgnoreDevice(kDeviceC);
        } else if (announced) {
            config()->HandleConfigSaved();
        } else {
            config()->RequestConfiguration();
        }
        QTRY_VERIFY(config()->requestRetryDelay() > 0);
        mDaemon.clearScripts();
        mDaemon.clearRequests();
        mDaemon.addFolder(folder(QStringLiteral("f2"), QStringLiteral("/data/Two")));
        if (quitting) {
            beginClosing();
        }

        config()->IgnoreDevice(kDeviceC);
        config()->UpdateDeviceName(kDeviceA, QStringLiteral("Renamed"));
        config()->PostConfiguration();
        QCOMPARE(config()->state(), States::Busy);
        QTRY_COMPARE(
            mDaemon.config().value(QStringLiteral("devices"))[0][QStringLiteral("name")].toString(),
            QStringLiteral("Renamed"));
        QCOMPARE(configRequestLines().constFirst(), first);
        QCOMPARE(ignoredIn(mDaemon.config()), QStringList{kDeviceC});
        // The daemon's change survives where the client had been told of it.
        QCOMPARE(folderIn(mDaemon.config(), QStringLiteral("f2")), announced);
        // The daemon's answer has ended the pause.
        QTRY_COMPARE(config()->requestRetryDelay(), 0);

        corvelApp->IsClosing = false;
        config()->SetInSyncRetryDelays(kRetryFirstMs, kRetryLongestMs);
        config()->RequestConfiguration();  // what quitting left waiting
        waitForSettled();
        modelIsTheDaemons();
    }

    // The daemon saved its configuration: it is read after the request in flight, and never
    // over an edit that waits to be posted.
    void configSavedReadFollowsTheRequestInFlight_data() {
        QTest::addColumn<QString>("inFlight");
        QTest::addColumn<QStringList>("requests");
        QTest::newRow("nothing") << QString() << QStringList{kGetConfig};
        QTest::newRow("a post") << "POST" << QStringList{kPostConfig, kGetConfig};
        QTest::newRow("a reading, an edit waiting")
            << "GET" << QStringList{kGetConfig, kGetConfig, kPostConfig};
    }

    void configSavedReadFollowsTheRequestInFlight() {
        QFETCH(QString, inFlight);
        QFETCH(QStringList, requests);
        // No reading of the in-sync check's own, so every reading here is the one asked for.
        mDaemon.script("GET", kInSyncPath, {.status = 500, .body = "busy"}, -1);
        if (inFlight.isEmpty()) {
            mDaemon.addFolder(folder(QStringLiteral("f2"), QStringLiteral("/data/Two")));
        } else {
            mDaemon.script(inFlight.toLatin1(), kConfigPath, StandIn::Script::Delayed(200));
            if (inFlight == "GET") {
                config()->RequestConfiguration();
            }
            config()->IgnoreDevice(kDeviceC);
        }

        config()->HandleConfigSaved();
        waitForSettled();

        QCOMPARE(configRequestLines(), requests);
        QCOMPARE(config()->HasFolderWithID(QStringLiteral("f2")), inFlight.isEmpty());
        QCOMPARE(config()->DeviceIsIgnored(kDeviceC), !inFlight.isEmpty());
        modelIsTheDaemons();
    }

    // A reading on its way when the daemon announces a change may have been answered before
    // the daemon saved: the edit made then is posted on a reading sent after the announcement.
    void editAfterAnAnnouncementFollowsALaterReading() {
        mDaemon.script("GET", kInSyncPath, {.status = 500, .body = "busy"}, -1);
        // Answered with what the daemon held before it saved.
        mDaemon.script(
            "GET", kConfigPath,
            {.status = 200, .body = QJsonDocument(mDaemon.config()).toJson(), .delayMs = 200});
        config()->RequestConfiguration();
        QTRY_COMPARE(mDaemon.requestsTo(kConfigPath).size(), 1);
        mDaemon.addFolder(folder(QStringLiteral("f2"), QStringLiteral("/data/Two")));
        config()->HandleConfigSaved();
        config()->IgnoreDevice(kDeviceC);
        waitForSettled();

        QCOMPARE(configRequestLines(), (QStringList{kGetConfig, kGetConfig, kPostConfig}));
        QVERIFY(
            folderIn(mFixture.configPosts().constFirst().json().object(), QStringLiteral("f2")));
        QVERIFY(folderIn(mDaemon.config(), QStringLiteral("f2")));
        QCOMPARE(ignoredIn(mDaemon.config()), QStringList{kDeviceC});
        modelIsTheDaemons();
    }

    // The daemon saves its configuration while the client's first reading is on its way, and
    // that reading holds what the daemon had before: the model is made from it, and the first
    // edit is posted on a reading sent after the announcement.
    void announcementDuringTheFirstReadingCounts() {
        mDaemon.script("GET", kInSyncPath, {.status = 500, .body = "busy"}, -1);
        mDaemon.script(
            "GET", kConfigPath,
            {.status = 200, .body = QJsonDocument(mDaemon.config()).toJson(), .delayMs = 200});
        Configuration client;
        client.RequestConfiguration();
        QTRY_COMPARE(mDaemon.requestsTo(kConfigPath).size(), 1);
        mDaemon.addFolder(folder(QStringLiteral("f2"), QStringLiteral("/data/Two")));
        client.HandleConfigSaved();
        QTRY_VERIFY(client.configLoaded());
        client.IgnoreDevice(kDeviceC);
        QTRY_COMPARE(client.state(), States::Idle);

        QCOMPARE(configRequestLines(), (QStringList{kGetConfig, kGetConfig, kPostConfig}));
        QVERIFY(
            folderIn(mFixture.configPosts().constFirst().json().object(), QStringLiteral("f2")));
        QVERIFY(folderIn(mDaemon.config(), QStringLiteral("f2")));
        QCOMPARE(ignoredIn(mDaemon.config()), QStringList{kDeviceC});
    }

    // The daemon is still starting when the user adds a folder and ignores a device, before the
    // client's first reading is in: each edit reaches the daemon after that reading, beside the
    // daemon's own folders, and the model shows it; also when the user quits meanwhile.
    void editBeforeTheFirstReadingIsKept_data() {
        QTest::addColumn<QString>("firstReading");
        QTest::newRow("slow") << "slow";
        QTest::newRow("lost, then waiting out its pause") << "lost";
        QTest::newRow("slow, the daemon announces a change") << "announced";
        QTest::newRow("slow, the user quits") << "quit";
    }

    void editBeforeTheFirstReadingIsKept() {
        QFETCH(QString, firstReading);
        Configuration client;
        corvelApp->config = &client;
        corvelApp->AddQuitWork(&client);
        const auto restore = qScopeGuard([&client] {
            corvelApp->RemoveQuitWork(&client);
            corvelApp->config = config();
        });
        client.SetInSyncRetryDelays(kRetryFirstMs, kRetryLongestMs);
        QSignalSpy failures(&client, &DaemonSocket::failureHandled);
        if (firstReading == u"lost") {
            startFault(Fault::Dropped, "GET");
        } else {
            // Answered with what the daemon holds before it changes anything.
            mDaemon.script(
                "GET", kConfigPath,
                {.status = 200, .body = QJsonDocument(mDaemon.config()).toJson(), .delayMs = 300});
        }
        client.RequestConfiguration();
        if (firstReading == u"lost") {
            QVERIFY(failures.wait());
        }

        client.AddNewFolder(
            QJsonObject(folder(QStringLiteral("n"), QStringLiteral("/data/New"), {kDeviceA}))
                .toVariantMap());
        client.IgnoreDevice(kDeviceC);
        QVERIFY(client.HasFolderWithID(QStringLiteral("n")));
        if (firstReading == u"lost") {
            // The reading the edits asked for is lost too; the one after the pause is answered.
            QTRY_COMPARE(failures.size(), 2);
            QVERIFY(client.requestRetryDelay() > 0);
            mDaemon.clearScripts();
        } else if (firstReading == u"announced") {
            mDaemon.addFolder(folder(QStringLiteral("f2"), QStringLiteral("/data/Two")));
            client.HandleConfigSaved();
        }
        if (firstReading == u"quit") {
            QTimer::singleShot(0, this, [] { corvelApp->QuitUnasked(0); });
            QElapsedTimer clock;
            clock.start();
            QCOMPARE(TestSupport::ExecUntilQuit(10000), 0);
            // Ended by the daemon's answer to the post, not by the grace.
            QVERIFY2(clock.elapsed() < App::kQuitGraceMs,
                     qPrintable(QString::number(clock.elapsed())));
            QVERIFY(!client.AwaitsAnswer());
        } else {
            QTRY_VERIFY(client.configLoaded() && idle(client));
        }

        const QJsonObject held = mDaemon.config();
        QVERIFY(folderIn(held, QStringLiteral("f1")));
        QVERIFY(folderIn(held, QStringLiteral("n")));
        QCOMPARE(ignoredIn(held), QStringList{kDeviceC});
        QCOMPARE(folderIn(held, QStringLiteral("f2")), firstReading == u"announced");
        QVERIFY(client.HasFolderWithID(QStringLiteral("f1")));
        QVERIFY(client.HasFolderWithID(QStringLiteral("n")));
        QVERIFY(client.DeviceIsIgnored(kDeviceC));
        QCOMPARE(configRequestLines().count(kPostConfig), 1);
    }

    // The user changes an option or a gui setting while the first reading is on its way (a
    // first preferences window shows its design values then): the change reaches the daemon
    // after that reading, and every other value of the section stays as the daemon holds it.
    void sectionEditBeforeTheFirstReadingIsKept_data() {
        QTest::addColumn<bool>("editsOptions");  // else the gui section
        QTest::addColumn<bool>("ignoreDevice");
        QTest::newRow("an option") << true << false;
        QTest::newRow("an option beside an ignored device") << true << true;
        QTest::newRow("a gui setting") << false << false;
    }

    void sectionEditBeforeTheFirstReadingIsKept() {
        QFETCH(bool, editsOptions);
        QFETCH(bool, ignoreDevice);
        // Values of the daemon's own that neither the records nor the window would make.
        QJsonObject doc = mDaemon.config();
        QJsonObject options = doc.value(QStringLiteral("options")).toObject();
        options.insert(QStringLiteral("maxSendKbps"), 250);
        options.insert(QStringLiteral("localAnnouncePort"), 21099);
        QJsonObject gui = doc.value(QStringLiteral("gui")).toObject();
        gui.insert(QStringLiteral("theme"), QStringLiteral("black"));
        gui.insert(QStringLiteral("useTLS"), true);
        // As the daemon's has: a reading of a gui without a key makes a new one.
        gui.insert(QStringLiteral("apiKey"), QStringLiteral("served-api-key"));
        doc.insert(QStringLiteral("options"), options);
        doc.insert(QStringLiteral("gui"), gui);
        mDaemon.setConfig(doc);
        mDaemon.script("GET", kConfigPath,
                       {.status = 200, .body = QJsonDocument(doc).toJson(), .delayMs = 300});
        // What a client posts of the sections it has read, the edit made on them.
        Configuration reader;
        QVERIFY(reader.ParseGetRequest(200, QJsonDocument(doc).toJson()));
        Configuration client;
        client.RequestConfiguration();

        const auto edit = [&](Configuration& config) {
            if (editsOptions) {
                config.EditOptions([](Options& o) { o.maxRecvKbps = 77; });
            } else {
                config.EditGui([](Gui& g) { g.debugging = true; });
            }
        };
        edit(reader);
        edit(client);
        if (ignoreDevice) {
            client.IgnoreDevice(kDeviceC);
        }
        client.PostConfiguration();
        client.ForceNotifyObservers();
        QVERIFY(!client.configLoaded() && !client.options && !client.gui);
        QTRY_VERIFY(client.configLoaded() && idle(client));

        const QJsonObject held = mDaemon.config();
        const QJsonObject expected = QJsonObject::fromVariantMap(reader.GetDict());
        for (const QString& section : {QStringLiteral("options"), QStringLiteral("gui")}) {
            const QString difference =
                firstDifference(held.value(section), expected.value(section));
            QVERIFY2(difference.isEmpty(), qPrintable(section + QStringLiteral(": ") + difference));
        }
        QCOMPARE(held.value("options")["maxRecvKbps"].toInt(), editsOptions ? 77 : 0);
        QCOMPARE(held.value("gui")["debugging"].toBool(), !editsOptions);
        QCOMPARE(ignoredIn(held), ignoreDevice ? QStringList{kDeviceC} : QStringList{});
        QVERIFY(folderIn(held, QStringLiteral("f1")));
        QCOMPARE(configRequestLines().count(kPostConfig), 1);
        if (editsOptions) {
            QCOMPARE(client.options->maxRecvKbps, 77);
        } else {
            QVERIFY(client.gui->debugging);
        }
    }

    // What edits kept before the first reading set of the sections and of a device's name (a
    // preferences window shows it then) goes with the edits: once the daemon has taken their
    // post, and once they are given up.
    void keptValuesGoWithTheirEdits_data() {
        QTest::addColumn<bool>("daemonUp");
        QTest::newRow("taken") << true;
        QTest::newRow("given up") << false;
    }

    void keptValuesGoWithTheirEdits() {
        QFETCH(bool, daemonUp);
        TestSupport::RecordingPresenter presenter;
        Configuration client;
        client.SetInSyncRetryDelays(10, 40);
        if (daemonUp) {
            mDaemon.script("GET", kConfigPath, StandIn::Script::Delayed(300));
        } else {
            mDaemon.close();
        }
        client.RequestConfiguration();
        client.EditOptions([](Options& o) { o.maxSendKbps = 5; });
        client.EditOptions([](Options& o) { o.maxSendKbps = 7; });
        client.EditGui([](Gui& g) { g.debugging = true; });
        client.UpdateDeviceName(kDeviceA, QStringLiteral("Studio"));
        client.PostConfiguration();
        const auto kept = [&client] {
            Options options{QVariantMap()};
            Gui gui{QVariantMap{{QStringLiteral("apiKey"), QString()}}};
            client.ApplyKeptChanges(options);
            client.ApplyKeptChanges(gui);
            return std::tuple(options.maxSendKbps, gui.debugging,
                              client.KeptDeviceName(kDeviceA.toLower()));
        };
        QCOMPARE(kept(), std::tuple(qint64(7), true, std::optional<QString>("Studio")));
        QCOMPARE(client.KeptDeviceName(kDeviceB), std::nullopt);

        if (daemonUp) {
            QTRY_VERIFY(client.configLoaded() && idle(client));
            QCOMPARE(client.options->maxSendKbps, 7);
        } else {
            QTRY_COMPARE(presenter.shown.size(), 1);
            QVERIFY(!client.configLoaded());
        }
        QCOMPARE(kept(), std::tuple(qint64(0), false, std::optional<QString>()));
        if (!daemonUp) {
            QVERIFY(mDaemon.listen(mDaemon.port()));
            QTRY_VERIFY(client.configLoaded() && idle(client));
        }
    }

    // The daemon refuses the post on its way as the user quits: it is not sent again, the quit
    // ends on the refusal, and the refusal reaches the system log and the debug output, the
    // logs that still take lines then.
    void refusalWhileQuittingIsLogged() {
        mDaemon.script("POST", kConfigPath,
                       {.status = 500, .body = "invalid folder path", .delayMs = 200});
        const qsizetype logStart = corvelApp->logging->History().size();
        config()->IgnoreDevice(kDeviceC);

        QTimer::singleShot(0, this, [] { corvelApp->QuitUnasked(0); });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(TestSupport::ExecUntilQuit(10000), 0);

        QVERIFY2(clock.elapsed() < App::kQuitGraceMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(mFixture.configPosts().size(), 1);
        QCOMPARE(corvelApp->logging->History().size(), logStart);
        const QStringList warnings = mDebugLines.filter(QStringLiteral("[WARNING]"));
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.constFirst().contains(
                     QStringLiteral("corveld did not take the configuration: HTTP status 500")),
                 qPrintable(warnings.constFirst()));
    }

    // A change the daemon made and announced is kept by the edits that follow: one made while
    // the reading is on its way, and one whose post was lost and is sent again.
    void announcedChangeSurvivesTheNextPost_data() {
        QTest::addColumn<bool>("postLost");  // else the reading is slow
        QTest::newRow("edit while the reading is on its way") << false;
        QTest::newRow("lost post sent again after the announcement") << true;
    }

    void announcedChangeSurvivesTheNextPost() {
        QFETCH(bool, postLost);
        if (postLost) {
            startFault(Fault::Dropped, "POST");
            config()->IgnoreDevice(kDeviceC);
            QTRY_VERIFY(config()->requestRetryDelay() > 0);
            mDaemon.clearScripts();
        } else {
            mDaemon.script("GET", kConfigPath, StandIn::Script::Delayed(200));
        }
        mDaemon.addFolder(folder(QStringLiteral("f2"), QStringLiteral("/data/Two")));
        config()->HandleConfigSaved();
        config()->IgnoreDevice(kDeviceC);
        waitForSettled();

        QVERIFY(folderIn(mDaemon.config(), QStringLiteral("f2")));
        QCOMPARE(ignoredIn(mDaemon.config()), QStringList{kDeviceC});
        modelIsTheDaemons();
    }

    // Edits at random among changes the daemon makes and announces while the client has
    // nothing on its way, slow readings and lost posts: no post sent after an announcement
    // leaves the announced change out, and in the end the daemon holds every change of both.
    void announcedChangesSurviveRandomEdits_data() {
        QTest::addColumn<quint32>("seed");
        for (const quint32 seed : {1u, 2u, 3u, 4u}) {
            QTest::addRow("seed %u", seed) << seed;
        }
    }

    void announcedChangesSurviveRandomEdits() {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        config()->SetInSyncRetryDelays(20, 80);
        mDaemon.script("GET", kConfigPath, StandIn::Script::Delayed(30), -1);
        StandIn::Script drop;
        drop.closeConnection = true;

        struct Announced {
            QString folderID;
            qsizetype firstRequest;  // of the requests the stand-in received after it
        };
        QList<Announced> announced;
        QStringList clientIgnored;
        QString name = config()->GetDeviceNameForID(kDeviceA);
        bool paused = false;
        int drops = 0;
        for (int step = 0; step < 40; ++step) {
            switch (random.bounded(6)) {
                case 0: {
                    QVERIFY(QTest::qWaitFor([] { return config()->state() == States::Idle; }));
                    const QString id = QStringLiteral("d%1").arg(step);
                    mDaemon.addFolder(folder(id, QStringLiteral("/data/") + id));
                    announced.append({id, mDaemon.requests().size()});
                    config()->HandleConfigSaved();
                    break;
                }
                case 1:
                    clientIgnored << QStringLiteral("IGNORED-%1").arg(step);
                    config()->IgnoreDevice(clientIgnored.constLast());
                    break;
                case 2:
                    name = QStringLiteral("Name %1").arg(step);
                    config()->UpdateDeviceName(kDeviceA, name);
                    config()->PostConfiguration();
                    break;
                case 3:
                    paused = !paused;
                    config()->SetFolderPause(QStringLiteral("f1"), paused);
                    break;
                case 4:
                    // Never as many as make the client give its change up.
                    if (drops++ < 3) {
                        mDaemon.script("POST", kConfigPath, drop);
                    }
                    break;
                default: {
                    // Lets the client go on to its next request, if it has one.
                    const qsizetype received = mDaemon.requests().size();
                    std::ignore =
                        QTest::qWaitFor([&] { return mDaemon.requests().size() > received; }, 200);
                }
            }
        }
        mDaemon.clearScripts();
        waitForSettled();

        const QList<StandIn::Request> requests = mDaemon.requests();
        for (const Announced& change : std::as_const(announced)) {
            for (qsizetype i = change.firstRequest; i < requests.size(); ++i) {
                if (requests.at(i).method == "POST" && requests.at(i).path == kConfigPath) {
                    QVERIFY2(folderIn(requests.at(i).json().object(), change.folderID),
                             qPrintable(change.folderID));
                }
            }
            QVERIFY(folderIn(mDaemon.config(), change.folderID));
        }
        const QJsonObject held = mDaemon.config();
        for (const QString& id : std::as_const(clientIgnored)) {
            QVERIFY(ignoredIn(held).contains(id));
        }
        QCOMPARE(held.value(QStringLiteral("devices"))[0][QStringLiteral("name")].toString(), name);
        QCOMPARE(held.value(QStringLiteral("folders"))[0][QStringLiteral("paused")].toBool(),
                 paused);
        modelIsTheDaemons();
    }

    // Closing never strands an edit that waits for a pause: once closing has begun it is
    // sent when the pause ends, after the reading it must follow, and only once.
    void closingSendsTheWaitingEdit_data() {
        QTest::addColumn<QByteArray>("failed");
        QTest::newRow("joined to a dropped post") << QByteArray("POST");
        QTest::newRow("behind a dropped announced reading") << QByteArray("GET");
    }

    void closingSendsTheWaitingEdit() {
        QFETCH(QByteArray, failed);
        QSignalSpy failures(config(), &DaemonSocket::failureHandled);
        startFault(Fault::Dropped, failed);
        if (failed == "POST") {
            config()->IgnoreDevice(kDeviceC);
        } else {
            mDaemon.addFolder(folder(QStringLiteral("f2"), QStringLiteral("/data/Two")));
            config()->HandleConfigSaved();
        }
        QVERIFY(failures.wait());
        QVERIFY(config()->requestRetryDelay() > 0);

        config()->UpdateDeviceName(kDeviceA, QStringLiteral("Renamed"));
        config()->PostConfiguration();
        if (config()->state() == States::Busy) {
            // The edit asked for the reading it must follow at once; it was dropped too.
            QVERIFY(failures.wait());
        }
        QVERIFY(config()->requestRetryDelay() > 0);
        mDaemon.clearScripts();
        mDaemon.clearRequests();
        corvelApp->IsClosing = true;

        QTRY_COMPARE(
            mDaemon.config().value(QStringLiteral("devices"))[0][QStringLiteral("name")].toString(),
            QStringLiteral("Renamed"));
        waitForSettled();
        QCOMPARE(mFixture.configPosts().size(), 1);
        QCOMPARE(folderIn(mDaemon.config(), QStringLiteral("f2")), failed == "GET");
        QCOMPARE(ignoredIn(mDaemon.config()),
                 failed == "POST" ? QStringList{kDeviceC} : QStringList());
    }

    // Quitting sends what waits at once, then waits for the post on its way, up to the
    // grace: a daemon that does not answer does not hold the program up longer, and the log
    // tells that the edit may be lost. With no edit untaken it ends at once, whatever else
    // is on its way.
    void quitWaitsForThePostOnItsWay_data() {
        QTest::addColumn<QString>("onItsWay");
        QTest::addColumn<int>("least");  // milliseconds the quit takes
        QTest::addColumn<int>("most");
        QTest::newRow("nothing") << "" << 0 << 300;
        QTest::newRow("a reading, no edit") << "reading" << 0 << 300;
        QTest::newRow("a post answered late") << "late" << 250 << 1200;
        QTest::newRow("an edit in a long pause") << "paused" << 0 << 1200;
        QTest::newRow("a post never answered") << "never" << 1300 << 2500;
    }

    void quitWaitsForThePostOnItsWay() {
        QFETCH(QString, onItsWay);
        QFETCH(int, least);
        QFETCH(int, most);
        corvelApp->SetQuitGrace(1400);
        const qsizetype logStart = corvelApp->logging->History().size();
        if (onItsWay == u"reading") {
            mDaemon.script("GET", kConfigPath, StandIn::Script::Delayed(60000));
            config()->RequestConfiguration();
        } else if (onItsWay == u"late") {
            mDaemon.script("POST", kConfigPath, StandIn::Script::Delayed(300));
        } else if (onItsWay == u"never") {
            mDaemon.script("POST", kConfigPath, StandIn::Script::Delayed(60000));
        } else if (onItsWay == u"paused") {
            config()->SetInSyncRetryDelays(60000, 60000);
            QSignalSpy failures(config(), &DaemonSocket::failureHandled);
            startFault(Fault::Dropped, "POST");
            config()->IgnoreDevice(kDeviceB);
            QVERIFY(failures.wait());
            mDaemon.clearScripts();
        }
        if (!onItsWay.isEmpty() && onItsWay != u"reading") {
            config()->IgnoreDevice(kDeviceC);
        }

        QTimer::singleShot(0, this, [] { corvelApp->QuitUnasked(0); });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(TestSupport::ExecUntilQuit(10000), 0);
        const qint64 took = clock.elapsed();

        QVERIFY2(took >= least && took <= most, qPrintable(QString::number(took)));
        const bool answered = onItsWay == u"late" || onItsWay == u"paused";
        const bool stillOnItsWay = onItsWay == u"never" || onItsWay == u"reading";
        QCOMPARE(config()->state(), stillOnItsWay ? States::Busy : States::Idle);
        QCOMPARE(ignoredIn(mDaemon.config()).contains(kDeviceC), answered);
        // The history is closed by then; the system log and the debug output still take it.
        QCOMPARE(corvelApp->logging->History().size(), logStart);
        const QStringList warnings = mDebugLines.filter(QStringLiteral("[WARNING]"));
        if (onItsWay == u"never") {
            QCOMPARE(warnings.size(), 1);
            QVERIFY(warnings.constFirst().endsWith(QStringLiteral("corveld may not hold it")));
        } else {
            QCOMPARE(warnings.size(), 0);
        }
        corvelApp->SetQuitGrace(App::kQuitGraceMs);
        config()->SetInSyncRetryDelays(kRetryFirstMs, kRetryLongestMs);
        if (stillOnItsWay) {
            mDaemon.close();
            QVERIFY(mFixture.start());
        }
    }

    void inSyncAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("debugLines");
        QTest::addColumn<QStringList>("requests");

        const QStringList check{kGetInSync};
        const QString invalid = ConfigurationSync::kInvalidResponseReturned();
        const QString failed = ConfigurationSync::kRequestForInsyncFailed();
        QTest::newRow("in sync") << 200 << QByteArray(R"({"configInSync": true})") << QStringList()
                                 << QStringList{kGetInSync, kGetConfig};
        QTest::newRow("not in sync") << 200 << QByteArray(R"({"configInSync": false})")
                                     << QStringList() << QStringList{kGetInSync, kPostRestart};
        QTest::newRow("no answer in it")
            << 200 << QByteArray("{}") << QStringList{invalid} << check;
        QTest::newRow("not JSON") << 200 << QByteArray("yes") << QStringList() << check;
        QTest::newRow("an array") << 200 << QByteArray("[true]") << QStringList() << check;
        QTest::newRow("a text") << 200 << QByteArray(R"({"configInSync": "true"})") << QStringList()
                                << check;
        QTest::newRow("null") << 200 << QByteArray(R"({"configInSync": null})") << QStringList()
                              << check;
        QTest::newRow("500") << 500 << QByteArray("database locked")
                             << QStringList{failed + " database locked"} << check;
        QTest::newRow("500, not UTF-8")
            << 500 << QByteArray("\xff") << QStringList{invalid, "*", failed + ' '} << check;
        QTest::newRow("404") << 404 << QByteArray() << QStringList{failed + "404"} << check;
    }

    void inSyncAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, debugLines);
        QFETCH(QStringList, requests);
        mDaemon.script("GET", kInSyncPath, {.status = status, .body = body});
        mDaemon.script("POST", QStringLiteral("/rest/system/restart"), {.status = 200, .body = {}});

        syncCheck()->RequestInsync();
        QTRY_COMPARE(mFixture.requestLines(), requests);
        waitForSettled();
        QCOMPARE(mFixture.requestLines(), requests);
        QCOMPARE(config()->inSyncCount(), qint64(0));
        QCOMPARE(mDebugLines.size(), debugLines.size());
        for (qsizetype i = 0; i < debugLines.size(); ++i) {
            if (debugLines.at(i) != QStringLiteral("*")) {
                QCOMPARE(mDebugLines.at(i), debugLines.at(i));
            }
        }
    }

    // A failed check is asked again after a pause that doubles, not in a tight loop. (Qt may
    // fire a timer up to 5% early.)
    void failedCheckIsRetriedLater() {
        mDaemon.script("GET", kInSyncPath, {.status = 200, .body = "{\"configInSync\": \"\xff\"}"},
                       2);
        QElapsedTimer clock;
        clock.start();
        syncCheck()->RequestInsync();
        QTRY_COMPARE(config()->inSyncCount(), qint64(1));
        QCOMPARE(config()->inSyncRetryDelay(), kRetryFirstMs);
        QCOMPARE(mDebugLines.constFirst(), ConfigurationSync::kInvalidResponseReturned());
        QCOMPARE(mRecorder.received.size(), 0);  // the configuration's observers hear nothing

        QTRY_COMPARE(config()->inSyncCount(), qint64(2));
        QVERIFY(clock.elapsed() >= kRetryFirstMs * 95 / 100);
        QCOMPARE(config()->inSyncRetryDelay(), 2 * kRetryFirstMs);
        QCOMPARE(mDaemon.requestsTo(kInSyncPath).size(), 2);

        // The third check is answered: in sync, so the configuration is read again.
        QTRY_COMPARE(mRecorder.received.size(), 1);
        QVERIFY(clock.elapsed() >= 3 * kRetryFirstMs * 95 / 100);
        QCOMPARE(mDaemon.requestsTo(kInSyncPath).size(), 3);

        // A post the daemon takes starts counting anew.
        config()->PostConfiguration();
        QTRY_COMPARE(config()->inSyncCount(), qint64(0));
    }

    void noDaemonNoTightLoop() {
        mDaemon.close();
        syncCheck()->RequestInsync();
        QTRY_COMPARE(config()->inSyncCount(), qint64(1));
        QCOMPARE(config()->inSyncRetryDelay(), kRetryFirstMs);  // asked again later, not at once

        // Once quitting has begun the retry sends nothing and tells nobody.
        corvelApp->IsClosing = true;
        QTRY_COMPARE(config()->inSyncRetryDelay(), 0);
        QCOMPARE(syncCheck()->state(), States::Idle);
        QCOMPARE(config()->inSyncCount(), qint64(1));
        syncCheck()->RequestInsync();
        QCOMPARE(syncCheck()->state(), States::Idle);
        QVERIFY(mFixture.start());
    }

    // A check asked for while one is on its way follows it, so each post the daemon takes
    // is checked.
    void checkAskedForWhileOneIsInFlightFollows() {
        mDaemon.script("GET", kInSyncPath, StandIn::Script::Delayed(200));
        syncCheck()->RequestInsync();
        syncCheck()->RequestInsync();
        syncCheck()->RequestInsync();
        QTRY_COMPARE(mDaemon.requestsTo(kInSyncPath).size(), 1);
        QTRY_COMPARE(mDaemon.requestsTo(kInSyncPath).size(), 2);
        waitForSettled();
        QCOMPARE(mDaemon.requestsTo(kInSyncPath).size(), 2);
    }
};

CORVEL_TEST_MAIN(ServiceTest)
#include "tst_service.moc"
