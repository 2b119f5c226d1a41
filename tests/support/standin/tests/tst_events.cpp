#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "tests/support/standin/daemon.h"
#include "tests/support/standin/tests/standinclient.h"
#include "tests/support/testmain.h"

namespace {

QList<qint64> Ids(const QJsonArray& events) {
    QList<qint64> ids;
    for (const QJsonValue& event : events) {
        ids << event[u"id"].toInteger();
    }
    return ids;
}

// The spy exists before isFinished() is checked, so a finish between the two is still caught.
// deleteLater() only acts in a later event loop pass, so readAll() after it still reads the reply.
// Elapsed time counts from this call, not from when the request was sent.
QJsonArray Finish(QNetworkReply* reply, qint64* elapsedMs = nullptr) {
    QElapsedTimer clock;
    clock.start();
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished()) {
        finished.wait(20000);
    }
    if (elapsedMs) {
        *elapsedMs = clock.elapsed();
    }
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll()).array();
}

}  // namespace

// The event stream: history, long polls held until an event or their timeout, and the
// new numbering after a restart.
class TestEvents : public QObject {
    Q_OBJECT

private slots:
    void init() { mRun = std::make_unique<RunningStandIn>(); }
    void cleanup() { mRun.reset(); }

    void withoutSinceTheHistoryComesAtOnce() {
        mRun->daemon.pushEvent(QStringLiteral("FolderSummary"),
                               QJsonObject{{QStringLiteral("folder"), QStringLiteral("f")}});

        const Answer answer = mRun->client.get(QStringLiteral("/rest/events"));

        const QJsonArray events = answer.json().array();
        // 1 and 2 are the Starting and StartupComplete events a fresh daemon begins with, so the
        // pushed event gets 3.
        QCOMPARE(Ids(events), (QList<qint64>{1, 2, 3}));
        QCOMPARE(events[0][u"type"].toString(), QStringLiteral("Starting"));
        QCOMPARE(events[1][u"type"].toString(), QStringLiteral("StartupComplete"));
        QCOMPARE(events[2][u"type"].toString(), QStringLiteral("FolderSummary"));
        QCOMPARE(events[2][u"data"][u"folder"].toString(), QStringLiteral("f"));
        QVERIFY(events[2][u"globalID"].toInteger() > events[1][u"globalID"].toInteger());
        QVERIFY(events[2][u"time"].toString().contains(u'T'));
    }

    void newerEventsComeAtOnce() {
        mRun->daemon.pushEvent(QStringLiteral("ConfigSaved"));
        // With events 2 and 3 already newer than since=1, the answer comes at once, well inside
        // the 30 s timeout.
        const Answer answer = mRun->client.get(QStringLiteral("/rest/events?since=1&timeout=30"));
        QVERIFY(answer.elapsedMs < 5000);
        QCOMPARE(Ids(answer.json().array()), (QList<qint64>{2, 3}));
    }

    void aLongPollWaitsForTheNextEvent() {
        const qint64 last = mRun->daemon.lastEventId();
        QNetworkReply* poll =
            mRun->client.start(QStringLiteral("/rest/events?since=%1&timeout=10").arg(last));
        // Waits until the request has reached the daemon, so the event pushed below finds a held
        // poll.
        QTRY_COMPARE(mRun->daemon.requestsTo(QStringLiteral("/rest/events")).size(), 1);
        QTest::qWait(300);  // waits on purpose: an early answer would show by now
        QVERIFY(!poll->isFinished());

        const qint64 id = mRun->daemon.pushEvent(QStringLiteral("StateChanged"));
        qint64 elapsed = 0;
        const QJsonArray events = Finish(poll, &elapsed);

        QCOMPARE(Ids(events), QList<qint64>{id});
        QVERIFY2(elapsed < 5000, QByteArray::number(elapsed));
    }

    void aLongPollEndsEmptyAtItsTimeout() {
        const Answer answer = mRun->client.get(
            QStringLiteral("/rest/events?since=%1&timeout=1").arg(mRun->daemon.lastEventId()));
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.json().array(), QJsonArray());
        // A one-second timeout; the 900 ms threshold leaves slack for timer granularity.
        QVERIFY2(answer.elapsedMs >= 900, QByteArray::number(answer.elapsedMs));
    }

    void aClosedLongPollIsForgotten() {
        QNetworkReply* poll = mRun->client.start(
            QStringLiteral("/rest/events?since=%1&timeout=10").arg(mRun->daemon.lastEventId()));
        QTRY_COMPARE(mRun->daemon.requestsTo(QStringLiteral("/rest/events")).size(), 1);
        poll->abort();
        poll->deleteLater();
        QTest::qWait(100);  // waits on purpose: the stand-in tells no closed connection

        // Pushing must still work after the abort, and a later request with since=2 returns only
        // this event, which has id 3.
        mRun->daemon.pushEvent(QStringLiteral("ConfigSaved"));
        QCOMPARE(mRun->client.get(QStringLiteral("/rest/events?since=2")).json().array().size(), 1);
    }

    void badQueriesAreRefused_data() {
        QTest::addColumn<QString>("query");
        QTest::newRow("since") << "?since=abc";
        QTest::newRow("timeout") << "?since=1&timeout=soon";
    }
    void badQueriesAreRefused() {
        QFETCH(QString, query);
        // A non-numeric since or timeout is refused with 400.
        QCOMPARE(mRun->client.get(QStringLiteral("/rest/events") + query).status, 400);
    }

    void restartStartsTheNumberingAgain() {
        for (int i = 0; i < 5; ++i) {
            mRun->daemon.pushEvent(QStringLiteral("ItemStarted"));
        }
        QSignalSpy restarted(&mRun->daemon, &StandIn::Daemon::restarted);
        QNetworkReply* waiting = mRun->client.start(
            QStringLiteral("/rest/events?since=%1&timeout=10").arg(mRun->daemon.lastEventId()));
        QTRY_COMPARE(mRun->daemon.requestsTo(QStringLiteral("/rest/events")).size(), 1);

        QCOMPARE(mRun->client.post(QStringLiteral("/rest/system/restart")).status, 200);

        // The restart answers the held poll with an empty array. Numbering then starts over at 1
        // and 2 with the startup events, so the next push gets 3.
        QCOMPARE(Finish(waiting), QJsonArray());
        QCOMPARE(restarted.size(), 1);
        QCOMPARE(mRun->daemon.restartCount(), 1);
        const QJsonArray events = mRun->client.get(QStringLiteral("/rest/events")).json().array();
        QCOMPARE(Ids(events), (QList<qint64>{1, 2}));
        QCOMPARE(events[0][u"type"].toString(), QStringLiteral("Starting"));
        QCOMPARE(mRun->daemon.pushEvent(QStringLiteral("ConfigSaved")), 3);
    }

private:
    std::unique_ptr<RunningStandIn> mRun;
};

CORVEL_TEST_MAIN(TestEvents)
#include "tst_events.moc"
