/*
 * Tests the Windows log-rotation set-up. WinLogRotate builds the scheduled-task XML for a given
 * time and script path, Encode turns that text into file bytes, and xmlPath and scriptPath name
 * files in a scripts folder under the generic data location. doSetUpForWindowsOS asks a
 * FakeTaskScheduler whether the task exists and, only when it does not, writes the definition to
 * xmlPath and asks for the task to be created from that file. init deletes the scripts folder
 * before each test so every row starts from the state it builds, and the logger history shows
 * whether a warning was written.
 */
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtTest>

#include "core/logger.h"
#include "core/winlogrotate.h"
#include "tests/support/faketaskscheduler.h"
#include "tests/support/testfiles.h"
#include "tests/support/testmain.h"

using namespace Corvel;
using TestSupport::ReadFile;
using TestSupport::WriteFile;

namespace {

// The definition with the script's element text in %1, as the Task Scheduler reads it.
const char kExpected[] =
    "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
    "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
    " <RegistrationInfo>\n"
    "    <Date>2026-03-07T09:05:03</Date>\n"
    "    <Author>corvel, inc.</Author>\n"
    "    <URI>\\corvel\\log-rotate</URI>\n"
    "  </RegistrationInfo>\n"
    "  <Triggers>\n"
    "    <CalendarTrigger>\n"
    "      <StartBoundary>2026-03-07T00:00:00</StartBoundary>\n"
    "      <Enabled>true</Enabled>\n"
    "      <ScheduleByDay>\n"
    "        <DaysInterval>1</DaysInterval>\n"
    "      </ScheduleByDay>\n"
    "    </CalendarTrigger>\n"
    "  </Triggers>\n"
    "  <Settings>\n"
    "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n"
    "    <DisallowStartIfOnBatteries>true</DisallowStartIfOnBatteries>\n"
    "    <StopIfGoingOnBatteries>true</StopIfGoingOnBatteries>\n"
    "    <AllowHardTerminate>true</AllowHardTerminate>\n"
    "    <StartWhenAvailable>true</StartWhenAvailable>\n"
    "    <RunOnlyIfNetworkAvailable>false</RunOnlyIfNetworkAvailable>\n"
    "    <IdleSettings>\n"
    "      <StopOnIdleEnd>true</StopOnIdleEnd>\n"
    "      <RestartOnIdle>false</RestartOnIdle>\n"
    "    </IdleSettings>\n"
    "    <AllowStartOnDemand>true</AllowStartOnDemand>\n"
    "    <Enabled>true</Enabled>\n"
    "    <Hidden>false</Hidden>\n"
    "    <RunOnlyIfIdle>false</RunOnlyIfIdle>\n"
    "    <WakeToRun>false</WakeToRun>\n"
    "    <ExecutionTimeLimit>PT24H</ExecutionTimeLimit>\n"
    "    <Priority>7</Priority>\n"
    "  </Settings>\n"
    "  <Actions Context=\"Author\">\n"
    "    <Exec>\n"
    "      <Command>%1</Command>\n"
    "    </Exec>\n"
    "  </Actions>\n"
    "</Task>\n";

}  // namespace

class LogRotateTest : public QObject {
    Q_OBJECT

    QString mScripts;
    // Expected definition path: the file doSetUpForWindowsOS writes and then names in its create
    // request.
    QString mXml;

private slots:
    void init() {
        mScripts = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                       .filePath(QStringLiteral("corvel/scripts"));
        QDir(mScripts).removeRecursively();
        mXml = QDir(mScripts).filePath(QStringLiteral("log-rotate.xml"));
    }

    void definitionText_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("command");

