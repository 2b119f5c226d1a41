/*
 * Tests for the folder status check, a shared singleton that asks the daemon for one folder's
 * status at a time and applies each reply to the list rows. A walk starts when a list is first
 * filled or when ForceUpdateFolderStatuses is called. It goes from the bottom row up, and the next
 * request is sent only after the previous reply has been applied. The tests script the daemon's
 * replies, wait until the check is idle with nothing queued, and then compare the folders
 * requested and the rows' states. Because the instance outlives each test, init waits for any walk
 * still running and restores the daemon's folder statuses and the transfer timeout.
 */
#include <QSignalSpy>
#include <QtTest>

#include "tests/ui/lists/listsfixture.h"
#include "ui/lists/folderlistcontroller.h"
#include "ui/lists/folderstatuscheck.h"

using namespace ListsFixture;

namespace {

using FolderWindow = ListWindow<FolderListController>;

// The endpoint every status request goes to; the folder ID travels in the query.
const QString kStatusPath = QStringLiteral("/rest/db/status");

// Every test uses the same instance, so state left over from one test can reach the next unless
// init clears it.
FolderStatusCheck* Check() {
    return FolderStatusCheck::GetInstance();
}

// Builds a full status reply body as JSON with needFiles fixed at 0; the state is inserted as
// ASCII.
QByteArray Figures(qint64 global, qint64 inSync, qint64 local, qint64 need, const char* state) {
    return QStringLiteral(
               R"({"globalBytes": %1, "inSyncBytes": %2, "localBytes": %3, "needBytes": %4,)"
               R"( "state": "%5", "needFiles": 0})")
        .arg(global)
        .arg(inSync)
        .arg(local)
        .arg(need)
        .arg(QLatin1String(state))
        .toUtf8();
}

// A scripted reply with the given HTTP status and body.
StandIn::Script Answer(int status, const QByteArray& body) {
    StandIn::Script script;
    script.status = status;
    script.body = body;
    return script;
}

}  // namespace

class FolderStatusCheckTest : public QObject {
    Q_OBJECT

private:
    DaemonFixture mDaemon;

    // The folders asked for, in arrival order; a request Qt sent again counts once.
    QStringList requested() const {
        // Removing duplicates keeps the first time each folder appears, so the order of arrival
        // stays.
        QStringList folders;
        for (const StandIn::Request& request : mDaemon.daemon.requestsTo(kStatusPath)) {
            folders << request.queryValue(QStringLiteral("folder"));
        }
        folders.removeDuplicates();
        return folders;
    }

    static bool walkOver() {
        return QTest::qWaitFor([] {
            // Both conditions are needed: the check can be idle with folders still queued in
            // between two requests.
            return Check()->state() == Corvel::States::Idle && Check()->FoldersToCheck().isEmpty();
        });
    }

    // A list of the folders whose first fill starts a walk, with a script for the first
    // request of that walk.
    std::unique_ptr<FolderWindow> walk(const QStringList& ids, const StandIn::Script& first,
                                       int times = 1) {
        // Labels are the IDs in capitals; the path is the same for every folder.
        QList<QJsonObject> folders;
        for (const QString& id : ids) {
            folders << StandIn::Daemon::FolderEntry(id, id.toUpper(), QStringLiteral("/nowhere"));
        }
        const QVariantMap notification = mDaemon.load(folders);
        // The script is set before the list is filled, so the first request of the walk already
        // meets it.
        mDaemon.daemon.script("GET", kStatusPath, first, times);
        auto window = std::make_unique<FolderWindow>(QStringList{"Folders", "Status"});
        window->controller->Update(notification);
        return window;
    }

private slots:
    void initTestCase() { QVERIFY(mDaemon.start()); }

    // Waits out any walk from the last test, so that its requests cannot mix with this test's.
    void init() {
        QVERIFY(walkOver());
        // Every test starts from folders the daemon reports idle and in sync.
        for (const QString id : {"a", "b", "c"}) {
            mDaemon.daemon.setFolderStatus(id, StandIn::FolderStatus());
        }
        // failureEndsTheWalk shortens the timeout, so it is put back here.
        Check()->SetTransferTimeout(FolderStatusCheck::kTimeoutMs);
    }

