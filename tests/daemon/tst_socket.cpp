/*
 * Drives DaemonSocket against StandIn::Daemon, a local HTTP server that records each request and
 * can be scripted per method and path. RecordingSocket keeps what each of its two handlers
 * receives. The tests use it to check that every HTTP status, including redirects and 500s, goes
 * to Event_PageReceived and only failures without a status go to Event_Error. They also check that
 * the socket is Idle when either handler runs, Busy in between, and that Send returns false while
 * Busy. Further tests pin the headers each DaemonHeaders set adds, one-shot request content, proxy
 * bypass, query encoding, and the order of signals after handlers.
 */
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QtTest>
#include <optional>

#include "core/secrets.h"
#include "daemon/daemonaddress.h"
#include "daemon/daemonsocket.h"
#include "daemon/daemonsubject.h"
#include "tests/support/standin/daemon.h"
#include "tests/support/standinaddress.h"
#include "tests/support/testmain.h"

// Registers DaemonHeaders with the meta-type system so it can be a column type in QTest data
// tables.
Q_DECLARE_METATYPE(Corvel::DaemonHeaders)

using namespace Corvel;

namespace {

// One handler call: url, status and content for a page, or only errorNumber for a failure, where
// status stays -1.
struct Outcome {
    QString url;
    qint64 status = -1;
    QByteArray content;
    std::optional<qint64> errorNumber;
};

// Records what reaches the two event paths; optionally sends again from inside one.
class RecordingSocket : public DaemonSocket {
public:
    QList<Outcome> outcomes;
    // Set by a test to act from inside the next handler; it is cleared before it runs, so it fires
    // once even if the request it sends leads to another handler call.
    std::function<void()> afterEvent;

protected:
    void Event_PageReceived(const QString& url, qint64 status, const QByteArray& content) override {
        // Requires the socket to be Idle already when the handler runs, which is what lets a
        // handler call Send again.
        QCOMPARE(state(), States::Idle);
        outcomes.append({url, status, content, std::nullopt});
        if (afterEvent) {
            std::exchange(afterEvent, nullptr)();
        }
    }
    void Event_Error(const RuntimeException& error) override {
        QCOMPARE(state(), States::Idle);
        outcomes.append({{}, -1, {}, error.ErrorNumber()});
        if (afterEvent) {
            std::exchange(afterEvent, nullptr)();
        }
    }
};

}  // namespace

class SocketTest : public QObject {
    Q_OBJECT

private slots:
    // Fails the test if UseStandIn returns false; clearing requests and scripts keeps request
    // counts and scripted answers per test.
    void init() {
        QVERIFY(TestSupport::UseStandIn(mDaemon));
        mDaemon.clearRequests();
        mDaemon.clearScripts();
    }

    // proxyIsNeverUsed sets an application proxy; resetting it after every test keeps it from
    // reaching the others.
    void cleanup() { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

    // Bodies come back as text/plain and are compared as raw bytes, so non-UTF-8 content must
    // arrive unchanged, and a 302 must be delivered as it is rather than followed.
    void everyStatusReachesThePageReceivedPath_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("ok") << 200 << QByteArray("{\"a\":1}");
        QTest::newRow("redirect, not followed") << 302 << QByteArray("moved");
        QTest::newRow("not found") << 404 << QByteArray("no such page");
        QTest::newRow("server error, not UTF-8") << 500 << QByteArray("\xff\xfe broken");
    }

