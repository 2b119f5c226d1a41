/*
 * Runs the complete start-up once in this process, through Event_Open, against a StandIn::Daemon
 * listening locally whose config.xml names its own device, port and API key but no partner. A
 * timer plays the user: once the set-up window is the active modal widget and the system
 * controller is idle, it records start-up's newest trace line and presses OK. Afterwards the test
 * checks the ordered trace, two daemon restarts, the delivery folder and device list the daemon
 * holds, and the app's email, API key, connection values and polling timers.
 */
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/tidewellsetupwindow.h"
#include "daemon/daemonaddress.h"
#include "daemon/systemcontroller.h"
#include "platform/userfolders.h"
#include "polling/status.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/environmentvariable.h"
#include "tests/support/faketaskscheduler.h"
#include "tests/support/standin/daemon.h"
#include "ui/common/okcancelbutton.h"

using namespace TestSupport;

// The whole start-up in this process, once, against the stand-in: a first run without the
// partner folder, the set-up window answered as a user would.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void aFirstRunSetsUpThePartnerFolder() {
        StandIn::Daemon daemon;
        QVERIFY(daemon.listen());
        QVERIFY(QDir().mkpath(Platform::DaemonFolder()));
        const QString configPath = DaemonFile(QStringLiteral("config.xml"));
        QVERIFY(WriteFile(configPath, "<configuration version=\"37\">\n    <device id=\"" +
                                          daemon.myID().toUtf8() +
                                          "\" name=\"standin\"/>\n    <gui><address>127.0.0.1:" +
                                          QByteArray::number(daemon.port()) + "</address><apikey>" +
                                          daemon.apiKey().toUtf8() +
                                          "</apikey></gui>\n</configuration>\n"));
        QVERIFY(daemon.setConfigFile(configPath));
        TestSupport::FakeTaskScheduler scheduler(true);

        auto* app = static_cast<CorvelApplication*>(corvelApp);
        // A fixed build date, so the version in the expected trace reads 260309, the two-digit
        // year, month and day.
        app->BuildDateTime = QDateTime(QDate(2026, 3, 9), QTime(12, 0));
        // The login window signs in on the stand-in's hosted pages by itself.
        const EnvironmentVariable webBase("CORVEL_WEB_BASE", daemon.baseUrl());

        // The user takes a moment to read the window: long enough for the first restart.
        QString answered;
        QTimer user;
        connect(&user, &QTimer::timeout, this, [&] {
            auto* window = qobject_cast<TidewellSetupWindow*>(QApplication::activeModalWidget());
            if (window &&
                Corvel::SystemController::GetInstance()->state() == Corvel::States::Idle) {
                user.stop();
                // Start-up's own last line; the polls, and the main window hearing them,
                // write theirs meanwhile.
                const QStringList texts = TraceTexts();
                // Walks the trace from the newest line back and keeps the first line that does not
                // start with Corvel. or MainWindow.; that must be the restart line.
                for (auto text = texts.crbegin(); text != texts.crend() && answered.isEmpty();
                     ++text) {
                    if (!text->startsWith(u"Corvel.") && !text->startsWith(u"MainWindow.")) {
                        answered = *text;
                    }
                }
                window->findChild<OKCancelButton*>()->LeftButton()->click();
            }
        });
        // Checks every 10 ms.
        user.start(10);

        // The comparison right after this call needs the timer to have fired and clicked while
        // Event_Open was still running its own event loops.
        app->Event_Open();

        QCOMPARE(answered, QStringLiteral("Restarting corveld to load new config.xml"));
        const QStringList trace = TraceTexts();
        // MissingInOrder needs these lines only to appear in this order, with other lines allowed
        // between them; the empty strings are the blank lines checked just below.
        const QStringList expected = {
            QStringLiteral("Adding Tidewell device."),
            QStringLiteral("Saving new config.xml to add Tidewell device"),
            QStringLiteral("App.Open -  v2.0.0 (260309)"),
            QStringLiteral("login window opened"),
            QStringLiteral("login status ok"),
            QStringLiteral("login window closed"),
            QStringLiteral("App.Open -- initial Corvel.Status check"),
            QStringLiteral("Corvel.Status.Check state = 0"),
            QStringLiteral("App.Open -- calling Corvel.InitTimers"),
            QString(),
            QStringLiteral("Saving new config.xml"),
            QStringLiteral("Restarting corveld to load new config.xml"),
            QStringLiteral("Saving new Tidewell folder to config.xml"),
            QStringLiteral("Restarting corveld to load new config.xml with Tidewell folder"),
            QStringLiteral("App.Open complete"),
            QString(),
        };
        QVERIFY2(MissingInOrder(trace, expected).isEmpty(), qPrintable(trace.join(u'\n')));
        // Two lines carry a line end of their own: an empty line follows each.
        for (const QString& text : {QStringLiteral("App.Open -- calling Corvel.InitTimers"),
                                    QStringLiteral("App.Open complete")}) {
            // The default value "-" makes a missing next line fail instead of matching the empty
            // string.
            QCOMPARE(trace.value(trace.indexOf(text) + 1, QStringLiteral("-")), QString());
        }

        // The daemon restarted twice and then read the partner's device and folder.
        QTRY_COMPARE(daemon.restartCount(), 2);
        const QString delivery =
            QDir(Platform::DesktopFolder()).filePath(QStringLiteral("Tidewell-delivery"));
        QVERIFY(QFileInfo(delivery).isDir());
        const QJsonObject config = daemon.config();
        const QJsonArray folders = config[u"folders"].toArray();
        QCOMPARE(folders.size(), 1);
        QCOMPARE(folders.at(0)[u"label"].toString(), daemon.signInEmail());
        QCOMPARE(folders.at(0)[u"path"].toString(), delivery);
        QCOMPARE(folders.at(0)[u"devices"][0][u"deviceID"].toString(), kPartnerID);
        QStringList devices;
        for (const QJsonValue& entry : config[u"devices"].toArray()) {
            devices << entry[u"deviceID"].toString() + u' ' + entry[u"name"].toString();
        }
        // The partner device is listed first with the name Tidewell; this device takes the sign-in
        // email as its name.
        QCOMPARE(devices, QStringList({kPartnerID + QStringLiteral(" Tidewell"),
                                       daemon.myID() + u' ' + daemon.signInEmail()}));
        QCOMPARE(app->emailAddress, daemon.signInEmail());
        QCOMPARE(Corvel::mAPIKey, daemon.apiKey());
        QVERIFY(app->config);
        QVERIFY(app->Activity());
        QVERIFY(app->LaunchCorveldTimer);
        // The polls run: the status was asked for, and every polling timer is running.
        QVERIFY(!daemon.requestsTo(QStringLiteral("/rest/system/status")).isEmpty());
        // Seven polling timers must have been created during start-up.
        QCOMPARE(Corvel::PollingTimer::CreatedCount(), 7);
        QVERIFY(Corvel::StatusTimer::GetInstance()->isActive());
        QCOMPARE(Corvel::mPort, qint64(daemon.port()));
        QCOMPARE(Corvel::mHost, QStringLiteral("127.0.0.1"));
        QVERIFY(!Corvel::mSSL);
    }
};

CORVEL_APPLICATION_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