        // The second row shows the command is XML-escaped: the ampersand and angle brackets become
        // entity references while the rest of the path is kept.
        QTest::newRow("plain path") << "/home/ann/.local/share/corvel/scripts/log-rotate.sh"
                                    << "/home/ann/.local/share/corvel/scripts/log-rotate.sh";
        QTest::newRow("XML-reserved characters") << "/home/R&D <team>/log-rotate.sh"
                                                 << "/home/R&amp;D &lt;team&gt;/log-rotate.sh";
    }

    void definitionText() {
        QFETCH(QString, script);
        QFETCH(QString, command);
        // A fixed time keeps the output predictable: in the template, the registration date
        // carries this time to the second and the start boundary is midnight of the same day.
        const QDateTime now(QDate(2026, 3, 7), QTime(9, 5, 3));
        const QString expected = QString::fromLatin1(kExpected).arg(command);
        QCOMPARE(WinLogRotate::LogRotateXml(now, script), expected);
        // Both paths lie in the scripts folder computed in init, the definition and the script
        // side by side.
        QCOMPARE(WinLogRotate().xmlPath(), mXml);
        QCOMPARE(WinLogRotate().scriptPath(),
                 QDir(mScripts).filePath(QStringLiteral("log-rotate.sh")));
    }

    // Pins the exact bytes Encode produces, so the written file matches the encoding named in the
    // definition's XML declaration.
    void fileIsUtf16AsDeclared() {
        const QByteArray bytes = WinLogRotate::Encode(QStringLiteral("<?xml?>\n"));
        QCOMPARE(bytes, QByteArray("\xff\xfe<\0?\0x\0m\0l\0?\0>\0\n\0", 18));
    }

    // The start-up step: ask the scheduler, and only when it has no task write the
    // definition and register it from that file.
    void startUp_data() {
        QTest::addColumn<bool>("taskExists");
        QTest::addColumn<QString>("before");  // "none", "old file", "folder", "no scripts folder"
        QTest::addColumn<bool>("written");

        QTest::newRow("task exists, no file") << true << "none" << false;
        QTest::newRow("task exists, old file kept") << true << "old file" << false;
        QTest::newRow("no task, no file") << false << "none" << true;
        QTest::newRow("no task, old file replaced") << false << "old file" << true;
        // A directory with a child sits at the definition path, so the old definition cannot be
        // removed and nothing is written; creation is still requested, as startUp's call list
        // shows.
        QTest::newRow("no task, old definition cannot be removed") << false << "folder" << false;
        // Without the scripts folder the write fails, and this is the only row in which a log
        // entry is expected.
        QTest::newRow("no task, no scripts folder") << false << "no scripts folder" << false;
    }

    void startUp() {
        QFETCH(bool, taskExists);
        QFETCH(QString, before);
        QFETCH(bool, written);

        // The scripts folder exists in every row but the last, and init has already removed
        // whatever the previous row left.
        if (before != u"no scripts folder") {
            QVERIFY(QDir().mkpath(mScripts));
        }
        const QByteArray old("old definition");
        if (before == u"old file") {
            QVERIFY(WriteFile(mXml, old));
        } else if (before == u"folder") {
            QVERIFY(QDir().mkpath(mXml + QStringLiteral("/inside")));
        }
        // The fake records each scheduler request as text and answers the existence query with
        // taskExists.
        TestSupport::FakeTaskScheduler scheduler(taskExists);
        const qsizetype logged = Logger::GetInstance()->History().size();

        // The definition embeds the current time to the second, so the file is compared against
        // the texts for both bracketing times; one of them matches even when a second boundary
        // passes during set-up.
        const QDateTime start = QDateTime::currentDateTime();
        corvelApp->doSetUpForWindowsOS();
        const QDateTime end = QDateTime::currentDateTime();

        const QString task = QStringLiteral("corvel\\log-rotate");
        // The existence query always comes first; creation from the definition path follows only
        // when the task is absent, whether or not the write succeeded.
        QStringList calls{QStringLiteral("exists ") + task};
        if (!taskExists) {
            calls << QStringLiteral("create ") + task + u' ' + mXml;
        }
        QCOMPARE(scheduler.calls, calls);

        const QByteArray file = ReadFile(mXml);
        if (written) {
            const QString script = WinLogRotate().scriptPath();
            QVERIFY(file == WinLogRotate::Encode(WinLogRotate::LogRotateXml(start, script)) ||
                    file == WinLogRotate::Encode(WinLogRotate::LogRotateXml(end, script)));
        } else if (before == u"old file") {
            QCOMPARE(file, old);
        } else if (before == u"folder") {
            QVERIFY(QFileInfo(mXml + QStringLiteral("/inside")).isDir());
        } else {
            QVERIFY(!QFileInfo::exists(mXml));
        }
        // Only a definition that could not be written is worth a line in the log.
        const bool warned = Logger::GetInstance()->History().size() > logged;
        QCOMPARE(warned, before == u"no scripts folder");
    }

    // A link at the definition path to another file must not let the write reach that file: the
    // target keeps its content, and the path ends up as a regular file beginning with the bytes
    // fileIsUtf16AsDeclared pins.
    void neverWritesThroughALink() {
        QVERIFY(QDir().mkpath(mScripts));
        const QString target = QDir(mScripts).filePath(QStringLiteral("elsewhere.txt"));
        QVERIFY(WriteFile(target, "keep"));
        QVERIFY(QFile::link(target, mXml));
        TestSupport::FakeTaskScheduler scheduler(false);

        corvelApp->doSetUpForWindowsOS();

        QCOMPARE(ReadFile(target), QByteArray("keep"));
        QVERIFY(!QFileInfo(mXml).isSymLink());
        QVERIFY(ReadFile(mXml).startsWith("\xff\xfe<\0?\0x\0m\0l\0"));
    }
};

CORVEL_TEST_MAIN(LogRotateTest)
#include "tst_logrotate.moc"
