#include <QtTest>
#include <functional>
#include <memory>
#include <optional>

#include "polling/connections.h"
#include "polling/discovery.h"
#include "polling/errors.h"
#include "polling/folderdb.h"
#include "polling/folderstats.h"
#include "polling/status.h"
#include "tests/polling/pollingtestsupport.h"
#include "tests/support/testmain.h"

using namespace Corvel;
using namespace PollingTestSupport;

namespace {

// One poller as the program drives it: the socket and its request step.
struct Poll {
    // Owns the poller; check holds a raw pointer into it, so check must not run after socket is
    // reset.
    std::unique_ptr<PollingSocket> socket;
    // The step differs by poller, such as Check or CheckConnections, so it is captured here.
    std::function<void()> check;
};

template <typename T, typename Step>
Poll subject(Sink& sink, Step step) {
    auto poller = std::make_unique<T>();
    poller->RegisterObserver(&sink);
    // The pointer is taken before the move; moving the unique_ptr doesn't move the object, so raw
    // stays valid.
    T* raw = poller.get();
    // step is a pointer to a member function, called on raw with ->*.
    return {std::move(poller), [raw, step] { (raw->*step)(); }};
}

template <typename T>
Poll folderSocket(Sink& sink) {
    // Folder database sockets take their window in the constructor instead of registering an
    // observer.
    auto socket = std::make_unique<T>(&sink);
    T* raw = socket.get();
    return {std::move(socket), [raw] { raw->Check(); }};
}

Poll makePoll(const QString& name, Sink& sink) {
    if (name == u"Status") {
        return subject<Status>(sink, &Status::Check);
    }
    if (name == u"Connections") {
        return subject<Connections>(sink, &Connections::CheckConnections);
    }
    if (name == u"Discovery") {
        return subject<Discovery>(sink, &Discovery::Check);
    }
    if (name == u"Errors") {
        return subject<Errors>(sink, &Errors::Check);
    }
    if (name == u"FolderStatsSocket") {
        Poll poll = subject<FolderStatsSocket>(sink, &FolderStatsSocket::Check);
        // Registering switched the program's timer on; these tests tick by hand.
        FolderStatsTimer::GetInstance()->stop();
        return poll;
    }
    if (name == u"FolderDBStatusSocket") {
        return folderSocket<FolderDBStatusSocket>(sink);
    }
    // Any name not matched above builds a needed-files socket.
    return folderSocket<FolderDBNeedSocket>(sink);
}

// The trace line of a request step in the state; a line without "%1" shows no state.
QString stepLine(const QString& checkTrace, int state) {
    // For example, "Corvel.Status.Check state = %1" with 1 gives "Corvel.Status.Check state = 1",
    // while Discovery's line has no %1 and comes back unchanged.
    return checkTrace.contains(u"%1") ? checkTrace.arg(state) : checkTrace;
}

// A folder whose ID needs encoding, and whose database replies the stand-in serves.
const QString kFolder = QStringLiteral("ab c&d=1#x");

}  // namespace

class FrameTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(mTrace.open());
        // The same folder serves the database sockets and the folder statistics.
        mFixture.daemon.addFolder(
            StandIn::Daemon::FolderEntry(kFolder, QStringLiteral("Odd"), QDir::tempPath()));
        // The errors poller reports only when there is an error.
        mFixture.daemon.addError(QStringLiteral("listening failed"));
    }

    void init() {
        // Each test gets a freshly started daemon; the trace is drained afterwards so its start
        // lines aren't read as the poller's.
        QVERIFY(mFixture.start());
        mSink.received.clear();
        mSink.folder = kFolder;
        mSink.synced = false;
        mTrace.take();
    }

    // nothingOnceClosing leaves the flag set.
    void cleanup() { corvelApp->IsClosing = false; }

    void pollers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("query");   // name=value, decoded
        QTest::addColumn<QString>("checkTrace");  // %1: the state; empty: no line
        QTest::addColumn<QString>("way");         // how a reply is handed on
        QTest::newRow("status") << QStringLiteral("Status") << QStringLiteral("/rest/system/status")
                                << QStringList() << QStringLiteral("Corvel.Status.Check state = %1")
                                << QStringLiteral("Update");
        QTest::newRow("connections")
            << QStringLiteral("Connections") << QStringLiteral("/rest/system/connections")
            << QStringList() << QStringLiteral("Corvel.Connections.CheckConnections state = %1")
            << QStringLiteral("Update");
        QTest::newRow("discovery")
            << QStringLiteral("Discovery") << QStringLiteral("/rest/system/discovery")
            << QStringList() << QStringLiteral("Corvel.Discovery.Check")
            << QStringLiteral("Update");
        QTest::newRow("errors") << QStringLiteral("Errors") << QStringLiteral("/rest/system/error")
                                << QStringList() << QStringLiteral("Corvel.Errors.Check state = %1")
                                << QStringLiteral("Update");
        // The folder statistics socket traces no line for its step, so only PageReceived is
        // expected.
        QTest::newRow("folder statistics")
            << QStringLiteral("FolderStatsSocket") << QStringLiteral("/rest/stats/folder")
            << QStringList() << QString() << QStringLiteral("Update");
        QTest::newRow("database status")
            << QStringLiteral("FolderDBStatusSocket") << QStringLiteral("/rest/db/status")
            << QStringList{QStringLiteral("folder=") + kFolder}
            << QStringLiteral("Corvel.FolderDBStatusSocket.Check state = %1")
            << QStringLiteral("UpdateStateNumbers");
        QTest::newRow("needed files")
            << QStringLiteral("FolderDBNeedSocket") << QStringLiteral("/rest/db/need")
            << QStringList{QStringLiteral("folder=") + kFolder, QStringLiteral("page=1"),
                           QStringLiteral("perpage=100")}
            << QStringLiteral("Corvel.FolderDBNeedSocket.Check state = %1")
            << QStringLiteral("HandleDBNeedUpdate");
    }

    // The request each poller sends, with the key and without one, and its trace lines.
    void requests_data() { pollers_data(); }
    void requests() {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QStringList, query);
        QFETCH(QString, checkTrace);
        QFETCH(QString, way);
        const Poll poll = makePoll(name, mSink);
        const QString traceName = poll.socket->traceName();

        for (const bool withKey : {true, false}) {
            // mAPIKey is what the pollers send. An empty key still sends the header, in the same
            // spelling, with an empty value.
            mAPIKey = withKey ? mFixture.daemon.apiKey() : QString();
            mFixture.daemon.clearRequests();
            mSink.received.clear();
            // A poller also signals what it handed its observers.
            auto* const poller = qobject_cast<Poller*>(poll.socket.get());
            std::optional<QSignalSpy> notified;
            if (poller != nullptr) {
                notified.emplace(poller, &Poller::observersNotified);
            }
            poll.check();
            QVERIFY(settled(*poll.socket));

            const QList<StandIn::Request> requests = mFixture.daemon.requests();
            QCOMPARE(requests.size(), 1);
            const StandIn::Request& request = requests.first();
            QCOMPARE(request.method, QByteArray("GET"));
            QCOMPARE(request.path, path);
            QStringList sentQuery;
            // Decoding before comparing lets encoded and plain forms of the same folder compare
            // equal.
            for (const auto& [key, value] : request.query.queryItems(QUrl::FullyDecoded)) {
                sentQuery << key + u'=' + value;
            }
            QCOMPARE(sentQuery, query);
            QCOMPARE(request.headerSpelling("x-api-key"), QByteArray("x-api-key"));
            QCOMPARE(request.header("x-api-key"), mAPIKey.toUtf8());
            QVERIFY(!request.hasHeader("Accept"));
            QVERIFY(request.body.isEmpty());

            QStringList expected;
            if (!checkTrace.isEmpty()) {
                expected << stepLine(checkTrace, 0);
            }
            expected << traceName + QStringLiteral(".PageReceived");
            // Only the first lines are compared, so later lines such as parsing traces don't
            // matter.
            QCOMPARE(mTrace.take().first(expected.size()), expected);
            // Without the key the daemon refuses, and a refusal is no data.
            QCOMPARE(mSink.received.size(), withKey ? 1 : 0);
            if (withKey) {
                QCOMPARE(mSink.received.first().way, way);
            }
            if (notified) {
                // The signal fires once per delivery, with the same map the observer received as
                // its first argument.
                QCOMPARE(notified->size(), mSink.received.size());
                if (withKey) {
                    QCOMPARE(notified->first().first().toMap(), mSink.received.first().data);
                }
            }
        }
    }

    void oneRequestInFlight_data() { pollers_data(); }
    void oneRequestInFlight() {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QString, checkTrace);
        const Poll poll = makePoll(name, mSink);
        mFixture.daemon.script("GET", path, StandIn::Script::Delayed(100));

        poll.check();
        // The delay keeps the first request in flight, so this step finds the socket busy.
        poll.check();
        QVERIFY(settled(*poll.socket));
        QCOMPARE(mFixture.daemon.requestsTo(path).size(), 1);
        QCOMPARE(mSink.received.size(), 1);
        if (!checkTrace.isEmpty()) {
            const QStringList lines = mTrace.take();
            QCOMPARE(lines.value(0), stepLine(checkTrace, 0));
            // The second step traces state 1 and sends nothing.
            QCOMPARE(lines.value(1), stepLine(checkTrace, 1));
        }

        // Idle again: the next tick sends.
        poll.check();
        QVERIFY(settled(*poll.socket));
        QCOMPARE(mFixture.daemon.requestsTo(path).size(), 2);
    }

    // A failure without a reply traces, tells nobody, and the next tick polls again.
    void failureThenNextTick_data() { pollers_data(); }
    void failureThenNextTick() {
        QFETCH(QString, name);
        QFETCH(QString, path);
        const Poll poll = makePoll(name, mSink);
        StandIn::Script drop;
        drop.closeConnection = true;
        // -1 drops every request until clearScripts.
        mFixture.daemon.script("GET", path, drop, -1);

        poll.check();
        QVERIFY(settled(*poll.socket));
        // The failure ends with the Error trace line under the socket's trace name.
        QCOMPARE(mTrace.take().constLast(), poll.socket->traceName() + QStringLiteral(".Error"));
        QVERIFY(mSink.received.isEmpty());

        mFixture.daemon.clearScripts();
        poll.check();
        QVERIFY(settled(*poll.socket));
        // Nothing from the failure lingers: the next step polls and delivers.
        QVERIFY(mTrace.take().contains(poll.socket->traceName() + QStringLiteral(".PageReceived")));
        QCOMPARE(mSink.received.size(), 1);
    }

    void nothingOnceClosing_data() { pollers_data(); }
    void nothingOnceClosing() {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QString, checkTrace);
        QFETCH(QString, way);
        const Poll poll = makePoll(name, mSink);

        // A reply that arrives once closing has begun reaches no observer.
        mFixture.daemon.script("GET", path, StandIn::Script::Delayed(100));
        poll.check();
        // Closing starts after the request went out, before its delayed reply.
        corvelApp->IsClosing = true;
        QVERIFY(settled(*poll.socket));
        // Only observers told through Update are skipped once closing; the folder database sockets
        // still hand the reply to their window.
        QCOMPARE(mSink.received.size(), way == u"Update" ? 0 : 1);

        mTrace.take();
        poll.check();
        // Sending makes a socket busy at once: it stays idle, so nothing went out.
        QCOMPARE(poll.socket->state(), States::Idle);
        // The step line is still traced with state 0 even though nothing is sent.
        QCOMPARE(mTrace.take(),
                 checkTrace.isEmpty() ? QStringList() : QStringList{stepLine(checkTrace, 0)});
    }

    void unreadableReplies_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Each reply is unreadable for a different reason: an error status with a JSON body, plain
        // text, a JSON array where an object is read, an empty body, and bytes that aren't UTF-8.
        const QList<std::pair<const char*, std::pair<int, QByteArray>>> replies{
            {"error status with a JSON body", {403, "{\"a\":1}"}},
            {"not found", {404, "no such folder"}},
            {"not JSON", {200, "corveld is starting"}},
            {"JSON array", {200, "[]"}},
            {"no body", {200, ""}},
            {"invalid UTF-8", {200, "{\"myID\":\"\xff\xfe\"}"}},
        };
        const QList<std::pair<QString, QString>> pollers{
            {QStringLiteral("Status"), QStringLiteral("/rest/system/status")},
            {QStringLiteral("Connections"), QStringLiteral("/rest/system/connections")},
            {QStringLiteral("Discovery"), QStringLiteral("/rest/system/discovery")},
            {QStringLiteral("Errors"), QStringLiteral("/rest/system/error")},
            {QStringLiteral("FolderStatsSocket"), QStringLiteral("/rest/stats/folder")},
            {QStringLiteral("FolderDBStatusSocket"), QStringLiteral("/rest/db/status")},
            {QStringLiteral("FolderDBNeedSocket"), QStringLiteral("/rest/db/need")},
        };
        // Every poller is paired with every reply, giving 42 rows named "poller, reply".
        for (const auto& [name, path] : pollers) {
            for (const auto& [what, reply] : replies) {
                QTest::addRow("%s, %s", qPrintable(name), what)
                    << name << path << reply.first << reply.second;
            }
        }
    }

    // An unreadable reply reaches nobody, and the poller is ready for the next tick.
    void unreadableReplies() {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        const Poll poll = makePoll(name, mSink);
        // Scripts the unreadable reply for this path.
        mFixture.answer(path, body, status);

        poll.check();
        QVERIFY(settled(*poll.socket));
        QVERIFY(mSink.received.isEmpty());
        // The reply was received but dropped: the last line is PageReceived, with no Error after
        // it.
        QCOMPARE(mTrace.take().constLast(),
                 poll.socket->traceName() + QStringLiteral(".PageReceived"));

        poll.check();
        QVERIFY(settled(*poll.socket));
        QCOMPARE(mSink.received.size(), 1);
    }

private:
    DaemonFixture mFixture;
    TraceReader mTrace;
    // One sink serves every test; init clears what it received and resets its folder and synced
    // flag.
    Sink mSink;
};

CORVEL_TEST_MAIN(FrameTest)
#include "tst_frame.moc"
