#include <QtTest>
#include <memory>

#include "polling/folderdb.h"
#include "polling/folderstats.h"
#include "tests/polling/pollingtestsupport.h"
#include "tests/support/testmain.h"

using namespace Corvel;
using namespace PollingTestSupport;

namespace {

const QString kPhotos = QStringLiteral("photos-1");
const QString kMusic = QStringLiteral("music-22");
const QString kStats = QStringLiteral("/rest/stats/folder");
const QString kNeed = QStringLiteral("/rest/db/need");
const QString kStatus = QStringLiteral("/rest/db/status");

}  // namespace

class FoldersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(mTrace.open());
        for (const QString& id : {kPhotos, kMusic}) {
            mFixture.daemon.addFolder(StandIn::Daemon::FolderEntry(id, id, QDir::tempPath()));
        }
        StandIn::FolderStatus status;
        status.globalBytes = 5000;
        status.localBytes = 3000;
        status.globalFiles = 5;
        status.localFiles = 3;
        mFixture.daemon.setFolderStatus(kPhotos, status);
        mFixture.daemon.setNeededFiles(kPhotos, {QStringLiteral("a.jpg")},
                                       {QStringLiteral("b.jpg")});
    }

    void init() {
        QVERIFY(mFixture.start());
        mTrace.take();
    }

    // Polled only while a window watches; one request serves every window.
    void folderStatisticsWhileWatched() {
        FolderStatsSocket* socket = FolderStatsSocket::GetInstance();
        FolderStatsTimer* timer = FolderStatsTimer::GetInstance();
        QCOMPARE(timer->interval(), 2000);
        QVERIFY(!timer->isActive());
        QVERIFY(!timer->isSingleShot());

        Sink photos;
        photos.folder = kPhotos;
        Sink music;
        music.folder = kMusic;
        socket->RegisterObserver(&photos);
        // Registering sends nothing; the first request comes one period later.
        QVERIFY(timer->isActive());
        QVERIFY(timer->remainingTime() > 1000);
        QCOMPARE(socket->state(), States::Idle);
        socket->RegisterObserver(&music);

        timer->Event_Action();
        QVERIFY(settled(*socket));
        QCOMPARE(mFixture.daemon.requestsTo(kStats).size(), 1);
        QCOMPARE(photos.received.size(), 1);
        QCOMPARE(music.received, photos.received);
        const QVariantMap stats = photos.last();
        QVERIFY(stats.value(kPhotos).toMap().contains(QStringLiteral("lastScan")));
        QVERIFY(stats.value(kMusic)
                    .toMap()
                    .value(QStringLiteral("lastFile"))
                    .toMap()
                    .contains(QStringLiteral("filename")));

        socket->RemoveObserver(&photos);
        QVERIFY(timer->isActive());
        // A request in flight when the last window leaves completes and tells nobody.
        timer->Event_Action();
        socket->RemoveObserver(&music);
        QVERIFY(!timer->isActive());
        QVERIFY(settled(*socket));
        QCOMPARE(music.received.size(), 1);

        // Removing a stranger changes nothing while a window watches, and switches the
        // timer off when none does.
        Sink stranger;
        socket->RegisterObserver(&photos);
        socket->RemoveObserver(&stranger);
        QVERIFY(timer->isActive());
        socket->RemoveObserver(&photos);
        timer->start();
        socket->RemoveObserver(&stranger);
        QVERIFY(!timer->isActive());

        // A window that is destroyed leaves, and with it the polling.
        {
            Sink shortLived;
            socket->RegisterObserver(&shortLived);
            QVERIFY(timer->isActive());
        }
        QVERIFY(!timer->isActive());
    }

    // The two database polls of a window, made in the window's order.
    void databasePolls() {
        auto window = std::make_unique<Sink>();
        window->folder = kPhotos;
        FolderDBStatusSocket statusSocket(window.get());
        FolderDBStatusTimer statusTimer;
        statusTimer.dbStatusSocket = &statusSocket;
        statusSocket.Check();
        FolderDBNeedSocket needSocket(window.get());
        FolderDBNeedTimer needTimer;
        QCOMPARE(needTimer.interval(), 2111);
        needTimer.setInterval(FolderDBNeedTimer::kWindowPeriodMs);
        needTimer.socket = &needSocket;

        QVERIFY(statusTimer.isActive() && !statusTimer.isSingleShot());
        QCOMPARE(statusTimer.interval(), 3000);
        QVERIFY(needTimer.isActive() && !needTimer.isSingleShot());
        QCOMPARE(needTimer.interval(), 2000);

        // The status goes out at once, the needed files at the first tick.
        QVERIFY(settled(statusSocket));
        QCOMPARE(mFixture.daemon.requestsTo(kNeed).size(), 0);
        QCOMPARE(window->received.size(), 1);
        QCOMPARE(window->received[0].way, QStringLiteral("UpdateStateNumbers"));
        QCOMPARE(window->last().value(QStringLiteral("globalBytes")), 5000);
        QCOMPARE(window->last().value(QStringLiteral("localBytes")), 3000);

        needTimer.Event_Action();
        QVERIFY(settled(needSocket));
        QCOMPARE(window->received.size(), 2);
        QCOMPARE(window->received[1].way, QStringLiteral("HandleDBNeedUpdate"));
        const QVariantList progress = window->last().value(QStringLiteral("progress")).toList();
        QCOMPARE(progress.value(0).toMap().value(QStringLiteral("name")), QStringLiteral("a.jpg"));

        // While the folder is in sync the needed files are not asked for.
        window->synced = true;
        mTrace.take();
        needTimer.Event_Action();
        QCOMPARE(needSocket.state(), States::Idle);
        QCOMPARE(mTrace.take(),
                 QStringList{QStringLiteral("Corvel.FolderDBNeedSocket.Check state = 0")});
        window->synced = false;
        needTimer.Event_Action();
        QVERIFY(settled(needSocket));
        QCOMPARE(mFixture.daemon.requestsTo(kNeed).size(), 2);

        statusTimer.Event_Action();
        QVERIFY(settled(statusSocket));
        QCOMPARE(mFixture.daemon.requestsTo(kStatus).size(), 2);

        // A window destroyed while its request is out is never called, and nothing more is
        // asked for its folder.
        mFixture.daemon.script("GET", kStatus, StandIn::Script::Delayed(100));
        statusTimer.Event_Action();
        window.reset();
        QVERIFY(settled(statusSocket));
        statusTimer.Event_Action();
        needTimer.Event_Action();
        QCOMPARE(statusSocket.state(), States::Idle);
        QCOMPARE(needSocket.state(), States::Idle);
        QCOMPARE(mFixture.daemon.requestsTo(kStatus).size(), 3);
    }

private:
    DaemonFixture mFixture;
    TraceReader mTrace;
};

CORVEL_TEST_MAIN(FoldersTest)
#include "tst_folders.moc"