    // Records, as each request arrives, the states that the rows a, b and c hold at that moment.
    void walksFromTheBottomRowOneAtATime() {
        StandIn::FolderStatus scanning;
        scanning.state = QStringLiteral("scanning");
        // What the rows held when each request arrived: the reply before was applied.
        QStringList seen;
        FolderWindow window({"Folders", "Status"});
        FolderListController& list = *window.controller;
        const auto connection = connect(
            &mDaemon.daemon, &StandIn::Daemon::requestReceived, this,
            [&](const StandIn::Request& request) {
                if (request.path != kStatusPath) {
                    return;
                }
                QStringList states;
                // A dash marks a folder that has no row yet.
                for (const QString id : {"a", "b", "c"}) {
                    states << (list.ItemLookupDict.contains(id) ? list.ItemLookupDict[id]->State
                                                                : QStringLiteral("-"));
                }
                seen << request.queryValue("folder") + u':' + states.join(u',');
            });
        const QVariantMap notification =
            mDaemon.load({StandIn::Daemon::FolderEntry("a", "A", "/a"),
                          StandIn::Daemon::FolderEntry("b", "B", "/b"),
                          StandIn::Daemon::FolderEntry("c", "C", "/c")});
        // Only c reports "scanning"; a and b keep the default status set in init.
        mDaemon.daemon.setFolderStatus("c", scanning);
        list.Update(notification);
        QVERIFY(walkOver());
        // c is asked first with all states empty; b's request sees c's reply applied, and a's sees
        // b and c: one at a time, from the bottom.
        QCOMPARE(seen, QStringList({"c:,,", "b:,,scanning", "a:,idle,scanning"}));
        for (const StandIn::Request& request : mDaemon.daemon.requestsTo(kStatusPath)) {
            QCOMPARE(request.method, QByteArray("GET"));
            // The header name is sent in lowercase and carries the daemon's API key.
            QCOMPARE(request.headerSpelling("x-api-key"), QByteArray("x-api-key"));
            QCOMPARE(request.header("x-api-key"), mDaemon.daemon.apiKey().toUtf8());
        }
        QVERIFY(list.ItemLookupDict["a"]->InSync);

        // Showing the folders page checks every folder again, hidden ones too.
        disconnect(connection);
        // Clears the earlier walk's requests, so the next check is the only thing recorded.
        mDaemon.daemon.clearRequests();
        list.Filter("b");
        // The filter hides a and c, but every folder is still asked for, again from the bottom.
        list.ForceUpdateFolderStatuses();
        QVERIFY(walkOver());
        QCOMPARE(requested(), QStringList({"c", "b", "a"}));
    }

