/*
 * Starts the real client program as a child process in a daemon folder that holds only bin/ and
 * config.xml. On first start the client must copy the stage's shipped settings file to api.json
 * and start exactly one process of the daemon program, a copy of STANDIN_DAEMON_PROGRAM placed at
 * CorveldExecutablePath(). That daemon must then listen on the port written into config.xml.
 * cleanup kills the client, sends SIGTERM to every daemon process left and waits up to 10 s for
 * them to end.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <csignal>

#include "daemon/daemoninstaller.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "tests/support/processes.h"
#include "tests/support/testmain.h"

namespace {

// A connection made within 500 ms counts as listening; QTRY retries the call until the daemon is
// up.
bool listensOn(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(500);
}

}  // namespace

// The client as a program, started in a fresh data folder that holds the stand-in daemon.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        mClient.kill();
        mClient.waitForFinished(5000);
        // The daemon is the client's child, not the test's, so it is found through ProcessesOf and
        // signalled directly.
        for (const qint64 pid : TestSupport::ProcessesOf(daemonProgram())) {
            ::kill(pid_t(pid), SIGTERM);
        }
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::ProcessesOf(daemonProgram()).isEmpty(), 10000);
    }

    void installsTheSettingsFileAndStartsTheDaemon() {
        // The client inherits the test's daemon name: a corveld running on the machine is
        // not taken for the daemon it must start.
        QVERIFY(Corvel::CorveldProcessName() != QStringLiteral("corveld"));
        QVERIFY(!Platform::IsProcessRunning(Corvel::CorveldProcessName()));
        const QString folder = Platform::DaemonFolder();
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/bin")));
        QVERIFY(QFile::copy(QStringLiteral(STANDIN_DAEMON_PROGRAM), daemonProgram()));
        // A free port is written as the GUI address, so the later listen check targets the address
        // this daemon was told to use.
        const quint16 port = TestSupport::FreePort();
        QFile config(folder + QStringLiteral("/config.xml"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(
            "<configuration version=\"37\">\n"
            "    <gui enabled=\"true\" tls=\"false\"><address>127.0.0.1:" +
            QByteArray::number(port) + "</address></gui>\n</configuration>\n");
        config.close();

        // The test's own data, config and cache folders pass on to the client.
        mClient.setProgram(QStringLiteral(CLIENT_PROGRAM));
        // The client's stderr is forwarded to the test's own output.
        mClient.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mClient.start();
        QVERIFY(mClient.waitForStarted(10000));

        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + QStringLiteral("/api.json")), 10000);
        QFile installed(folder + QStringLiteral("/api.json"));
        QVERIFY(installed.open(QIODevice::ReadOnly));
        QFile shipped(Platform::ResourceFile(
            Corvel::DaemonInstaller::SettingsFileForStage(Corvel::DaemonInstaller::BuildStage())));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QCOMPARE(installed.readAll(), shipped.readAll());

        // Exactly one process, so a client that started the daemon twice fails here.
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::ProcessesOf(daemonProgram()).size() == 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(listensOn(port), 10000);
        // The client must still be running after it has started the daemon.
        QCOMPARE(mClient.state(), QProcess::Running);
    }

private:
    static QString daemonProgram() { return Corvel::CorveldExecutablePath(); }

    QProcess mClient;
};

CORVEL_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