    void everyStatusReachesThePageReceivedPath() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        mDaemon.script("GET", QStringLiteral("/rest/system/status"),
                       {.status = status, .body = body, .contentType = "text/plain"});
        RecordingSocket socket;
        socket.SetDaemonHeaders(DaemonHeaders::KeyOnly);
        const QString url = DaemonUrl(QStringLiteral("/rest/system/status"));
        QVERIFY(socket.Send(QStringLiteral("GET"), url));
        // Send only starts the request; the reply arrives through the event loop, hence the
        // polling QTRY_COMPARE.
        QCOMPARE(socket.state(), States::Busy);
        QTRY_COMPARE(socket.outcomes.size(), 1);
        QCOMPARE(socket.outcomes[0].url, url);
        QCOMPARE(socket.outcomes[0].status, status);
        QCOMPARE(socket.outcomes[0].content, body);
        // Exactly one request reached the daemon, so nothing was retried or followed.
        QCOMPARE(mDaemon.requests().size(), 1);
    }

    // KeyAndJson sends "X-API-Key" plus JSON Accept and Content-Type, KeyOnly sends the key
    // spelled "x-api-key", and JsonOnly sends no key header. Whenever no key value arrives, the
    // test expects the daemon to answer 403.
    void headerSets_data() {
        QTest::addColumn<DaemonHeaders>("set");
        QTest::addColumn<bool>("emptyKey");
        QTest::addColumn<QByteArray>("keySpelling");
        QTest::addColumn<bool>("json");
        QTest::newRow("key and JSON")
            << DaemonHeaders::KeyAndJson << false << QByteArray("X-API-Key") << true;
        QTest::newRow("key only") << DaemonHeaders::KeyOnly << false << QByteArray("x-api-key")
                                  << false;
        QTest::newRow("JSON only") << DaemonHeaders::JsonOnly << false << QByteArray() << true;
        // Before the sign-in the key is a null text; the header goes out all the same.
        QTest::newRow("empty key and JSON")
            << DaemonHeaders::KeyAndJson << true << QByteArray("X-API-Key") << true;
        QTest::newRow("empty key only")
            << DaemonHeaders::KeyOnly << true << QByteArray("x-api-key") << false;
    }

    void headerSets() {
        QFETCH(DaemonHeaders, set);
        QFETCH(bool, emptyKey);
        QFETCH(QByteArray, keySpelling);
        QFETCH(bool, json);
        if (emptyKey) {
            mAPIKey = QString();
        }
        RecordingSocket socket;
        socket.SetDaemonHeaders(set);
        QVERIFY(
            socket.Send(QStringLiteral("GET"), DaemonUrl(QStringLiteral("/rest/system/status"))));
        QTRY_COMPARE(socket.outcomes.size(), 1);

        const StandIn::Request request = mDaemon.requests().value(0);
        // A key counts as sent only when the set includes one and the key isn't empty. For
        // example, "empty key only" expects the spelling "x-api-key" with an empty value, and a
        // 403.
        const bool keySent = !keySpelling.isEmpty() && !emptyKey;
        QCOMPARE(request.headerSpelling("x-api-key"), keySpelling);
        QCOMPARE(request.header("x-api-key"), keySent ? mDaemon.apiKey().toUtf8() : QByteArray());
        QCOMPARE(request.header("Accept"), json ? QByteArray("application/json") : QByteArray());
        QCOMPARE(request.header("Content-Type"),
                 json ? QByteArray("application/json") : QByteArray());
        QCOMPARE(socket.outcomes[0].status, keySent ? 200 : 403);
    }

    // Extra headers and request content apply to the next Send only: the second POST carries no
    // body and no X-Extra, and, with KeyOnly, no Accept.
    void headersAndContentBelongToOneRequest() {
        RecordingSocket socket;
        socket.SetDaemonHeaders(DaemonHeaders::KeyAndJson);
        socket.SetRequestHeader(QStringLiteral("X-Extra"), QStringLiteral("once"));
        socket.SetRequestContent("{\"deviceId\":\"x\"}", QStringLiteral("application/json"));
        QVERIFY(
            socket.Send(QStringLiteral("POST"), DaemonUrl(QStringLiteral("/rest/system/restart"))));
        QTRY_COMPARE(socket.outcomes.size(), 1);

        socket.SetDaemonHeaders(DaemonHeaders::KeyOnly);
        QVERIFY(
            socket.Send(QStringLiteral("POST"), DaemonUrl(QStringLiteral("/rest/system/restart"))));
        QTRY_COMPARE(socket.outcomes.size(), 2);

        const QList<StandIn::Request> requests = mDaemon.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].method, QByteArray("POST"));
        QCOMPARE(requests[0].body, QByteArray("{\"deviceId\":\"x\"}"));
        QCOMPARE(requests[0].header("X-Extra"), QByteArray("once"));
        QVERIFY(requests[1].body.isEmpty());
        QVERIFY(!requests[1].hasHeader("X-Extra"));
        QVERIFY(!requests[1].hasHeader("Accept"));
    }

    // The first GET is held 200 ms so the socket is still Busy when the second is tried. The
    // X-Dropped header, set while Busy, must not show up on the request sent later.
    void busySocketDropsTheNewRequest() {
        mDaemon.script("GET", QStringLiteral("/rest/system/status"), StandIn::Script::Delayed(200));
        RecordingSocket socket;
        const QString first = DaemonUrl(QStringLiteral("/rest/system/status"));
        const QString second = DaemonUrl(QStringLiteral("/rest/system/error"));
        socket.SetDaemonHeaders(DaemonHeaders::KeyOnly);
        QVERIFY(socket.Send(QStringLiteral("GET"), first));
        socket.SetRequestHeader(QStringLiteral("X-Dropped"), QStringLiteral("yes"));
        QVERIFY(!socket.Send(QStringLiteral("GET"), second));

        // A handler may send the next request at once.
        socket.afterEvent = [&socket, second] {
            // Sending from inside the first page handler works because the socket is Idle there;
            // the second outcome must be that request's own 200.
            socket.SetDaemonHeaders(DaemonHeaders::KeyOnly);
            QVERIFY(socket.Send(QStringLiteral("GET"), second));
        };
        QTRY_COMPARE(socket.outcomes.size(), 2);
        QCOMPARE(socket.outcomes[0].url, first);
        QCOMPARE(socket.outcomes[1].url, second);
        QCOMPARE(socket.outcomes[1].status, 200);
        const QList<StandIn::Request> requests = mDaemon.requests();
        QCOMPARE(requests.size(), 2);
        QVERIFY(!requests[1].hasHeader("X-Dropped"));
    }

    // Each of three failures without an HTTP status must reach Event_Error and leave the same
    // socket Idle and ready for the next Send.
    void failuresWithoutStatusReachTheErrorPath() {
        RecordingSocket socket;
        mDaemon.close();
        QVERIFY(
            socket.Send(QStringLiteral("GET"), DaemonUrl(QStringLiteral("/rest/system/status"))));
        QTRY_COMPARE(socket.outcomes.size(), 1);
        QCOMPARE(socket.outcomes[0].errorNumber, qint64(QNetworkReply::ConnectionRefusedError));
        QCOMPARE(socket.state(), States::Idle);

        // A daemon that accepts and never answers.
        QVERIFY(mDaemon.listen(mDaemon.port()));
        mDaemon.script("GET", QStringLiteral("/rest/system/status"),
                       StandIn::Script::Delayed(5000));
        // 300 ms against a 5000 ms delay: the timeout must abort the transfer, which the test
        // expects as OperationCanceledError.
        socket.SetTransferTimeout(300);
        QVERIFY(
            socket.Send(QStringLiteral("GET"), DaemonUrl(QStringLiteral("/rest/system/status"))));
        QTRY_COMPARE_WITH_TIMEOUT(socket.outcomes.size(), 2, 3000);
        QCOMPARE(socket.outcomes[1].errorNumber, qint64(QNetworkReply::OperationCanceledError));

        // An address that cannot be used (a port beyond the range) fails without a status too.
        mPort = 70000;
        QVERIFY(
            socket.Send(QStringLiteral("GET"), DaemonUrl(QStringLiteral("/rest/system/status"))));
        QTRY_COMPARE(socket.outcomes.size(), 3);
        // Only that some error number arrives is checked; the exact number is not pinned.
        QVERIFY(socket.outcomes[2].errorNumber.has_value());
        QCOMPARE(socket.state(), States::Idle);
    }

    // Listeners that do not subclass hear of each reply and failure once it is handled.
    void signalsFollowTheHandlers() {
        RecordingSocket socket;
        QSignalSpy replies(&socket, &DaemonSocket::replyHandled);
        QSignalSpy failures(&socket, &DaemonSocket::failureHandled);
        // Both signals append the count of handler calls made so far, so {1, 2} means each signal
        // came after its own handler.
        QList<qsizetype> handledAtSignal;
        const auto record = [&] { handledAtSignal << socket.outcomes.size(); };
        connect(&socket, &DaemonSocket::replyHandled, this, record);
        connect(&socket, &DaemonSocket::failureHandled, this, record);
        const QString url = DaemonUrl(QStringLiteral("/rest/system/status"));

        socket.SetDaemonHeaders(DaemonHeaders::KeyOnly);
        QVERIFY(socket.Send(QStringLiteral("GET"), url));
        QVERIFY(replies.wait());
        // replyHandled carries the URL and the status as qint64.
        QCOMPARE(replies.at(0), QVariantList({url, qint64(200)}));

        mDaemon.close();
        QVERIFY(socket.Send(QStringLiteral("GET"), url));
        QVERIFY(failures.wait());
        // failureHandled carries the URL and the error number in place of a status.
        QCOMPARE(failures.at(0),
                 QVariantList({url, qint64(QNetworkReply::ConnectionRefusedError)}));
        QCOMPARE(replies.size(), 1);
        QCOMPARE(handledAtSignal, QList<qsizetype>({1, 2}));  // each after its handler
    }

    // A subject's signal follows its observers, and does not come when one of them threw.
    void subjectSignalsAfterItsObservers() {
        // Records each update and throws RuntimeException when fail is set.
        struct Observer : ObserverInterface {
            QList<QVariantMap> received;
            bool fail = false;
            void Update(const QVariantMap& data) override {
                received << data;
                if (fail) {
                    throw RuntimeException(QStringLiteral("observer failed"));
                }
            }
        } observer;
        DaemonSubject subject;
        subject.RegisterObserver(&observer);
        QList<qsizetype> receivedAtSignal;
        QSignalSpy notified(&subject, &DaemonSubject::observersNotified);
        connect(&subject, &DaemonSubject::observersNotified, this,
                [&] { receivedAtSignal << observer.received.size(); });

        const QVariantMap data{{QStringLiteral("status"), 1}};
        subject.NotifyObservers(data);
        // Checked with no waiting, so observersNotified is emitted within NotifyObservers,
        // carrying the data map, after the observer already received it.
        QCOMPARE(notified.size(), 1);
        QCOMPARE(notified.at(0).at(0).toMap(), data);
        QCOMPARE(receivedAtSignal, QList<qsizetype>({1}));

        observer.fail = true;
        // The exception passes out of NotifyObservers and no second signal is emitted.
        QVERIFY_THROWS_EXCEPTION(RuntimeException, subject.NotifyObservers(data));
        QCOMPARE(notified.size(), 1);
    }

    void proxyIsNeverUsed() {
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9));
        RecordingSocket socket;
        socket.SetDaemonHeaders(DaemonHeaders::KeyOnly);
        QVERIFY(
            socket.Send(QStringLiteral("GET"), DaemonUrl(QStringLiteral("/rest/system/status"))));
        QTRY_COMPARE(socket.outcomes.size(), 1);
        QCOMPARE(socket.outcomes[0].status, 200);
    }

    void queryValuesArriveAsTheyWere() {
        // A blank, &, =, #, /, ü, + and % would each be misread if left unencoded in a query; the
        // daemon must get back the exact string as one folder item.
        const QString folder = QStringLiteral("a b&page=9#x/ü+%");
        RecordingSocket socket;
        socket.SetDaemonHeaders(DaemonHeaders::KeyOnly);
        QVERIFY(socket.Send(
            QStringLiteral("GET"),
            DaemonUrl(QStringLiteral("/rest/db/status"), {{QStringLiteral("folder"), folder}})));
        QTRY_COMPARE(socket.outcomes.size(), 1);
        const StandIn::Request request = mDaemon.requests().value(0);
        QCOMPARE(request.path, QStringLiteral("/rest/db/status"));
        QCOMPARE(request.queryValue(QStringLiteral("folder")), folder);
        QCOMPARE(request.query.queryItems().size(), 1);
    }

    // mAPIKey is written directly, so Redact can hide it only if SetDaemonHeaders registers the
    // key as a secret when it adds the key header.
    void keyIsRegisteredAsASecretWhenSent() {
        mAPIKey = QStringLiteral("key-set-directly-5678");  // not through SetAPIKey
        RecordingSocket socket;
        socket.SetDaemonHeaders(DaemonHeaders::KeyOnly);
        QCOMPARE(Redact(QStringLiteral("sent key-set-directly-5678")),
                 QStringLiteral("sent <redacted>"));
    }

private:
    // Owned by the test object, so one server serves every test function.
    StandIn::Daemon mDaemon;
};

CORVEL_TEST_MAIN(SocketTest)
#include "tst_socket.moc"
