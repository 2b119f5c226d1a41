/*
 * Checks that starting the client program again, while this process holds the single-instance
 * claim, only brings the running client's modal window forward and exits with code 0 within five
 * seconds. The trace log and config.xml are read before the second start and compared afterwards,
 * so the second process must write neither of them, and it must not create api.json either.
 */
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include "tests/app/apptestsupport.h"

using namespace TestSupport;

// This process is the running client; the program started again beside it must only bring
// it forward and leave.
class SecondStartTest : public QObject {
    Q_OBJECT

private slots:
    void aSecondStartBringsTheRunningClientForward() {
        QVERIFY(FreshDaemonFolder());
        corvelApp->tracelog(QStringLiteral("the running client's line"));
        const QByteArray config =
            "<configuration version=\"37\"><gui><address>127.0.0.1:1"
            "</address></gui></configuration>\n";
        QVERIFY(WriteFile(DaemonFile(QStringLiteral("config.xml")), config));
        const QByteArray trace = ReadFile(App::TraceLogPath());
        QVERIFY(corvelApp->ClaimSingleInstance());

        // The login window, say, with another window of ours in front of it.
        QDialog modal;
        modal.setModal(true);
        modal.show();
        QWidget other;
        other.show();
        other.activateWindow();
        // Another window is made active first, so the later check shows that the second start
        // moved activation to the modal dialog and did not just find it active already.
        QTRY_COMPARE(QApplication::activeWindow(), &other);

        QProcess second;
        second.setProgram(QStringLiteral(CLIENT_PROGRAM));
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        QElapsedTimer clock;
        clock.start();
        second.start();
        QVERIFY(second.waitForStarted(10000));
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // The five-second bound covers the whole run and is tighter than the ten-second wait
        // above, so a second start that lingers before exiting fails even if it does exit in time.
        QVERIFY(clock.elapsed() < 5000);

        QTRY_COMPARE(QApplication::activeWindow(), &modal);
        QCOMPARE(ReadFile(App::TraceLogPath()), trace);
        QCOMPARE(ReadFile(DaemonFile(QStringLiteral("config.xml"))), config);
        QVERIFY(!QFileInfo::exists(DaemonFile(QStringLiteral("api.json"))));
    }
};

CORVEL_APPLICATION_TEST_MAIN(SecondStartTest)
#include "tst_secondstart.moc"
