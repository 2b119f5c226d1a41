/*
 * Runs the daemon-launch code against a shell script written to CorveldExecutablePath(). On each
 * run the script appends its pid to a "starts" file in the daemon folder, and it stays alive only
 * while a "stay" file exists there. By counting lines of "starts" and asking whether a process of
 * the test's daemon name runs, the tests check four things: LaunchCorveld starts the program only
 * when none runs, the 60-second watchdog timer on corvelApp exists once, and both
 * GetCorveldVersion and DaemonInstaller::GetVersion read the "-version" output. init installs a
 * fresh script before each test; cleanup removes "stay", waits for the script to end and deletes
 * the folder.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "core/exceptions.h"
#include "daemon/daemoninstaller.h"
#include "platform/paths.h"
#include "platform/processes.h"
#include "tests/support/testfiles.h"
#include "tests/support/testmain.h"

using namespace Corvel;

namespace {

// Stands in for the daemon: notes each start, then exits at once or, while the file
// "stay" exists beside it, keeps running (as a shell, so its process keeps the name of
// the script file, the daemon's program name).
const char kFakeDaemon[] = R"sh(#!/bin/sh
folder="$(dirname "$0")/.."
echo "$$" >> "$folder/starts"
case "$1" in
  -version) cat "$folder/version-output" 2>/dev/null; exit "$(cat "$folder/version-exit" 2>/dev/null || echo 0)" ;;
esac
while [ -f "$folder/stay" ]; do sleep 0.1; done
)sh";

// The script's files sit in the daemon folder, the parent of the bin/ folder that holds the
// script.
QString daemonFile(const QString& name) {
    return QDir(Platform::DaemonFolder()).filePath(name);
}

// One entry per start, in order; a missing file means no start yet and gives an empty list, so
// QTRY_COMPARE can poll it from the beginning.
QStringList starts() {
    QFile file(daemonFile(QStringLiteral("starts")));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Creating the file is what matters for "stay"; content matters only for the version files. On
// failure, QVERIFY returns from this helper only, and the calling test goes on.
void touch(const QString& name, const QByteArray& content = {}) {
    QFile file(daemonFile(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Owner read, write and execute; without the execute bit the script could not be run as a program.
bool installFakeDaemon(const QString& path) {
    return QDir().mkpath(QFileInfo(path).path()) &&
           TestSupport::WriteFile(path, QByteArray(kFakeDaemon)) &&
           QFile::setPermissions(
               path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool daemonRunning() {
    return Platform::IsProcessRunning(CorveldProcessName());
}

// Direct QTimer children of corvelApp with a 60000 ms interval, used to notice a second watchdog
// being created.
QList<QTimer*> watchdogTimers() {
    QList<QTimer*> timers;
    for (QTimer* timer : corvelApp->findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) {
        if (timer->interval() == 60000) {
            timers << timer;
        }
    }
    return timers;
}

}  // namespace

class LaunchTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // The test's own name: a daemon running on the machine is none of its business.
        QVERIFY(CorveldProcessName() != QStringLiteral("corveld"));
        // A leftover process of the test's name would hide whether LaunchCorveld starts one.
        QVERIFY(!daemonRunning());
        QVERIFY(installFakeDaemon(CorveldExecutablePath()));
    }

    void cleanup() {
        QFile::remove(daemonFile(QStringLiteral("stay")));  // a kept fake ends by itself
        // Waits for the script's loop to see that "stay" is gone and exit, before the folder and
        // the script inside it are removed.
        QTRY_VERIFY_WITH_TIMEOUT(!daemonRunning(), 5000);
        QDir(Platform::DaemonFolder()).removeRecursively();
    }

    // The script exits at once here, so each check finds nothing running and starts it again.
    // There is one start from LaunchCorveld and a second from the timer path, while the same
    // repeating timer stays the only one.
    void startsOncePerCheckWhileNotRunning() {
        LaunchCorveld();
        QTRY_COMPARE(starts().size(), 1);
        QTRY_VERIFY(!daemonRunning());
        QCOMPARE(starts().size(), 1);

        QTimer* watchdog = corvelApp->LaunchCorveldTimer;
        QVERIFY(watchdog);
        QVERIFY(watchdog->isActive());
        QVERIFY(!watchdog->isSingleShot());
        QCOMPARE(watchdog->interval(), 60000);

        // Calls the timer's handler directly rather than waiting 60 seconds.
        LaunchCorveldFromTimer(watchdog);
        QTRY_COMPARE(starts().size(), 2);
        QTRY_VERIFY(!daemonRunning());
        QCOMPARE(starts().size(), 2);
        QCOMPARE(corvelApp->LaunchCorveldTimer, watchdog);
        QCOMPARE(watchdogTimers(), QList<QTimer*>{watchdog});
    }

    void noStartWhileRunning() {
        touch(QStringLiteral("stay"));
        LaunchCorveld();
        QTRY_COMPARE(starts().size(), 1);
        QTRY_VERIFY(daemonRunning());

        // Both calls find the kept script running and must neither start another nor add a timer.
        LaunchCorveld();
        LaunchCorveld();
        QTest::qWait(300);  // waits on purpose: a second start would show by now
        QCOMPARE(starts().size(), 1);
        QCOMPARE(watchdogTimers().size(), 1);
    }

    // A daemon of the machine (a user's own, or the stand-in scripts/run.sh leaves running)
    // has the usual name; the test's daemon is started all the same.
    void aDaemonOfTheMachineIsNotTheTests() {
        QTemporaryDir machine;
        // Named exactly "corveld" under its own bin/, so its "stay" and "starts" files live in the
        // temporary folder, not the daemon folder.
        const QString program = machine.filePath(QStringLiteral("bin/corveld"));
        QVERIFY(installFakeDaemon(program));
        QVERIFY(TestSupport::WriteFile(machine.filePath(QStringLiteral("stay")), {}));
        QProcess other;
        other.start(program);
        QVERIFY(other.waitForStarted(5000));
        QTRY_VERIFY(Platform::IsProcessRunning(QStringLiteral("corveld")));

        // Must still start the test's script, because the running check looks for the test's own
        // name, not "corveld".
        LaunchCorveld();
        QTRY_COMPARE(starts().size(), 1);

        QFile::remove(machine.filePath(QStringLiteral("stay")));
        QVERIFY(other.waitForFinished(5000));
    }

    // The script prints version-output and exits with the code from version-exit; a non-zero exit
    // discards even valid output.
    void versionOfTheInstalledDaemon_data() {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("exitCode");
        QTest::addColumn<QString>("version");
        QTest::newRow("version") << QByteArray("corveld v1.18.2\n") << QByteArray("0") << "1.18.2";
        QTest::newRow("no version") << QByteArray("corveld v1.18\n") << QByteArray("0") << "";
        QTest::newRow("non-zero exit") << QByteArray("corveld v1.18.2\n") << QByteArray("3") << "";
    }

    void versionOfTheInstalledDaemon() {
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, exitCode);
        QFETCH(QString, version);
        touch(QStringLiteral("version-output"), output);
        touch(QStringLiteral("version-exit"), exitCode);
        // A sentinel, so the test can see the empty result overwrite an earlier value.
        corveldVersion = QStringLiteral("previous");
        GetCorveldVersion();
        QCOMPARE(corveldVersion, version);
        QCOMPARE(DaemonInstaller().GetVersion(CorveldExecutablePath()), version);
    }

    // With the executable gone, GetCorveldVersion leaves corveldVersion as it was, while
    // GetVersion throws IOException.
    void missingDaemonLeavesTheVersion() {
        QVERIFY(QFile::remove(CorveldExecutablePath()));
        corveldVersion = QStringLiteral("previous");
        GetCorveldVersion();
        QCOMPARE(corveldVersion, QStringLiteral("previous"));
        QVERIFY_THROWS_EXCEPTION(IOException,
                                 DaemonInstaller().GetVersion(CorveldExecutablePath()));
    }
};

CORVEL_TEST_MAIN(LaunchTest)
#include "tst_launch.moc"
