/*
 * Drives the main menu's commands end to end against one DaemonFixture that every test shares.
 * initTestCase starts it and records its device ID as Corvel::mMyID, init resets the Pause caption
 * and the fixture's recorded requests and scripts, and cleanup clears the window hooks and waits
 * for the system controller to reach Idle, so nothing in flight leaks into the next test. Each
 * test chooses items through MainMenuBar and checks the daemon's recorded requests, recording
 * helpers, or the hooks it installs.
 */
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QWidget>
#include <QtTest>

#include "app/corvelapplication.h"
#include "core/identifiers.h"
#include "daemon/systemcontroller.h"
#include "devtools/eventwatcher.h"
#include "platform/userfolders.h"
#include "tests/config/servicetestsupport.h"
#include "tests/support/environmentvariable.h"
#include "tests/support/recordingfileattributes.h"
#include "tests/support/recordingpresenter.h"
#include "tests/support/testmain.h"
#include "ui/common/mainmenubar.h"
#include "ui/common/windowhooks.h"

using namespace ServiceTestSupport;

namespace {

CorvelApplication* app() {
    // Holds because the test main below builds a CorvelApplication.
    return static_cast<CorvelApplication*>(corvelApp);
}

MainMenuBar* menuBar() {
    return MainMenuBar::instance();
}

QAction* pauseItem() {
    // Found by object name; its text is the caption the pause tests compare.
    return ActionsMenu()->findChild<QAction*>(QStringLiteral("ActionsPause"));
}

// The folders on disk whose names the calls name first, in the order they are first named.
QStringList foldersInCallOrder(const QStringList& calls, const QStringList& names) {
    // E.g. calls on ".../two/x", ".../three/x" and ".../two/y" with names one, two, three give
    // ["two", "three"]; a folder never named is absent, so comparing with the full order also
    // checks that every folder was reached.
    QStringList order;
    for (const QString& call : calls) {
        for (const QString& name : names) {
            if (call.contains(u'/' + name) && !order.contains(name)) {
                order << name;
            }
        }
    }
    return order;
}

}  // namespace

class CommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(mFixture.start());
        Corvel::mMyID = mFixture.daemon.myID();
        mFixture.daemon.addDevice(device(kDeviceA, QStringLiteral("Laptop")));
    }

    void init() {
        // pauseWhileTheControllerIsBusy leaves the caption at "Resume"; resetting it makes each
        // test start from "Pause".
        pauseItem()->setText(QStringLiteral("Pause"));
        mFixture.daemon.clearRequests();
        mFixture.daemon.clearScripts();
    }

    void cleanup() {
        WindowHooks::GetInstance() = {};
        QTRY_COMPARE(Corvel::SystemController::GetInstance()->state(), Corvel::States::Idle);
    }

    void handlersAreBoundInOrder() {
        const QStringList names{
            QStringLiteral("ActionsAddcvignorefiles"),
            QStringLiteral("ActionsPause"),
            QStringLiteral("ActionsRemoveFolderIcons"),
            QStringLiteral("ActionsRestart"),
            QStringLiteral("ActionsSetFolderIcon"),
            QStringLiteral("ActionsTest"),
            QStringLiteral("emailDeviceID"),
            QStringLiteral("HelpAbout"),
            QStringLiteral("HelpFAQ"),
            QStringLiteral("HelpSupport"),
            QStringLiteral("openAdminPortal"),
            QStringLiteral("Preferences"),
            QStringLiteral("showDeviceID"),
            QStringLiteral("viewActivity"),
        };
        // The expected names are in case-insensitive alphabetical order; QCOMPARE on lists needs
        // the same names in the same order, so any added or removed handler changes this list.
        QCOMPARE(menuBar()->AppHandlerNames(), names);
    }

    // The daemon is paused and resumed as a whole, through this device's own ID; the caption
    // tells what the next choice does.
    void pauseAndResumeThisDevice() {
        // Compared byte for byte, so the key's spelling and the absence of spaces matter.
        const QByteArray ownId = "{\"deviceId\":\"" + Corvel::mMyID.toUtf8() + "\"}";

        QVERIFY(menuBar()->Choose(QStringLiteral("ActionsPause")));
        QCOMPARE(pauseItem()->text(), QStringLiteral("Resume"));
        QTRY_COMPARE(mFixture.daemon.requestsTo(QStringLiteral("/rest/system/pause")).size(), 1);
        QCOMPARE(mFixture.daemon.requestsTo(QStringLiteral("/rest/system/pause")).first().body,
                 ownId);
        QTRY_VERIFY(mFixture.daemon.connection(kDeviceA).paused);
        // Waiting for Idle before resuming keeps the resume from being dropped while the pause is
        // still in flight.
        QTRY_COMPARE(Corvel::SystemController::GetInstance()->state(), Corvel::States::Idle);

        // Triggering the action directly covers the path that does not go through Choose.
        pauseItem()->trigger();
        QCOMPARE(pauseItem()->text(), QStringLiteral("Pause"));
        QTRY_COMPARE(mFixture.daemon.requestsTo(QStringLiteral("/rest/system/resume")).size(), 1);
        QCOMPARE(mFixture.daemon.requestsTo(QStringLiteral("/rest/system/resume")).first().body,
                 ownId);
        QTRY_VERIFY(!mFixture.daemon.connection(kDeviceA).paused);
    }

    // The caption flips at once, also when the controller drops the request because one is
    // still in flight.
    void pauseWhileTheControllerIsBusy() {
        // The restart reply is held back 300 ms, so the pause below is chosen while the controller
        // is still busy.
        mFixture.daemon.script("POST", QStringLiteral("/rest/system/restart"),
                               StandIn::Script::Delayed(300));
        QVERIFY(menuBar()->Choose(QStringLiteral("ActionsRestart")));
        QTRY_COMPARE(mFixture.daemon.requestsTo(QStringLiteral("/rest/system/restart")).size(), 1);

        QVERIFY(menuBar()->Choose(QStringLiteral("ActionsPause")));
        QCOMPARE(pauseItem()->text(), QStringLiteral("Resume"));
        QTRY_COMPARE(Corvel::SystemController::GetInstance()->state(), Corvel::States::Idle);
        // The caption already says "Resume", yet no pause reached the daemon, and the restart
        // still finished once.
        QCOMPARE(mFixture.daemon.requestsTo(QStringLiteral("/rest/system/pause")).size(), 0);
        QTRY_COMPARE(mFixture.daemon.restartCount(), 1);
    }

    // Each maintenance command calls its folder operation on every folder, in the
    // configuration's order, and asks the daemon nothing.
    void folderCommandsWalkTheFolders() {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // Not in name order, so the test tells the configuration's order apart from sorting.
        const QStringList order{QStringLiteral("two"), QStringLiteral("three"),
                                QStringLiteral("one")};
        QList<QJsonObject> folders;
        for (const QString& name : order) {
            QVERIFY(QDir(root.path()).mkpath(name));
            folders << folder(name, root.filePath(name));
        }
        mFixture.load(document(folders, {}));
        TestSupport::RecordingFileAttributes attributes;

        auto run = [&](const char* command, const char* file, bool present) {
            attributes.calls.clear();
            QVERIFY(menuBar()->Choose(QLatin1String(command)));
            QCOMPARE(foldersInCallOrder(attributes.calls, order), order);
            for (const QString& name : order) {
                const QString path = QDir(root.filePath(name)).filePath(QLatin1String(file));
                QVERIFY2(QFileInfo::exists(path) == present, qPrintable(path));
            }
        };
        // The order matters: icons are removed after they have been set, so Desktop.ini exists to
        // be removed.
        run("ActionsAddcvignorefiles", ".cvignore", true);
        run("ActionsSetFolderIcon", "Desktop.ini", true);
        run("ActionsRemoveFolderIcons", "Desktop.ini", false);
        QVERIFY(mFixture.daemon.requests().isEmpty());

        // With no folders configured, a command calls no folder operation at all.
        mFixture.load(document({}, {}));
        attributes.calls.clear();
        QVERIFY(menuBar()->Choose(QStringLiteral("ActionsSetFolderIcon")));
        QVERIFY(attributes.calls.isEmpty());
    }

    void addressesOpened_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("address");

        const QString support = QStringLiteral("https://support.corvel.example/");
        // FAQ and support open the same address.
        QTest::newRow("FAQ") << "HelpFAQ" << support;
        QTest::newRow("support") << "HelpSupport" << support;
        QTest::newRow("web portal")
            << "openAdminPortal" << QStringLiteral("https://app.corvel.example/");
    }

    void addressesOpened() {
        QFETCH(QString, item);
        QFETCH(QString, address);
        const TestSupport::RecordingUrlOpener opener;
        menuBar()->Item(item)->trigger();
        QCOMPARE(opener.opened, QList<QUrl>{QUrl(address)});
    }

    void emailDeviceId() {
        const TestSupport::RecordingUrlOpener opener;
        menuBar()->Item(QStringLiteral("emailDeviceID"))->trigger();
        QCOMPARE(opener.opened.size(), 1);
        QCOMPARE(opener.opened.first().scheme(), QStringLiteral("mailto"));
        // FullyDecoded undoes the percent encoding of the line ends before the body's end is
        // compared.
        QVERIFY(QUrlQuery(opener.opened.first())
                    .queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded)
                    .endsWith(QStringLiteral("\r\n\r\n") + Corvel::mMyID));
    }

    // Whether Shift is held is read when the command runs: Shift held while the menu opened
    // and let go before the choice does not count.
    void preferencesReadShiftWhenChosen() {
        QList<bool> opened;
        // Records advancedPrefsAvailable at the moment each Preferences window is asked for.
        WindowHooks::GetInstance().preferences = [&] { opened << app()->advancedPrefsAvailable; };
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::keyPress(&window, Qt::Key_Shift, Qt::ShiftModifier);
        QVERIFY(menuBar()->Choose(QStringLiteral("Preferences")));
        QTest::keyRelease(&window, Qt::Key_Shift);
        QVERIFY(menuBar()->Choose(QStringLiteral("Preferences")));
        // The first choice, made with Shift down, sees true; the second, after release, sees
        // false, and the flag is false afterwards.
        QCOMPARE(opened, (QList<bool>{true, false}));
        QVERIFY(!app()->advancedPrefsAvailable);
    }

    void commandsWithoutItems() {
        int activityWindows = 0;
        WindowHooks::GetInstance().activityWindow = [&] { ++activityWindows; };
        QVERIFY(menuBar()->Choose(QStringLiteral("viewActivity")));
        QVERIFY(menuBar()->Choose(QStringLiteral("viewActivity")));
        // Each choice calls the hook, so the window is asked for twice.
        QCOMPARE(activityWindows, 2);

        QVERIFY(menuBar()->Choose(QStringLiteral("ActionsTest")));  // no watcher: nothing
        QWidget watcher;
        app()->eventWatcher = &watcher;
        QVERIFY(menuBar()->Choose(QStringLiteral("ActionsTest")));
        QVERIFY(watcher.isVisible());
        // Reset so that later tests never reach this stack widget after it is gone.
        app()->eventWatcher = nullptr;
    }

    // Only the environment makes the event watcher; it is shown, and its log starts.
    void theEventWatcherOnRequest() {
        const QDir documents(Platform::DocumentsFolder());
        app()->OpenEventWatcherWhenAsked();
        QVERIFY(!app()->eventWatcher);
        // Without the variable nothing is made and the documents folder stays empty.
        QVERIFY(documents.isEmpty());

        // Set only for this scope.
        const TestSupport::EnvironmentVariable asked("CORVEL_EVENT_WATCHER", QStringLiteral("1"));
        app()->OpenEventWatcherWhenAsked();
        auto* watcher = qobject_cast<winEventWatcher*>(app()->eventWatcher.data());
        QVERIFY(watcher);
        QVERIFY(watcher->isVisible());
        QVERIFY(watcher->tracker->fileOutputActive());
        QCOMPARE(QFileInfo(watcher->tracker->fileOut()).dir(), documents);
        delete watcher;
        // The check after delete shows that eventWatcher becomes null once the watcher is
        // destroyed.
        QVERIFY(!app()->eventWatcher);
    }

private:
    // A member of the test object, so one fixture and its daemon live across every test slot.
    DaemonFixture mFixture;
};

// Runs with the program's own application object, which app() relies on.
CORVEL_TEST_MAIN_WITH(CorvelApplication, CommandsTest)
#include "tst_commands.moc"
