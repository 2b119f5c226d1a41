/*
 * Checks that InitTimers creates the polling timers: each is active, repeating, and set to a fixed
 * period, and each tick sends one request or does a local check. initTestCase starts the trace
 * reader and the daemon fixture and confirms no timer exists yet. It then calls InitTimers once
 * for the whole run. The data rows follow the order in which the timers are created, and mLastRank
 * carries the previous row's rank into the next row, because the same test object runs every row.
 * secondCallMakesNothing relies on the timers made in initTestCase.
 */
#include <QtTest>

#include "polling/connections.h"
#include "polling/discovery.h"
#include "polling/diskstatus.h"
#include "polling/errors.h"
#include "polling/events.h"
#include "polling/inittimers.h"
#include "polling/status.h"
#include "tests/polling/pollingtestsupport.h"
#include "tests/support/testmain.h"

using namespace Corvel;
using namespace PollingTestSupport;

// Registers the pointer type so that QTest can hold a PollingTimer* in a data column.
Q_DECLARE_METATYPE(Corvel::PollingTimer*)

// The application-wide timers. Its own process: nothing has made a timer before.
class TimersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(mTrace.open());
        QVERIFY(mFixture.start());
        // A count of zero here is what lets the rank and count checks below treat every timer as
        // one that InitTimers made.
        QCOMPARE(PollingTimer::CreatedCount(), 0);

        InitTimers();
        // Every request step writes a trace line at once: none ran, so nothing was sent.
        QCOMPARE(mTrace.take(), QStringList());
    }

    void init() {
        QVERIFY(mFixture.start());
        // Drains whatever the fixture's start wrote to the trace, so each row sees only the lines
        // from its own tick.
        mTrace.take();
    }

    void timers_data() {
        QTest::addColumn<PollingTimer*>("timer");
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("path");  // of the request its tick sends
        // In the order InitTimers makes them.
        QTest::newRow("connections") << static_cast<PollingTimer*>(ConnectionsTimer::GetInstance())
                                     << 6379 << QStringLiteral("/rest/system/connections");
        QTest::newRow("discovery") << static_cast<PollingTimer*>(DiscoveryTimer::GetInstance())
                                   << 6607 << QStringLiteral("/rest/system/discovery");
        QTest::newRow("errors") << static_cast<PollingTimer*>(ErrorsTimer::GetInstance()) << 5843
                                << QStringLiteral("/rest/system/error");
        QTest::newRow("events") << static_cast<PollingTimer*>(EventsTimer::GetInstance()) << 3673
                                << QStringLiteral("/rest/events");
        QTest::newRow("rejected events")
            << static_cast<PollingTimer*>(RejectedEventsTimer::GetInstance()) << 5101
            << QStringLiteral("/rest/events/rejected");
        // The disk status timer has a null path because its tick makes no request; timers()
        // instead expects the single trace line from its local check.
        QTest::newRow("disk status")
            << static_cast<PollingTimer*>(DiskStatusTimer::GetInstance()) << 4953 << QString();
        QTest::newRow("status") << static_cast<PollingTimer*>(StatusTimer::GetInstance()) << 4723
                                << QStringLiteral("/rest/system/status");
    }

    void timers() {
        QFETCH(PollingTimer*, timer);
        QFETCH(int, period);
        QFETCH(QString, path);
        QVERIFY(timer->isActive());
        QVERIFY(!timer->isSingleShot());
        QCOMPARE(timer->interval(), period);
        // Creation ranks must rise strictly from row to row. The first row is compared against the
        // starting value of 0.
        QVERIFY(timer->creationRank() > mLastRank);
        mLastRank = timer->creationRank();

        // Calls the tick directly rather than waiting several seconds for the interval to elapse.
        timer->Event_Action();
        if (path.isEmpty()) {
            QCOMPARE(mTrace.take(), QStringList{QStringLiteral("Corvel.DiskStatus.Check")});
            return;
        }
        QTRY_COMPARE(mFixture.daemon.requestsTo(path).size(), 1);
        QCOMPARE(mFixture.daemon.requests().size(), 1);
    }

    void secondCallMakesNothing() {
        const qint64 made = PollingTimer::CreatedCount();
        // A distinctive interval: if a second InitTimers call replaced or restarted this timer,
        // the value would change.
        StatusTimer::GetInstance()->setInterval(100000);
        InitTimers();
        QCOMPARE(PollingTimer::CreatedCount(), made);
        QCOMPARE(StatusTimer::GetInstance()->interval(), 100000);
    }

private:
    DaemonFixture mFixture;
    TraceReader mTrace;
    qint64 mLastRank = 0;
};

CORVEL_TEST_MAIN(TimersTest)
#include "tst_timers.moc"
