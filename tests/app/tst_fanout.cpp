/*
 * Checks how the application passes folder and device news on to the folder status windows it
 * keeps in corvelApp->FolderStatusWindows, and to the folder list through a window hook.
 * RecordingStatusWindow joins that list on construction and leaves it on destruction, so a test
 * registers windows just by declaring them, in construction order. Each test calls
 * HandleFolderCompletionEvent, PauseOrResumeFolder or updateDeviceStatusAppWide and then compares
 * each window's told list. init loads a configuration with the folders docs and pics and one
 * device and points folderPauseStatusUpdate at mListTold; cleanup clears all hooks and waits for
 * the fixture to settle.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include "app/corvelapplication.h"
#include "core/exceptions.h"
#include "polling/eventitem.h"
#include "tests/config/servicetestsupport.h"
#include "tests/support/testmain.h"
#include "ui/common/folderstatuswindowinterface.h"
#include "ui/common/windowhooks.h"

using namespace ServiceTestSupport;

namespace {

// A folder status window that records what it is told, registered as the real one does.
class RecordingStatusWindow : public FolderStatusWindowInterface {
public:
    // Registration here puts windows in the application's list in the order they were built; a
    // window built with failing set throws on every call after recording it.
    explicit RecordingStatusWindow(QString folder, bool failing = false)
        : mFolder(std::move(folder)), mFailing(failing) {
        corvelApp->FolderStatusWindows << this;
    }
    // Unregistering in the destructor keeps a destroyed window out of later walks; removeOne drops
    // one entry, matching the single append in the constructor.
    ~RecordingStatusWindow() override { corvelApp->FolderStatusWindows.removeOne(this); }

    QString folderID() const override { return mFolder; }
    void setPausedStatus(bool paused) override {
        record(paused ? QStringLiteral("paused") : QStringLiteral("resumed"));
    }
    // Only the first letter of the device ID is kept, so for kDeviceA the tests expect "A online".
    void updateDeviceStatus(const QString& deviceID, const QString& status) override {
        record(deviceID.left(1) + u' ' + status);
    }
    // Reads the "device" and "completion" entries of the event data; an event from completion()
    // gives "completion peer 42", the number turned to text by toString.
    void UpdateFolderCompletion(const QVariantMap& data) override {
        record(QStringLiteral("completion ") + data.value(QStringLiteral("device")).toString() +
               u' ' + data.value(QStringLiteral("completion")).toString());
    }

    // Every call in arrival order, filled before any throw, so a failing window still shows it was
    // reached.
    QStringList told;

private:
    // Recording comes first so the exception, which leaves through the application's walk over the
    // windows, never hides the call itself.
    void record(const QString& news) {
        told << news;
        if (mFailing) {
            throw Corvel::IOException(QStringLiteral("window broken"));
        }
    }

    QString mFolder;
    bool mFailing;
};

// The event data names a folder, the device "peer" and completion 42; only the type and folder
// vary, so a test can check filtering by both.
Corvel::EventItem completion(Corvel::EventTypes type, const QString& folder) {
    Corvel::EventItem event;
    event.type = type;
    event.data = QJsonObject{{QStringLiteral("folder"), folder},
                             {QStringLiteral("device"), QStringLiteral("peer")},
                             {QStringLiteral("completion"), 42}};
    return event;
}

// Parses a recorded post body, looks through its "folders" array for the entry with that id and
// returns its "paused" flag; a body that is not a JSON object, or lacks the folder, gives
// std::nullopt.
std::optional<bool> postedPause(const StandIn::Request& post, const QString& folderID) {
    for (const QJsonValue& entry :
         QJsonDocument::fromJson(post.body).object().value(u"folders").toArray()) {
        if (entry[u"id"].toString() == folderID) {
            return entry[u"paused"].toBool();
        }
    }
    return std::nullopt;
}

}  // namespace

class FanOutTest : public QObject {
    Q_OBJECT

private slots:
    // The fixture is started once for the whole class; init only reloads its configuration.
    void initTestCase() { QVERIFY(mFixture.start()); }

    void init() {
        mFixture.load(document({folder(QStringLiteral("docs"), QStringLiteral("/tmp/docs")),
                                folder(QStringLiteral("pics"), QStringLiteral("/tmp/pics"))},
                               {device(kDeviceA)}));
        mListTold.clear();
        // Each call is recorded as "<folder> paused" or "<folder> resumed", e.g. "docs paused".
        WindowHooks::GetInstance().folderPauseStatusUpdate = [this](const QString& id,
                                                                    bool paused) {
            mListTold << id + (paused ? QStringLiteral(" paused") : QStringLiteral(" resumed"));
        };
    }

    void cleanup() {
        // Assigning a default-built value clears every hook, so no lambda capturing this test
        // object runs during the next test.
        WindowHooks::GetInstance() = {};
        QVERIFY(settle());
    }

    // Only the windows of the event's folder, every one of them; other events nothing.
    void completionReachesThatFoldersWindows() {
        RecordingStatusWindow docs(QStringLiteral("docs"));
        RecordingStatusWindow pics(QStringLiteral("pics"));
        // A second window on docs shows that every window of a folder is served, not only the
        // first one found.
        RecordingStatusWindow docsAgain(QStringLiteral("docs"));

        corvelApp->HandleFolderCompletionEvent(
            completion(Corvel::EventTypes::FolderCompletion, QStringLiteral("docs")));
        // A FolderSummary event for pics must reach nobody: the pics window stays empty.
        corvelApp->HandleFolderCompletionEvent(
            completion(Corvel::EventTypes::FolderSummary, QStringLiteral("pics")));
        // A folder with neither a window nor a configuration entry.
        corvelApp->HandleFolderCompletionEvent(
            completion(Corvel::EventTypes::FolderCompletion, QStringLiteral("music")));

        QCOMPARE(docs.told, QStringList{"completion peer 42"});
        QCOMPARE(docsAgain.told, QStringList{"completion peer 42"});
        QCOMPARE(pics.told, QStringList{});
    }

    // The third row pauses a folder the configuration lacks: windows and list are still told, but
    // nothing is posted.
    void pauseAndResume_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("posted");
        QTest::newRow("pause") << "docs" << true << true;
        QTest::newRow("resume") << "docs" << false << true;
        QTest::newRow("a folder the configuration does not hold") << "music" << true << false;
    }

    // The configuration takes it and posts it; the folder's status windows and the folder
    // list are told, also for a folder the configuration does not hold.
    void pauseAndResume() {
        QFETCH(QString, folder);
        QFETCH(bool, paused);
        QFETCH(bool, posted);
        // Stores the opposite of the requested state on docs, so in the docs rows the request is a
        // real change; for "pause" docs starts unpaused.
        config()->GetFolderByID(QStringLiteral("docs"))->paused = !paused;
        RecordingStatusWindow mine(folder);
        // A window on pics, which must hear nothing.
        RecordingStatusWindow other(QStringLiteral("pics"));

        corvelApp->PauseOrResumeFolder(folder, paused);

        const QString state = paused ? QStringLiteral("paused") : QStringLiteral("resumed");
        QCOMPARE(mine.told, QStringList{state});
        QCOMPARE(other.told, QStringList{});
        QCOMPARE(mListTold, QStringList{folder + u' ' + state});
        // Waits for the fixture to settle before counting posts, so a post still under way is not
        // missed.
        QVERIFY(settle());
        QCOMPARE(mFixture.configPosts().size(), posted ? 1 : 0);
        if (posted) {
            // For "pause" the posted folders entry for docs must carry paused true; a missing
            // entry gives nullopt and fails the comparison.
            QCOMPARE(postedPause(mFixture.configPosts().first(), folder), paused);
        }
    }

    void deviceStatusReachesEveryWindow() {
        // Called with no window registered: the walk must simply find nothing to tell.
        corvelApp->updateDeviceStatusAppWide(kDeviceA, QStringLiteral("online"));  // none open
        RecordingStatusWindow docs(QStringLiteral("docs"));
        RecordingStatusWindow pics(QStringLiteral("pics"));
        corvelApp->updateDeviceStatusAppWide(kDeviceA, QStringLiteral("online"));
        QCOMPARE(docs.told, QStringList{"A online"});
        QCOMPARE(pics.told, QStringList{"A online"});
    }

    // A failure while serving one window is logged; the windows after it are still served.
    void aBrokenWindowKeepsNothingFromTheOthers() {
        // Registered first, so each walk meets the throwing window before docs.
        RecordingStatusWindow broken(QStringLiteral("docs"), true);
        RecordingStatusWindow docs(QStringLiteral("docs"));
        // Log length before the calls, so only the entries they add are counted.
        const qsizetype logged = corvelApp->logging->History().size();

        corvelApp->HandleFolderCompletionEvent(
            completion(Corvel::EventTypes::FolderCompletion, QStringLiteral("docs")));
        corvelApp->PauseOrResumeFolder(QStringLiteral("docs"), true);
        corvelApp->updateDeviceStatusAppWide(kDeviceA, QStringLiteral("offline"));

        const QStringList news{"completion peer 42", "paused", "A offline"};
        QCOMPARE(broken.told, news);
        QCOMPARE(docs.told, news);
        // The folder list hook still runs once although one window threw.
        QCOMPARE(mListTold, QStringList{"docs paused"});
        const auto& history = corvelApp->logging->History();
        // One error per call, three in all, each carrying the thrown message.
        QCOMPARE(history.size() - logged, 3);
        for (qsizetype index = logged; index < history.size(); ++index) {
            QCOMPARE(history.at(index).mSeverity, Corvel::LogLevels::Error);
            QVERIFY(history.at(index).mMessage.contains(u"window broken"));
        }
    }

    // A window that closes another while it is served: the closed one is not called.
    void aWindowClosedDuringTheWalkIsSkipped() {
        // The list order is built as first, closing, second: second is taken out and appended
        // again after closing is made.
        RecordingStatusWindow first(QStringLiteral("docs"));
        auto second = std::make_unique<RecordingStatusWindow>(QStringLiteral("docs"));
        class Closing : public RecordingStatusWindow {
        public:
            // Holds a reference to the test's unique_ptr, so resetting it destroys the window that
            // pointer owns.
            Closing(std::unique_ptr<RecordingStatusWindow>& victim)
                : RecordingStatusWindow(QStringLiteral("docs")), mVictim(victim) {}
            void setPausedStatus(bool paused) override {
                RecordingStatusWindow::setPausedStatus(paused);
                // Destroying the victim runs its destructor, which removes it from the
                // application's list while PauseOrResumeFolder is still walking that list.
                mVictim.reset();
            }
            std::unique_ptr<RecordingStatusWindow>& mVictim;
        };
        corvelApp->FolderStatusWindows.removeOne(second.get());
        Closing closing(second);
        corvelApp->FolderStatusWindows << second.get();  // after the one that closes it

        corvelApp->PauseOrResumeFolder(QStringLiteral("docs"), true);
        QCOMPARE(first.told, QStringList{"paused"});
        QCOMPARE(closing.told, QStringList{"paused"});
        // The victim was destroyed during the walk; the test passes only if the walk did not reach
        // it afterwards.
        QVERIFY(!second);
    }

private:
    // Daemon fixture: started once, loaded with a fresh configuration per test, and keeping the
    // configuration posts it received.
    DaemonFixture mFixture;
    // Folder list notifications recorded by the hook set in init.
    QStringList mListTold;
};

CORVEL_TEST_MAIN_WITH(CorvelApplication, FanOutTest)
#include "tst_fanout.moc"