    // Each row gives the HTTP status and body of the reply to the first request, and the state and
    // sync flag expected for that folder.
    void replies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("inSync");
        QTest::newRow("in sync") << 200 << Figures(1000, 1000, 1000, 0, "idle") << "idle" << true;
        QTest::newRow("local bytes short")
            << 200 << Figures(1000, 1000, 900, 0, "idle") << "idle" << false;
        QTest::newRow("bytes needed")
            << 200 << Figures(1000, 1000, 1000, 5, "syncing") << "syncing" << false;
        // An empty object is expected to count as idle and in sync.
        QTest::newRow("no figures, no state") << 200 << QByteArray("{}") << "idle" << true;
        QTest::newRow("paused") << 200 << Figures(1, 1, 1, 0, "paused") << "paused" << true;
        // A global of 2.9 against local and in-sync bytes of 2 is expected to count as in sync.
        QTest::newRow("figures with fractions")
            << 200 << QByteArray(R"({"globalBytes": 2.9, "localBytes": 2, "inSyncBytes": 2})")
            << "idle" << true;
        // A non-200 status leaves the row untouched, whatever its body says.
        QTest::newRow("not found, with an object")
            << 404 << QByteArray(R"({"state": "idle"})") << "" << false;
        QTest::newRow("server error, with an object")
            << 500 << Figures(1, 1, 1, 0, "idle") << "" << false;
        // A body that is not an object leaves the row untouched.
        QTest::newRow("a text") << 200 << QByteArray("no such folder") << "" << false;
        QTest::newRow("an array") << 200 << QByteArray("[]") << "" << false;
        QTest::newRow("figures that are texts")
            << 200 << QByteArray(R"({"globalBytes": "lots", "state": "idle"})") << "" << false;
    }

    // The bottom row, "asked", gets the scripted reply; "next" then gets the default idle status.
    void replies() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, state);
        QFETCH(bool, inSync);
        const auto window = walk({"next", "asked"}, Answer(status, body));
        QVERIFY(walkOver());
        // The daemon reply has no way to set the paused flag here, so it stays false in every
        // case.
        const auto asked = window->controller->ItemLookupDict["asked"];
        QCOMPARE(asked->State, state);
        QCOMPARE(asked->InSync, inSync);
        QVERIFY(!asked->Paused);
        // Whatever the reply, the walk goes on.
        QCOMPARE(requested(), QStringList({"asked", "next"}));
        QCOMPARE(window->controller->ItemLookupDict["next"]->State, QStringLiteral("idle"));
    }

    void failureEndsTheWalk_data() {
        QTest::addColumn<bool>("timesOut");
        QTest::newRow("connection dropped") << false;
        QTest::newRow("no reply in time") << true;
    }

    // Either the connection is closed at once, or the reply comes 3000 ms late against a 200 ms
    // timeout.
    void failureEndsTheWalk() {
        QFETCH(bool, timesOut);
        StandIn::Script script = StandIn::Script::Delayed(timesOut ? 3000 : 0);
        script.closeConnection = !timesOut;
        Check()->SetTransferTimeout(200);
        QSignalSpy failures(Check(), &Corvel::DaemonSocket::failureHandled);
        // Every status request gets the failing script until it is cleared, so a later request
        // would fail too.
        const auto window = walk({"a", "b", "c"}, script, -1);
        // Waits for the first failure to be handled.
        QVERIFY(failures.wait());
        // Later requests get the default reply again, so the new check below can finish.
        mDaemon.daemon.clearScripts();
        // The rest of the list is dropped at once.
        QVERIFY(Check()->FoldersToCheck().isEmpty());
        QCOMPARE(Check()->state(), Corvel::States::Idle);
        // Only c, the bottom row, was asked for before the failure ended the walk.
        QCOMPARE(requested(), QStringList({"c"}));
        // The failed request leaves c's state empty.
        QVERIFY(window->controller->ItemLookupDict["c"]->State.isEmpty());

        // The next check starts anew.
        window->controller->ForceUpdateFolderStatuses();
        // The new walk covers all three folders again, from the bottom.
        QVERIFY(walkOver());
        QCOMPARE(requested(), QStringList({"c", "b", "a"}));
    }

    void checkWhileARequestIsInFlight_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("its reply comes") << false;
        QTest::newRow("it fails") << true;
    }

    // c's request is held for 300 ms, so a second check can be asked for while the first is still
    // in flight.
    void checkWhileARequestIsInFlight() {
        QFETCH(bool, fails);
        StandIn::Script script = StandIn::Script::Delayed(300);
        script.closeConnection = fails;
        QSignalSpy arrived(&mDaemon.daemon, &StandIn::Daemon::requestReceived);
        const auto window = walk({"a", "b", "c"}, script, fails ? -1 : 1);
        FolderListController& list = *window->controller;
        // Waits for c's request to arrive, so the check is busy when the new list is passed in.
        QVERIFY(arrived.wait());
        QCOMPARE(Check()->state(), Corvel::States::Busy);

        // The new list waits for the socket: nothing more is sent.
        Check()->Check(QStringList{"a"}, &list);
        // The request in flight stays c's; the new list replaces the queue, so b is dropped and
        // only a waits.
        QCOMPARE(Check()->idToCheck(), QStringLiteral("c"));
        QCOMPARE(Check()->FoldersToCheck(), QStringList({"a"}));
        // Only c's request has been sent so far.
        QCOMPARE(mDaemon.daemon.requestsTo(kStatusPath).size(), 1);

        // a is asked for only after c's reply or failure.
        QVERIFY(QTest::qWaitFor([this] { return requested().contains("a"); }));
        mDaemon.daemon.clearScripts();
        QVERIFY(walkOver());
        QCOMPARE(requested(), QStringList({"c", "a"}));
        // The reply in flight was the folder's it asked for.
        QCOMPARE(list.ItemLookupDict["c"]->State, fails ? QString() : QStringLiteral("idle"));
        // b was dropped from the queue and never asked for.
        QVERIFY(list.ItemLookupDict["b"]->State.isEmpty());
    }

    // The ID holds a space, "&", "#" and "?", which must not split or end the query.
    void idsAreEncodedAndEmptyListsSendNothing() {
        const QString id = QStringLiteral("a b&c#d?");
        const auto window = walk({id}, StandIn::Script::Delayed(0));
        QVERIFY(walkOver());
        QCOMPARE(requested(), QStringList({id}));
        // The whole ID arrives as the value of one query item.
        QCOMPARE(mDaemon.daemon.requestsTo(kStatusPath).at(0).query.queryItems().size(), 1);
        QCOMPARE(window->controller->ItemLookupDict[id]->State, QStringLiteral("idle"));

        mDaemon.daemon.clearRequests();
        // An empty list sends nothing, and the check stays idle.
        Check()->Check(QStringList(), window->controller.get());
        QCOMPARE(Check()->state(), Corvel::States::Idle);
        QVERIFY(mDaemon.daemon.requestsTo(kStatusPath).isEmpty());
    }

    // The list is destroyed while b's request waits 200 ms; the reply still arrives and is
    // handled, and the walk ends there.
    void aListGoneMeanwhileGetsNoReply() {
        QSignalSpy replies(Check(), &Corvel::DaemonSocket::replyHandled);
        auto window = walk({"a", "b"}, StandIn::Script::Delayed(200));
        window.reset();
        QVERIFY(replies.wait());
        QVERIFY(walkOver());
        // Only b, the bottom row, was asked for; a never was, because the list was gone.
        QCOMPARE(requested(), QStringList({"b"}));
    }
};

CORVEL_TEST_MAIN_WITH(ListsFixture::RecordingApp, FolderStatusCheckTest)
#include "tst_folderstatuscheck.moc"
