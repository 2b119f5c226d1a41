#include <QtTest>
#include <stdexcept>

#include "daemon/eventcursor.h"
#include "daemon/systemcontroller.h"
#include "polling/events.h"
#include "tests/support/standinaddress.h"
#include "tests/support/testmain.h"
#include "tests/support/tracelog.h"

using namespace Corvel;
using TestSupport::TraceLog;

namespace {

const QString kStream = QStringLiteral("/rest/events");
const QString kRejected = QStringLiteral("/rest/events/rejected");

// Keeps the daemon's order, duplicates included, so tests can check delivery order.
QList<qint64> ids(const EventList& events) {
    QList<qint64> result;
    for (const EventItem& event : events) {
        result << event.id;
    }
    return result;
}

// The ids of every notification it received, one list per notification.
class Recorder : public ObserverInterface {
public:
    // One list per call to Update, so two polls give two entries even when a reply is empty.
    QList<QList<qint64>> received;
    // Flattened over all notifications, in delivery order.
    QList<EventTypes> types;
    // Runs after recording, so a throwing hook still leaves its call counted.
    std::function<void()> onUpdate;

    void Update(const QVariantMap& data) override {
        // The notification carries a map, and EventsOf turns it back into records.
        const EventList events = EventsOf(data);
        received << ids(events);
        for (const EventItem& event : events) {
            types << event.type;
        }
        if (onUpdate) {
            onUpdate();
        }
    }
};

enum class Poll { Stream, Rejected };

// Both singletons share the EventPoll interface, so data-driven tests can run the same steps on
// either.
EventPoll* poll(Poll which) {
    return which == Poll::Stream ? static_cast<EventPoll*>(Events::GetInstance())
                                 : RejectedEvents::GetInstance();
}

}  // namespace

// Registers Poll with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(Poll)

class EventsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(TestSupport::UseStandIn(mDaemon));
        // Starting from 0 means the first stream request carries no query, as the first test
        // checks.
        mEventsLastID = 0;
        mDaemon.clearRequests();
        mDaemon.clearScripts();
        QVERIFY(TraceLog::Start());
        mRecorder = std::make_unique<Recorder>();
        // The recorder is registered on the stream poll only; tests that need observers on the
        // rejected poll register their own.
        Events::GetInstance()->RegisterObserver(mRecorder.get());
    }

    void cleanup() {
        // Undoes the closing flag that nothingWhileClosing leaves set.
        corvelApp->IsClosing = false;
        // QTRY_COMPARE waits, so a request still in flight finishes here rather than in the next
        // test.
        QTRY_COMPARE(Events::GetInstance()->state(), States::Idle);
        QTRY_COMPARE(RejectedEvents::GetInstance()->state(), States::Idle);
        mRecorder.reset();
    }

    void theStreamContinuesAfterTheLargestId() {
        Events* events = Events::GetInstance();
        answer(kStream, R"([{"id":5},{"id":6},{"id":9}])");
        pollOnce(Poll::Stream);
        StandIn::Request request = mDaemon.requests().value(0);
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, kStream);
        // With no known id the first request has no query at all.
        QVERIFY(request.query.isEmpty());
        // The header name must be sent in exactly this lowercase spelling; a match that ignores
        // case isn't enough.
        QCOMPARE(request.headerSpelling("x-api-key"), QByteArray("x-api-key"));
        QCOMPARE(request.header("x-api-key"), mDaemon.apiKey().toUtf8());
        // The poll keeps the largest id of the reply: 9 out of 5, 6 and 9.
        QCOMPARE(events->lastID(), qint64(9));

        // Ids out of order: every record is delivered, in the daemon's order, and the stream
        // goes on after the largest.
        answer(kStream, R"([{"id":9},{"id":7}])");
        pollOnce(Poll::Stream);
        request = mDaemon.requests().value(1);
        // The next request asks for events after 9, with a timeout of 2 sent alongside.
        QCOMPARE(request.query.toString(), QStringLiteral("since=9&timeout=2"));
        QCOMPARE(mRecorder->received, (QList<QList<qint64>>{{5, 6, 9}, {9, 7}}));
        // After 9 and 7 the largest is still 9, so lastID doesn't drop to the final element's 7.
        QCOMPARE(events->lastID(), qint64(9));
        QCOMPARE(mEventsLastID, qint64(9));
    }

    void theStreamStartsAgain_data() {
        QTest::addColumn<bool>("restart");
        QTest::newRow("after a dropped connection") << false;
        QTest::newRow("after a restart of the daemon") << true;
    }

    // Without a known id the poll asks for the daemon's backlog; a restarted daemon numbers
    // its events from 1 again.
    void theStreamStartsAgain() {
        QFETCH(bool, restart);
        mEventsLastID = 9;
        if (restart) {
            QSignalSpy answered(SystemController::GetInstance(), &DaemonSocket::replyHandled);
            SystemController::GetInstance()->RequestRestart();
            QVERIFY(answered.wait());
            QCOMPARE(mDaemon.restartCount(), 1);
        } else {
            StandIn::Script drop;
            drop.closeConnection = true;
            // -1 keeps the dropped connection for every request until clearScripts below.
            mDaemon.script("GET", kStream, drop, -1);
            QSignalSpy failed(Events::GetInstance(), &DaemonSocket::failureHandled);
            Events::GetInstance()->Check();
            QVERIFY(failed.wait());
            // A failed request is traced under the stream's Error name.
            QVERIFY(TraceLog::Lines().contains(QStringLiteral("Corvel.Events.Error")));
            mDaemon.clearScripts();
        }
        // Both a failure and a restart forget the known id, so the next request asks for the whole
        // backlog.
        QCOMPARE(mEventsLastID, qint64(0));
        mDaemon.clearRequests();

        pollOnce(Poll::Stream);
        QVERIFY(mDaemon.requestsTo(kStream).value(0).query.isEmpty());
        QCOMPARE(mRecorder->received.value(0).value(0), qint64(1));
        QCOMPARE(mEventsLastID, mDaemon.lastEventId());
    }

    void replies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("notified");
        QTest::addColumn<QList<qint64>>("held");  // the records afterwards
        QTest::addColumn<qint64>("lastID");

        // Each reply follows one that left the record 4 and lastID 4.
        const QList<qint64> before{4};
        // An empty reply still notifies, with no records; the held records become empty while
        // lastID keeps 4.
        QTest::newRow("empty") << 200 << QByteArray("[]") << true << QList<qint64>() << qint64(4);
        // Ids at or below the last one are delivered and held again; lastID is never lowered.
        QTest::newRow("ids seen before") << 200 << QByteArray(R"([{"id":1},{"id":4}])") << true
                                         << QList<qint64>{1, 4} << qint64(4);
        // A status of 500 with a readable body is read like 200.
        QTest::newRow("500 holding events")
            << 500 << QByteArray(R"([{"id":8}])") << true << QList<qint64>{8} << qint64(8);
        // A body that isn't a JSON array is dropped whole: there is no notification, and the
        // records and lastID of the previous reply stay.
        QTest::newRow("plain text") << 200 << QByteArray("busy") << false << before << qint64(4);
        QTest::newRow("an object")
            << 200 << QByteArray(R"({"id":9})") << false << before << qint64(4);
        // One byte that is not valid UTF-8 makes the whole reply unreadable, not just one element.
        QTest::newRow("not UTF-8")
            << 200 << QByteArray("[{\"id\":9,\"type\":\"\xff\"}]") << false << before << qint64(4);
        // Left out: a number, data that is no object (its id still counts), an id that is no
        // number (it counts for nothing).
        QTest::newRow("unreadable elements")
            << 200 << QByteArray(R"([{"id":3},12,{"id":11,"data":[1]},{"id":"x"},{"id":5}])")
            << true << QList<qint64>{3, 5} << qint64(11);
    }

    void replies() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, notified);
        QFETCH(QList<qint64>, held);
        QFETCH(qint64, lastID);
        answer(kStream, R"([{"id":4}])");
        pollOnce(Poll::Stream);
        answer(kStream, body, status);
        pollOnce(Poll::Stream);

        QCOMPARE(mRecorder->received.size(), notified ? 2 : 1);
        QCOMPARE(ids(Events::GetInstance()->events()), held);
        QCOMPARE(mEventsLastID, lastID);
    }

    void unreadableElementsAreTraced() {
        answer(kStream, R"([{"id":3},12,{"id":"x"}])");
        pollOnce(Poll::Stream);
        const QStringList lines = TraceLog::Lines();
        // Element numbers are zero-based positions in the reply: 12 is element 1 and the "x" id is
        // element 2, while element 0 is read.
        QCOMPARE(lines.filter(QStringLiteral("Corvel.Events.ParseEvents: element ")),
                 (QStringList{"Corvel.Events.ParseEvents: element 1 left out: An event is not a "
                              "JSON object",
                              "Corvel.Events.ParseEvents: element 2 left out: The event's \"id\" "
                              "is not a number"}));
    }

    void aBusyTickIsDropped() {
        // The delay keeps the first request in flight while the second Check runs.
        mDaemon.script("GET", kStream, StandIn::Script::Delayed(300));
        Events* events = Events::GetInstance();
        QSignalSpy handled(events, &DaemonSocket::replyHandled);
        events->Check();
        // The second Check finds the poll busy (state 1) and sends nothing; the trace shows both
        // states and a single reply.
        events->Check();
        QVERIFY(handled.wait());
        QCOMPARE(mDaemon.requestsTo(kStream).size(), 1);
        QCOMPARE(TraceLog::Lines(), (QStringList{
                                        "Corvel.Events.Check state = 0",
                                        "Corvel.Events.Check state = 1",
                                        "Corvel.Events.PageReceived",
                                        "Corvel.Events.ParseEvents",
                                    }));
    }

    void nothingWhileClosing_data() {
        QTest::addColumn<Poll>("which");
        QTest::newRow("stream") << Poll::Stream;
        QTest::newRow("rejected") << Poll::Rejected;
    }

    void nothingWhileClosing() {
        QFETCH(Poll, which);
        EventPoll* events = poll(which);
        const QString path = which == Poll::Stream ? kStream : kRejected;
        corvelApp->IsClosing = true;
        // While closing, Check sends nothing and the state stays Idle.
        events->Check();
        QCOMPARE(events->state(), States::Idle);  // nothing was sent

        // A reply that arrives once closing has begun is still read, but nobody is told.
        corvelApp->IsClosing = false;
        mDaemon.script("GET", path, {.status = 200, .body = R"([{"id":3}])", .delayMs = 200});
        QSignalSpy handled(events, &DaemonSocket::replyHandled);
        events->Check();
        // Closing begins after the request went out but before its delayed reply arrives.
        corvelApp->IsClosing = true;
        QVERIFY(handled.wait());
        // Only the second Check reached the daemon.
        QCOMPARE(mDaemon.requests().size(), 1);
        // The late reply still replaces the held records.
        QCOMPARE(ids(events->events()), QList<qint64>{3});
        QVERIFY(mRecorder->received.isEmpty());
    }

    void aFailingObserverCostsTheOthersNothing() {
        Recorder failing, later;
        // The exception is thrown from inside Update, after this recorder has counted the call.
        failing.onUpdate = [] { throw std::runtime_error("observer failed"); };
        Events::GetInstance()->RegisterObserver(&failing);
        Events::GetInstance()->RegisterObserver(&later);
        answer(kStream, R"([{"id":1}])");
        pollOnce(Poll::Stream);
        QCOMPARE(mRecorder->received.size(), 1);
        // The recorder registered before the failing one and the one registered after it are both
        // told.
        QCOMPARE(later.received.size(), 1);
        // The failure is traced with the exception's message.
        QVERIFY(TraceLog::Lines().contains(
            QStringLiteral("Corvel.Events.NotifyObservers: observer failed")));
    }

    // Rejections reach the stream's observers; the rejected poll's own are never called.
    void rejectionsGoToTheStreamsObservers() {
        mDaemon.addRejectedDevice(
            QStringLiteral("T4BLE7X-Q2W3E4R-5T6Y7U8-I9O0P1A-S2D3F4G-5H6J7K8-L9Z0X1C-V2B3N4M"),
            QStringLiteral("Tablet"), QStringLiteral("tcp://192.168.1.23:22000"));
        Recorder bystander;
        RejectedEvents::GetInstance()->RegisterObserver(&bystander);
        mEventsLastID = 9;  // plays no part here

        pollOnce(Poll::Rejected);
        // Polling twice reports the same device twice; the rejected poll doesn't drop a record it
        // reported before.
        pollOnce(Poll::Rejected);
        for (const StandIn::Request& request : mDaemon.requests()) {
            QCOMPARE(request.path, kRejected);
            // Rejected requests never carry a since or timeout query.
            QVERIFY(request.query.isEmpty());
            QCOMPARE(request.headerSpelling("x-api-key"), QByteArray("x-api-key"));
            QCOMPARE(request.header("x-api-key"), mDaemon.apiKey().toUtf8());
        }
        QCOMPARE(mRecorder->received.size(), 2);
        QCOMPARE(mRecorder->types,
                 (QList<EventTypes>{EventTypes::DeviceRejected, EventTypes::DeviceRejected}));
        // The rejected poll's own observers are never called.
        QVERIFY(bystander.received.isEmpty());
        // The rejected poll neither reads nor changes the stream's id.
        QCOMPARE(mEventsLastID, qint64(9));
    }

    void rejectedRepliesOtherThan200AreDropped_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("notifications");
        QTest::newRow("200, empty") << 200 << QByteArray("[]") << 1;
        // Unlike the stream, which reads a 500 body, the rejected poll drops any status but 200
        // without parsing it.
        QTest::newRow("403") << 403 << QByteArray(R"([{"id":1}])") << 0;
        QTest::newRow("500") << 500 << QByteArray(R"([{"id":1}])") << 0;
    }

    void rejectedRepliesOtherThan200AreDropped() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, notifications);
        answer(kRejected, body, status);
        pollOnce(Poll::Rejected);
        QCOMPARE(mRecorder->received.size(), notifications);
        // ParseEvents is traced only when the body was parsed, which ties the trace to the
        // notification count.
        QCOMPARE(TraceLog::Lines().contains(QStringLiteral("Corvel.RejectedEvents.ParseEvents")),
                 notifications > 0);
    }

    void timers() {
        EventsTimer* stream = EventsTimer::GetInstance();
        RejectedEventsTimer* rejected = RejectedEventsTimer::GetInstance();
        // Driven by hand here.
        stream->stop();
        // Stopping both timers keeps their own ticks from adding requests that the counts below
        // don't expect.
        rejected->stop();
        // GetInstance returns the same object each time.
        QCOMPARE(EventsTimer::GetInstance(), stream);
        QCOMPARE(stream->interval(), 3673);
        QCOMPARE(rejected->interval(), 5101);
        QVERIFY(!stream->isSingleShot());
        QVERIFY(!rejected->isSingleShot());

        // One Event_Action of each timer sends one request to its own path.
        stream->Event_Action();
        rejected->Event_Action();
        QTRY_COMPARE(mDaemon.requests().size(), 2);
        QCOMPARE(mDaemon.requestsTo(kStream).size(), 1);
        QCOMPARE(mDaemon.requestsTo(kRejected).size(), 1);
    }

private:
    void answer(const QString& path, const QByteArray& body, int status = 200) {
        // Each call scripts the next GET at the path with this status and body.
        mDaemon.script("GET", path, {.status = status, .body = body});
    }

    // One poll, its reply handled whole.
    void pollOnce(Poll which) {
        EventPoll* events = poll(which);
        QSignalSpy handled(events, &DaemonSocket::replyHandled);
        // Counting before sending lets the check below require exactly one new request.
        const qsizetype sent = mDaemon.requests().size();
        events->Check();
        // Waits until the reply is handled, so the assertions that follow see its effects.
        QVERIFY(handled.wait());
        QCOMPARE(mDaemon.requests().size(), sent + 1);
    }

    StandIn::Daemon mDaemon;
    // A fresh recorder per test, created in init and destroyed in cleanup.
    std::unique_ptr<Recorder> mRecorder;
};

CORVEL_TEST_MAIN(EventsTest)
#include "tst_events.moc"
