#include <signal.h>

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include "daemon/daemoninstaller.h"
#include "tests/app/apptestsupport.h"
#include "tests/support/processes.h"
#include "tests/support/standin/daemon.h"

using namespace TestSupport;

namespace {

const QString kEmail = QStringLiteral("trial.user@example.com");
const QByteArray kApiKey = "k3yOfTheStandIn0123456789abcdefg";

}  // namespace

// The client program with the stand-in program as its daemon, in a daemon folder that already
// holds the partner's device and folder: a later run of an installed client.
class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        mClient.kill();
        mClient.waitForFinished(5000);
        mDaemon.kill();
        mDaemon.waitForFinished(5000);
        // One the client's watchdog may have started.
        for (const qint64 pid : ProcessesOf(Corvel::CorveldExecutablePath())) {
            ::kill(pid_t(pid), SIGTERM);
        }
        QTRY_VERIFY_WITH_TIMEOUT(ProcessesOf(Corvel::CorveldExecutablePath()).isEmpty(), 10000);
    }

    void startsInOrderToTheEnd() {
        QVERIFY(QDir().mkpath(DaemonFile(QStringLiteral("bin"))));
        QVERIFY(
            QFile::copy(QStringLiteral(STANDIN_DAEMON_PROGRAM), Corvel::CorveldExecutablePath()));
        const quint16 port = FreePort();
        const QByteArray config =
            "<configuration version=\"37\">\n"
            "    <folder id=\"tw-1\" label=\"" +
            kEmail.toUtf8() + "\" path=\"" + DaemonFile(QStringLiteral("delivery")).toUtf8() +
            "\" type=\"readwrite\">\n"
            "        <device id=\"" +
            kPartnerID.toUtf8() +
            "\" introducedBy=\"\"/>\n"
            "    </folder>\n"
            "    <device id=\"" +
            kPartnerID.toUtf8() +
            "\" name=\"Tidewell\"/>\n"
            "    <gui enabled=\"true\" tls=\"false\"><address>127.0.0.1:" +
            QByteArray::number(port) + "</address><apikey>" + kApiKey +
            "</apikey></gui>\n</configuration>\n";
        QVERIFY(WriteFile(DaemonFile(QStringLiteral("config.xml")), config));
        // Started here, not left to the client: another daemon on the machine would keep the
        // client from starting this one.
        mDaemon.start(Corvel::CorveldExecutablePath(), {});
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += mDaemon.readAllStandardOutput()).contains("listening"),
                                 10000);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CORVEL_WEB_BASE"),
                           QStringLiteral("http://127.0.0.1:%1").arg(port));
        mClient.setProcessEnvironment(environment);
        mClient.setProgram(QStringLiteral(CLIENT_PROGRAM));
        mClient.setProcessChannelMode(QProcess::ForwardedChannels);
        mClient.start();
        QVERIFY(mClient.waitForStarted(10000));

        QTRY_VERIFY_WITH_TIMEOUT(TraceTexts().contains(QStringLiteral("App.Open complete")), 60000);
        const QStringList trace = TraceTexts();
        QVERIFY2(QRegularExpression(QStringLiteral("^App\\.Open -  v2\\.0\\.0 \\(\\d{6}\\)$"))
                     .match(trace.value(0))
                     .hasMatch(),
                 qPrintable(trace.join(u'\n')));
        const QStringList expected = {
            QStringLiteral("login window closed"),
            QStringLiteral("App.Open -- initial Corvel.Status check"),
            QStringLiteral("App.Open -- calling Corvel.InitTimers"),
            QString(),
            QStringLiteral("App.Open complete"),
            QString(),
        };
        QVERIFY2(MissingInOrder(trace, expected).isEmpty(), qPrintable(trace.join(u'\n')));
        QCOMPARE(trace.value(trace.indexOf(QStringLiteral("App.Open complete")) + 1,
                             QStringLiteral("-")),
                 QString());
        QVERIFY(!trace.contains(QStringLiteral("Adding Tidewell device.")));

        // Nothing of the partner set-up was needed: the daemon's file is as it was.
        QCOMPARE(ReadFile(DaemonFile(QStringLiteral("config.xml"))), config);

        // With the login window closed and no other window, the client keeps running: a
        // second start finds it and leaves.
        QProcess second;
        second.setProcessEnvironment(environment);
        second.setProgram(QStringLiteral(CLIENT_PROGRAM));
        second.start();
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(mClient.state(), QProcess::Running);
        // The second start left the trace log alone; the running client goes on adding to it
        // (replies of the main window's requests may still come in).
        QCOMPARE(TraceTexts().mid(0, trace.size()), trace);
    }

private:
    QProcess mDaemon;
    QProcess mClient;
};

CORVEL_TEST_MAIN(ProgramTest)
#include "tst_program.moc"
