/*
 * Tests SystemdUserScheduler against a shell script in a temporary folder. The script appends each
 * argument list to calls.txt and exits with codes each test chooses, and a temporary units folder
 * receives the unit files. CreateTask reads a definition encoded with WinLogRotate::Encode and
 * writes a oneshot service and a daily timer, named from the task name with the backslash turned
 * into a dash. It then reloads and enables the timer. It refuses without a user manager, readable
 * definition, XML, daily interval or absolute single-line command. TaskExists asks is-enabled and
 * is false when the program is absent.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "core/winlogrotate.h"
#include "platform/taskscheduler.h"
#include "tests/support/testfiles.h"
#include "tests/support/testmain.h"

using Platform::SystemdUserScheduler;

namespace {

QString readText(const QString& path) {
    return QString::fromUtf8(TestSupport::ReadFile(path));
}

}  // namespace

// The systemd scheduler against a stand-in systemctl that logs its arguments and answers
// with set exit codes, so the user's own systemd is never reached.
class TaskSchedulerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> mDir;
    QString mSystemctl;
    // Not created in init, so refusesWhatItCannotRun can check that nothing created it.
    QString mUnits;

    // Exit codes of "show-environment" (is there a user manager) and "is-enabled".
    bool fakeSystemctl(int showEnvironment, int isEnabled) {
        // $1 is always --user, so $2 is the subcommand that picks the exit code; the file gets
        // owner-only execute permission so it can be run.
        return TestSupport::WriteFile(
                   mSystemctl,
                   QStringLiteral("#!/bin/sh\n"
                                  "echo \"$*\" >> '%1'\n"
                                  "case \"$2\" in\n"
                                  "  show-environment) exit %2;;\n"
                                  "  is-enabled) exit %3;;\n"
                                  "esac\n"
                                  "exit 0\n")
                       .arg(calls(), QString::number(showEnvironment), QString::number(isEnabled))
                       .toUtf8()) &&
               QFile::setPermissions(mSystemctl,
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString calls() const { return mDir->filePath(QStringLiteral("calls.txt")); }
    QStringList callLines() const { return readText(calls()).split(u'\n', Qt::SkipEmptyParts); }
    QString definition() const { return mDir->filePath(QStringLiteral("log-rotate.xml")); }
    bool writeDefinition(const QString& xml) {
        // Encoded as the scheduler reads it, via WinLogRotate::Encode.
        return TestSupport::WriteFile(definition(), Corvel::WinLogRotate::Encode(xml));
    }

private slots:
    void init() {
        // A fresh folder per test, so calls.txt and the units folder start absent.
        mDir = std::make_unique<QTemporaryDir>();
        mSystemctl = mDir->filePath(QStringLiteral("systemctl"));
        mUnits = mDir->filePath(QStringLiteral("units"));
    }

    void createsDailyTimer() {
        // show-environment exits 0 (a user manager is there); is-enabled exits 1 (the timer is not
        // yet enabled).
        QVERIFY(fakeSystemctl(0, 1));
        // A space, percent sign, dollar, quote and backslash in the path test escaping: ExecStart
        // quotes the whole, doubles % and $, and puts a backslash before the quote and the
        // backslash.
        const QString script = QStringLiteral("/home/a b/100%$\"x\\y/log-rotate.sh");
        const QString xml =
            Corvel::WinLogRotate::LogRotateXml(QDateTime::currentDateTime(), script);
        QVERIFY(writeDefinition(xml));
        SystemdUserScheduler scheduler(mSystemctl, mUnits);

        QVERIFY(scheduler.CreateTask(QStringLiteral("corvel\\log-rotate"), definition()));

        // Expected order: probe, reload, then enable --now; the unit name corvel-log-rotate comes
        // from corvel\log-rotate.
        QCOMPARE(callLines(), QStringList({"--user show-environment", "--user daemon-reload",
                                           "--user enable --now corvel-log-rotate.timer"}));
        QCOMPARE(readText(mUnits + QStringLiteral("/corvel-log-rotate.service")),
                 QStringLiteral("[Unit]\n"
                                "Description=corvel-log-rotate\n"
                                "\n"
                                "[Service]\n"
                                "Type=oneshot\n"
                                "ExecStart=\"/home/a b/100%%$$\\\"x\\\\y/log-rotate.sh\"\n"));
        QCOMPARE(readText(mUnits + QStringLiteral("/corvel-log-rotate.timer")),
                 QStringLiteral("[Unit]\n"
                                "Description=corvel-log-rotate\n"
                                "\n"
                                "[Timer]\n"
                                "OnCalendar=daily\n"
                                "Persistent=true\n"
                                "\n"
                                "[Install]\n"
                                "WantedBy=timers.target\n"));
    }

    void refusesWhatItCannotRun_data() {
        QTest::addColumn<QString>("xml");  // empty: no definition file
        QTest::addColumn<bool>("userManager");

        const QString daily = Corvel::WinLogRotate::LogRotateXml(QDateTime::currentDateTime(),
                                                                 QStringLiteral("/opt/rotate.sh"));
        QTest::newRow("no user manager") << daily << false;
        QTest::newRow("no definition file") << QString() << true;
        QTest::newRow("not XML") << "<Task><Exec>" << true;
        QTest::newRow("every second day")
            << QString(daily).replace(QStringLiteral("<DaysInterval>1<"),
                                      QStringLiteral("<DaysInterval>2<"))
            << true;
        QTest::newRow("relative command")
            << QString(daily).replace(QStringLiteral("/opt/rotate.sh"), QStringLiteral("rotate.sh"))
            << true;
        // &#10; is an XML-encoded line feed; decoded, it would start a new unit line, so the
        // command must be refused.
        QTest::newRow("line feed in the command")
            << QString(daily).replace(QStringLiteral("/opt/rotate.sh"),
                                      QStringLiteral("/opt/x&#10;ExecStartPost=/bin/evil"))
            << true;
    }

    void refusesWhatItCannotRun() {
        QFETCH(QString, xml);
        QFETCH(bool, userManager);
        // userManager false makes show-environment exit 1.
        QVERIFY(fakeSystemctl(userManager ? 0 : 1, 1));
        if (!xml.isEmpty()) {
            QVERIFY(writeDefinition(xml));
        }
        const QString path =
            xml.isEmpty() ? mDir->filePath(QStringLiteral("missing.xml")) : definition();
        SystemdUserScheduler scheduler(mSystemctl, mUnits);

        QVERIFY(!scheduler.CreateTask(QStringLiteral("corvel\\log-rotate"), path));
        QVERIFY(!QFileInfo::exists(mUnits));
        // With a user manager, bad definitions are refused before systemctl runs at all; the row
        // without one has a valid definition, so only the probe appears.
        QCOMPARE(callLines(), userManager ? QStringList() : QStringList{"--user show-environment"});
    }

    void taskExists_data() {
        QTest::addColumn<int>("isEnabled");
        QTest::addColumn<bool>("systemctlPresent");
        QTest::addColumn<bool>("exists");
        QTest::newRow("enabled") << 0 << true << true;
        QTest::newRow("missing or disabled") << 1 << true << false;
        // The program path does not exist, so TaskExists is false whatever is-enabled would
        // answer.
        QTest::newRow("no systemctl") << 0 << false << false;
    }

    void taskExists() {
        QFETCH(int, isEnabled);
        QFETCH(bool, systemctlPresent);
        QFETCH(bool, exists);
        QVERIFY(fakeSystemctl(0, isEnabled));
        const QString program =
            systemctlPresent ? mSystemctl : mDir->filePath(QStringLiteral("absent"));
        SystemdUserScheduler scheduler(program, mUnits);
        QCOMPARE(scheduler.TaskExists(QStringLiteral("corvel\\log-rotate")), exists);
        // calls.txt exists only if the script ran.
        if (systemctlPresent) {
            QCOMPARE(
                callLines(),
                QStringList{QStringLiteral("--user is-enabled --quiet corvel-log-rotate.timer")});
        }
    }
};

CORVEL_TEST_MAIN(TaskSchedulerTest)
#include "tst_taskscheduler.moc"
