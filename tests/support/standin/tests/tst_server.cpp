#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include "tests/support/standin/daemon.h"
#include "tests/support/standin/tests/standinclient.h"
#include "tests/support/testmain.h"

using StandIn::Daemon;
using StandIn::Script;

// The stand-in's own server: sign-in, the key check, the configuration document, the
// request log, scripting and the listener.
class TestServer : public QObject {
    Q_OBJECT

private slots:
    // Each test function gets its own daemon, so configuration, scripts, events and the request
    // log from one function never carry into the next; a failed listen fails the test here.
    void init() {
        mDaemon = std::make_unique<Daemon>();
        QVERIFY(mDaemon->listen());
        mClient = std::make_unique<StandInClient>(mDaemon->baseUrl());
        mClient->setKey(mDaemon->apiKey().toUtf8());
    }
    // The client holds the daemon's base URL and is released before the daemon it points at.
    void cleanup() {
        mClient.reset();
        mDaemon.reset();
    }

    // Only the daemon's own device token yields 200, and it is put in place of %TOKEN% at run
    // time. A wrong or empty token gets 403; a body without a token field, or one that is not JSON
    // at all, gets 400.
    void authHandsOutTheKeyForTheDeviceToken_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("the token") << QByteArray("{\"token\":\"%TOKEN%\"}") << 200;
        QTest::newRow("another token") << QByteArray("{\"token\":\"not-it\"}") << 403;
        QTest::newRow("empty token") << QByteArray("{\"token\":\"\"}") << 403;
        QTest::newRow("no token") << QByteArray("{\"device\":\"x\"}") << 400;
        QTest::newRow("not JSON") << QByteArray("token=abc") << 400;
    }
    void authHandsOutTheKeyForTheDeviceToken() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // The token is only known once the daemon exists, so each row carries a placeholder that
        // is replaced here.
        body.replace("%TOKEN%", mDaemon->deviceToken().toUtf8());
        // A client with no key set, because signing in is how a client gets the key.
        StandInClient signIn(mDaemon->baseUrl());

        const Answer answer = signIn.post(QStringLiteral("/rest/auth"), body);

        QCOMPARE(answer.status, status);
        if (status == 200) {
            const QJsonObject reply = answer.json().object();
            QCOMPARE(reply.value(u"apiKey").toString(), mDaemon->apiKey());
            QCOMPARE(reply.value(u"success").toBool(), true);
            // The client reads "expires" as date, "T", time and a zone abbreviation.
            QVERIFY(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)"))
                        .match(reply.value(u"expires").toString())
                        .hasMatch());
        } else {
            // On any refusal the key must appear nowhere in the body.
            QVERIFY(!answer.body.contains(mDaemon->apiKey().toUtf8()));
        }
    }

    // The first three rows differ only in the letter case of the header name, so the key header
    // must be matched without regard to case. A wrong value and a differently named header both
    // get 403.
    void everyOtherRequestNeedsTheKey_data() {
        QTest::addColumn<QByteArray>("headerName");
        QTest::addColumn<bool>("rightKey");
        QTest::addColumn<int>("status");
        QTest::newRow("X-API-Key") << QByteArray("X-API-Key") << true << 200;
        QTest::newRow("x-api-key") << QByteArray("x-api-key") << true << 200;
        QTest::newRow("X-Api-KEY") << QByteArray("X-Api-KEY") << true << 200;
        QTest::newRow("wrong key") << QByteArray("X-API-Key") << false << 403;
        QTest::newRow("other header") << QByteArray("X-API-Token") << true << 403;
    }
    void everyOtherRequestNeedsTheKey() {
        QFETCH(QByteArray, headerName);
        QFETCH(bool, rightKey);
        QFETCH(int, status);
        mClient->setKey(rightKey ? mDaemon->apiKey().toUtf8() : QByteArray("guess"), headerName);

        // Both a GET and a POST are checked, so the key check covers both methods.
        QCOMPARE(mClient->get(QStringLiteral("/rest/system/status")).status, status);
        QCOMPARE(mClient->post(QStringLiteral("/rest/system/config"), "{}").status, status);
    }

    void aPostedConfigurationIsWhatGetReturns() {
        const QJsonObject initial =
            mClient->get(QStringLiteral("/rest/system/config")).json().object();
        // QJsonObject::keys returns its keys in sorted order, which is why the expected list is
        // alphabetical.
        QCOMPARE(initial.keys(), (QStringList{"devices", "folders", "gui", "ignoredDevices",
                                              "ignoredFolders", "options", "version"}));
        // The first device entry carries the daemon's own ID.
        QCOMPARE(initial.value(u"devices")[0][u"deviceID"].toString(), mDaemon->myID());

        QJsonObject posted = initial;
        posted.insert(
            QStringLiteral("folders"),
            QJsonArray{Daemon::FolderEntry(QStringLiteral("abcd-1234"), QStringLiteral("Notes"),
                                           QStringLiteral("/n"))});
        // An unknown top-level key must survive the round trip, so the posted document is stored
        // whole.
        posted.insert(QStringLiteral("extra"), QStringLiteral("kept as posted"));
        // A successful post must add exactly one event, of type ConfigSaved.
        const qint64 eventsBefore = mDaemon->lastEventId();

        QCOMPARE(
            mClient->post(QStringLiteral("/rest/system/config"), QJsonDocument(posted).toJson())
                .status,
            200);
        QCOMPARE(mClient->get(QStringLiteral("/rest/system/config")).json().object(), posted);
        QCOMPARE(mDaemon->events().last().type, QStringLiteral("ConfigSaved"));
        QCOMPARE(mDaemon->lastEventId(), eventsBefore + 1);

        // A document that is not a JSON object changes nothing.
        QCOMPARE(mClient->post(QStringLiteral("/rest/system/config"), "[1,2]").status, 400);
        // A truncated object is refused the same way as an array.
        QCOMPARE(mClient->post(QStringLiteral("/rest/system/config"), "{\"version\":").status, 400);
        // Neither refused post changed the stored configuration.
        QCOMPARE(mDaemon->config(), posted);
    }

    // A change behind the client's back is announced only when asked, and a post once.
    void ownChangesAnnouncedWhenAsked() {
        const qint64 eventsBefore = mDaemon->lastEventId();
        mDaemon->addIgnoredDevice(QStringLiteral("QUIET"));
        // A change made through the daemon's own methods raises no event while announcing is off.
        QCOMPARE(mDaemon->lastEventId(), eventsBefore);

        // With announcing on, each such change adds one event whose data is the whole
        // configuration.
        mDaemon->setAnnounceConfigChanges(true);
        mDaemon->addDevice(Daemon::DeviceEntry(QStringLiteral("LOUD"), QStringLiteral("Loud")));
        QCOMPARE(mDaemon->lastEventId(), eventsBefore + 1);
        QCOMPARE(mDaemon->events().last().type, QStringLiteral("ConfigSaved"));
        QCOMPARE(mDaemon->events().last().data, mDaemon->config());

        QCOMPARE(mClient
                     ->post(QStringLiteral("/rest/system/config"),
                            QJsonDocument(mDaemon->config()).toJson())
                     .status,
                 200);
        // A client post still adds exactly one event while announcing is on.
        QCOMPARE(mDaemon->lastEventId(), eventsBefore + 2);
    }

    void aPostThatNeedsARestartIsNotInSyncUntilTheRestart() {
        // Returns the configInSync field as a QJsonValue, so a missing field compares equal to
        // neither true nor false.
        auto inSync = [this] {
            return mClient->get(QStringLiteral("/rest/system/config/insync"))
                .json()
                .object()
                .value(u"configInSync");
        };
        QCOMPARE(inSync(), QJsonValue(true));
        // From here on, a post leaves the configuration out of sync until POST
        // /rest/system/restart.
        mDaemon->setPostNeedsRestart(true);
        QCOMPARE(mClient
                     ->post(QStringLiteral("/rest/system/config"),
                            QJsonDocument(mDaemon->config()).toJson())
                     .status,
                 200);
        QCOMPARE(inSync(), QJsonValue(false));
        QCOMPARE(mClient->post(QStringLiteral("/rest/system/restart")).status, 200);
        QCOMPARE(inSync(), QJsonValue(true));
    }

    void theLogKeepsEachRequestAsSent() {
        // The spy counts one requestReceived emission for each logged request.
        QSignalSpy received(mDaemon.get(), &Daemon::requestReceived);
        // The folder ID contains a space and an ampersand. The query below sends them as %20 and
        // %26; the log decodes the value back to "a b&c" and keeps the query out of path.
        mDaemon->addFolder(Daemon::FolderEntry(QStringLiteral("a b&c"), QStringLiteral("Odd"),
                                               QStringLiteral("/odd")));

        mClient->call("GET", QStringLiteral("/rest/db/status?folder=a%20b%26c"), {},
                      {{"Accept", "application/json"}});
        mClient->call("POST", QStringLiteral("/rest/system/pause"), "{\"deviceId\":\"X\"}");

        const QList<StandIn::Request> log = mDaemon->requests();
        QCOMPARE(log.size(), 2);
        QCOMPARE(received.size(), 2);
        QCOMPARE(log[0].method, QByteArray("GET"));
        QCOMPARE(log[0].path, QStringLiteral("/rest/db/status"));
        QCOMPARE(log[0].queryValue(QStringLiteral("folder")), QStringLiteral("a b&c"));
        // The lookup ignores case, but headerSpelling returns the name exactly as it was sent.
        QCOMPARE(log[0].headerSpelling("x-api-key"), QByteArray("X-API-Key"));
        QCOMPARE(log[0].header("accept"), QByteArray("application/json"));
        QCOMPARE(log[1].method, QByteArray("POST"));
        QCOMPARE(log[1].body, QByteArray("{\"deviceId\":\"X\"}"));
        QCOMPARE(mDaemon->requestsTo(QStringLiteral("/rest/system/pause")).size(), 1);

        mDaemon->clearRequests();
        QVERIFY(mDaemon->requests().isEmpty());
    }

    void aScriptAnswersInsteadOfTheDaemon() {
        // Bytes that are not valid UTF-8 must come back unchanged, so a scripted body is passed
        // through as raw bytes.
        const QByteArray notUtf8("\xff\xfe not text \xc3");
        // The count of 2 lets the script answer two matching requests; after that the daemon
        // answers again with 200.
        mDaemon->script("GET", QStringLiteral("/rest/system/status"),
                        Script{500, notUtf8, "text/plain", 0, false}, 2);

        for (int i = 0; i < 2; ++i) {
            const Answer scripted = mClient->get(QStringLiteral("/rest/system/status"));
            QCOMPARE(scripted.status, 500);
            QCOMPARE(scripted.body, notUtf8);
        }
        QCOMPARE(mClient->get(QStringLiteral("/rest/system/status")).status, 200);
    }

    void aScriptedAnswerLeavesTheStateAlone() {
        const QJsonObject before = mDaemon->config();
        // The scripted 500 replaces the daemon's handling of the post, so the stored configuration
        // stays as it was.
        mDaemon->script("POST", QStringLiteral("/rest/system/config"), Script{500, {}});
        QCOMPARE(mClient->post(QStringLiteral("/rest/system/config"), "{\"version\":1}").status,
                 500);
        QCOMPARE(mDaemon->config(), before);
    }

    void aScriptMatchesItsMethodOnly() {
        // A count of -1 keeps the script answering every matching request until clearScripts. The
        // GET to the same path is not matched.
        mDaemon->script("POST", QStringLiteral("/rest/system/config"), Script{403, {}}, -1);
        QCOMPARE(mClient->get(QStringLiteral("/rest/system/config")).status, 200);
        QCOMPARE(mClient->post(QStringLiteral("/rest/system/config"), "{}").status, 403);
        QCOMPARE(mClient->post(QStringLiteral("/rest/system/config"), "{}").status, 403);
        mDaemon->clearScripts();
        QCOMPARE(mClient->post(QStringLiteral("/rest/system/config"), "{}").status, 200);
    }

    void aDelayedRequestIsHandledAfterTheDelay() {
        // The peer ID is eight dash-separated groups of seven characters.
        const QString peer =
            QStringLiteral("PEERPEE-PEERPEE-PEERPEE-PEERPEE-PEERPEE-PEERPEE-PEERPEE-PEERPEE");
        mDaemon->addDevice(Daemon::DeviceEntry(peer, QStringLiteral("Peer")));
        // Delayed(400) holds the post for at least 400 ms, after which the daemon handles it
        // itself. That is why the answer is the daemon's 200 and the peer ends up paused.
        mDaemon->script({}, QStringLiteral("/rest/system/pause"), Script::Delayed(400));

        const Answer answer = mClient->post(QStringLiteral("/rest/system/pause"));

        QCOMPARE(answer.status, 200);
        // The measured time is printed if the check fails.
        QVERIFY2(answer.elapsedMs >= 400, QByteArray::number(answer.elapsedMs));
        QVERIFY(mDaemon->connection(peer).paused);
    }

    // closeConnection sends no HTTP answer at all. The client sees status 0 with
    // RemoteHostClosedError, and the request is still logged.
    void aDroppedConnectionReachesTheClientAsAFailure() {
        Script drop;
        drop.closeConnection = true;
        mDaemon->script("GET", QStringLiteral("/rest/system/error"), drop, -1);

        const Answer answer = mClient->get(QStringLiteral("/rest/system/error"));

        QCOMPARE(answer.status, 0);
        QCOMPARE(answer.error, QNetworkReply::RemoteHostClosedError);
        QVERIFY(!mDaemon->requestsTo(QStringLiteral("/rest/system/error")).isEmpty());
        mDaemon->clearScripts();
        QCOMPARE(mClient->get(QStringLiteral("/rest/system/error")).status, 200);
    }

    // An unknown path gets 404 whether or not it is under /rest. A known path with the wrong
    // method gets 405, and that includes GET on the sign-in path.
    void unknownPathsAndMethodsAreRefused() {
        QCOMPARE(mClient->get(QStringLiteral("/rest/nothing/here")).status, 404);
        QCOMPARE(mClient->get(QStringLiteral("/elsewhere")).status, 404);
        QCOMPARE(mClient->get(QStringLiteral("/rest/system/restart")).status, 405);
        QCOMPARE(mClient->get(QStringLiteral("/rest/auth")).status, 405);
    }

    // After close, connections are refused. listen with the previous port reopens on that same
    // port.
    void theListenerStopsAndStartsOnItsPort() {
        const quint16 port = mDaemon->port();
        QVERIFY(port != 0);

        mDaemon->close();
        QVERIFY(!mDaemon->isListening());
        const Answer refused = mClient->get(QStringLiteral("/rest/system/status"));
        QCOMPARE(refused.status, 0);
        QCOMPARE(refused.error, QNetworkReply::ConnectionRefusedError);

        QVERIFY(mDaemon->listen(mDaemon->port()));
        QCOMPARE(mDaemon->port(), port);
        QCOMPARE(mClient->get(QStringLiteral("/rest/system/status")).status, 200);
    }

    // Tries every non-loopback IPv4 address of the machine; each connection must fail within 2 s.
    // IPv6 addresses are skipped. The loopback address must still accept.
    void itListensOnTheLoopbackAddressOnly() {
        for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
            if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol) {
                continue;
            }
            QTcpSocket socket;
            socket.connectToHost(address, mDaemon->port());
            QVERIFY2(!socket.waitForConnected(2000), qPrintable(address.toString()));
        }
        QTcpSocket loopback;
        loopback.connectToHost(QHostAddress::LocalHost, mDaemon->port());
        QVERIFY(loopback.waitForConnected(2000));
    }

    // Sends a request line with no path or version. The daemon must answer 400 with a
    // Content-Length, close the connection and log nothing.
    void aMalformedRequestGetsAnAnswerAndAClosedConnection() {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, mDaemon->port());
        QVERIFY(socket.waitForConnected(2000));
        socket.write("NONSENSE\r\n\r\n");
        // Waits first for either data or the close, then for the close itself, so readAll gets the
        // whole answer even when the bytes arrive before the close.
        QTRY_VERIFY(socket.state() == QAbstractSocket::UnconnectedState ||
                    socket.bytesAvailable() > 0);
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        const QByteArray answer = socket.readAll();
        QVERIFY2(answer.startsWith("HTTP/1.1 400 "), answer.constData());
        QVERIFY(answer.contains("Content-Length: "));
        QVERIFY(mDaemon->requests().isEmpty());
    }

private:
    // Replaced for every test function by init and released by cleanup.
    std::unique_ptr<Daemon> mDaemon;
    std::unique_ptr<StandInClient> mClient;
};

// Builds main with the isolated folders and environment, an App object and its logging, then runs
// this test object.
CORVEL_TEST_MAIN(TestServer)
#include "tst_server.moc"
