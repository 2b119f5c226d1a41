/*
 * Exercises the logger, the trace log and secret redaction through the application object and the
 * Logger singleton. Before every test, init replaces the platform system-log sink with a lambda
 * that appends to mSystemLog, and some tests replace the debug output the same way, so what would
 * leave the process is captured and compared. Observers registered on the Logger keep the
 * notification maps it broadcasts, while History() gives the entries it has kept. Tests that swap
 * the debug recorder put back an empty one before asserting, and init restores the flags and the
 * closing state that several tests change.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include "core/errordictionary.h"
#include "core/exceptions.h"
#include "core/logger.h"
#include "core/secrets.h"
#include "platform/debugoutput.h"
#include "platform/paths.h"
#include "platform/systemlog.h"
#include "tests/support/testfiles.h"
#include "tests/support/testmain.h"

using namespace Corvel;

namespace {

// One captured system-log write; the defaulted equality lets QCOMPARE compare whole lists of them.
struct SystemLogLine {
    int level;
    QString text;
    bool operator==(const SystemLogLine&) const = default;
};

// Observer that keeps every map it receives in arrival order, so tests can count notifications and
// read their keys.
class LogRecorder : public ObserverInterface {
public:
    void Update(const QVariantMap& data) override { notifications << data; }
    QList<QVariantMap> notifications;
};

// Reads a file as UTF-8 and splits it into lines, dropping empty pieces: a trailing newline adds
// no element, blank lines vanish, and an empty file gives an empty list.
QStringList readLines(const QString& path) {
    return QString::fromUtf8(TestSupport::ReadFile(path)).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace

class LoggingTest : public QObject {
    Q_OBJECT

    QList<SystemLogLine> mSystemLog;

private slots:
    // Runs before each test: the system-log recorder is reinstalled over a fresh list, system
    // logging is turned on, debugging off, and the closing flag cleared, because tests below
    // change each of these.
    void init() {
        mSystemLog.clear();
        Platform::SystemLog::SetRecorder([this](int level, const QString& text) {
            mSystemLog.append({level, text});
        });
        mSystemLoggingEnabled = true;
        mDebuggingEnabled = false;
        corvelApp->IsClosing = false;
    }

    void systemLogRule_data() {
        QTest::addColumn<qint64>("severity");
        QTest::addColumn<bool>("debugging");
        QTest::addColumn<int>("level");  // -1: nothing written
        QTest::addColumn<QString>("written");

        // In these rows the level written is 1000 plus the severity for severities 0 to 8, and 0
        // for severity 9. Rows at severity 5 or below and at 9 write the prefixed text, while 6
        // and 8 write the bare message. Severity 6 reaches the system log only with debugging on.
        QTest::newRow("error") << qint64(3) << false << 1003 << "CORVELAPP disk full";
        QTest::newRow("emergency") << qint64(0) << false << 1000 << "CORVELAPP disk full";
        QTest::newRow("notice, debugging on") << qint64(5) << true << 1005 << "CORVELAPP disk full";
        QTest::newRow("informational, debugging off") << qint64(6) << false << -1 << "";
        QTest::newRow("informational, debugging on") << qint64(6) << true << 1006 << "disk full";
        QTest::newRow("success, debugging on") << qint64(8) << true << 1008 << "disk full";
        QTest::newRow("outside the levels") << qint64(9) << false << 0 << "CORVELAPP disk full";
    }

    // Logs one message at the row's severity and expects exactly one matching system-log line, or
    // none when the row's level is negative.
    void systemLogRule() {
        QFETCH(qint64, severity);
        QFETCH(bool, debugging);
        QFETCH(int, level);
        QFETCH(QString, written);
        mDebuggingEnabled = debugging;
        Logger::GetInstance()->Log(QDateTime::currentDateTime(), LogLevels(severity),
                                   QStringLiteral("disk full"));
        if (level < 0) {
            QVERIFY(mSystemLog.isEmpty());
        } else {
            QCOMPARE(mSystemLog, QList<SystemLogLine>({{level, written}}));
        }
    }

    // With system logging off the system log stays empty, yet the entry joins the history and the
    // observer gets one map whose logEntryText is the entry's text form.
    void entriesAreKeptAndAnnouncedWithoutSystemLogging() {
        mSystemLoggingEnabled = false;
        LogRecorder recorder;
        Logger::GetInstance()->RegisterObserver(&recorder);
        const qsizetype before = Logger::GetInstance()->History().size();
        // The milliseconds are non-zero so the expected text shows they are written as three
        // digits after the seconds.
        const QDateTime date(QDate(2024, 3, 5), QTime(14, 7, 9, 250));

        Logger::GetInstance()->Log(date, LogLevels::Error, QStringLiteral("no answer"));

        QVERIFY(mSystemLog.isEmpty());
        QCOMPARE(Logger::GetInstance()->History().size(), before + 1);
        QCOMPARE(recorder.notifications.size(), 1);
        const QVariantMap& note = recorder.notifications.first();
        QCOMPARE(note.value("date").toDateTime(), date);
        // Severity travels as a number; Error arrives as 3, the same value as the error row of the
        // system-log table.
        QCOMPARE(note.value("severity").toLongLong(), 3);
        QCOMPARE(note.value("message").toString(), QStringLiteral("no answer"));
        QCOMPARE(note.value("logEntryText").toString(),
                 QStringLiteral("2024-03-05 14:07:09.250 [ERROR]: no answer"));
    }

    void entryTextForms_data() {
        QTest::addColumn<qint64>("severity");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("warning") << qint64(4) << "slow"
                                 << "2024-03-05 14:07:09.000 [WARNING]: slow";
        QTest::newRow("unknown level") << qint64(9) << "odd"
                                       << "2024-03-05 14:07:09.000 : odd";
        QTest::newRow("empty message") << qint64(8) << ""
                                       << "2024-03-05 14:07:09.000 [SUCCESS]: ";
    }

    // Builds an entry by hand, without the logger, so only GetTextRepresentation is tested: the
    // time to milliseconds, a space, the bracketed level name, a colon and the message. An unknown
    // level drops the bracketed part but keeps the colon, and an empty message still leaves the
    // trailing colon and space.
    void entryTextForms() {
        QFETCH(qint64, severity);
        QFETCH(QString, message);
        QFETCH(QString, text);
        LogEntry entry;
        entry.mDate = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
        entry.mSeverity = LogLevels(severity);
        entry.mMessage = message;
        QCOMPARE(entry.GetTextRepresentation(), text);
    }

    // With the closing flag set, the application's Log adds nothing to the history, notifies
    // nobody and writes no system-log line.
    void nothingIsLoggedOnceClosing() {
        LogRecorder recorder;
        Logger::GetInstance()->RegisterObserver(&recorder);
        const qsizetype before = Logger::GetInstance()->History().size();
        corvelApp->IsClosing = true;
        corvelApp->Log(QStringLiteral("late"), LogLevels::Error);
        QCOMPARE(Logger::GetInstance()->History().size(), before);
        QVERIFY(recorder.notifications.isEmpty());
        QVERIFY(mSystemLog.isEmpty());
    }

    // While closing, what must still be said reaches the system log and the debug output,
    // never the history or the windows that observe it.
    void loggedWhileClosing() {
        LogRecorder recorder;
        Logger::GetInstance()->RegisterObserver(&recorder);
        const qsizetype before = Logger::GetInstance()->History().size();
        QStringList debugLines;
        // Captures debug output; the recorder is cleared right after the call, so the assertions
        // see only this call's line and later tests are unaffected.
        Platform::DebugOutput::SetRecorder([&](const QString& line) { debugLines << line; });
        corvelApp->IsClosing = true;
        Logger::GetInstance()->LogWhileClosing(LogLevels::Warning, QStringLiteral("edit lost"));
        Platform::DebugOutput::SetRecorder({});
        QCOMPARE(mSystemLog.size(), 1);
        // Warning is written at level 1004, following the same 1000-plus-severity rule as
        // systemLogRule, and with the prefixed text.
        QCOMPARE(mSystemLog.first().level, 1004);
        QCOMPARE(mSystemLog.first().text, QStringLiteral("CORVELAPP edit lost"));
        QCOMPARE(debugLines.size(), 1);
        QVERIFY(debugLines.first().endsWith(QStringLiteral(" [WARNING]: edit lost")));
        QCOMPARE(Logger::GetInstance()->History().size(), before);
        QVERIFY(recorder.notifications.isEmpty());
    }

    // Logs five more entries than the limit: with limit L, messages 0 to L+4 go in, yet the
    // history holds L entries and ends with L+4, so new entries still enter once the limit is
    // reached.
    void historyKeepsTheNewestEntries() {
        for (int i = 0; i < Logger::kHistoryLimit + 5; ++i) {
            corvelApp->Log(QString::number(i), LogLevels::Debug);
        }
        const QList<LogEntry>& history = Logger::GetInstance()->History();
        QCOMPARE(history.size(), Logger::kHistoryLimit);
        QCOMPARE(history.last().mMessage, QString::number(Logger::kHistoryLimit + 4));
    }

    // With the application's logger pointer cleared, Log throws NilObjectException instead of
    // writing; the pointer is put back afterwards so later tests can still log.
    void logBeforeSetUpIsANilObject() {
        Logger* logger = corvelApp->logging;
        corvelApp->logging = nullptr;
        QVERIFY_THROWS_EXCEPTION(NilObjectException,
                                 corvelApp->Log(QStringLiteral("early"), LogLevels::Error));
        corvelApp->logging = logger;
    }

    // Debugging is on so the Informational message reaches the system log. The single system-log
    // line therefore comes from Log alone, and the parsed exception's debug line must show the
    // marker where the key stood. The key is forgotten afterwards so other tests see it plain.
    void secretsNeverReachALog() {
        mDebuggingEnabled = true;
        const QString key = QStringLiteral("k3y-0f-the-daemon");
        RegisterSecret(key);
        corvelApp->Log(QStringLiteral("auth with ") + key, LogLevels::Informational);
        QStringList debugLines;
        Platform::DebugOutput::SetRecorder([&](const QString& line) { debugLines << line; });
        ParseRuntimeException(NetworkException(QStringLiteral("refused ") + key), QString());
        Platform::DebugOutput::SetRecorder({});
        ForgetSecret(key);
        QCOMPARE(mSystemLog.size(), 1);
        QVERIFY(!mSystemLog.first().text.contains(key));
        QVERIFY(!Logger::GetInstance()->History().last().mMessage.contains(key));
        QCOMPARE(debugLines, QStringList{QStringLiteral("[] refused <redacted>: 0")});
    }

    // Two secrets where one contains the other: the longer must be replaced as a whole, leaving
    // one marker and no stray prefix or suffix, even though the shorter was registered first.
    void aSecretHoldingAnotherIsRedactedWhole() {
        const QString token = QStringLiteral("tok-1234");
        const QString longer = QStringLiteral("prefix-tok-1234-suffix");
        RegisterSecret(token);  // the shorter one comes first
        RegisterSecret(longer);
        const QString redacted = Redact(QStringLiteral("key=") + longer);
        ForgetSecret(token);
        ForgetSecret(longer);
        QCOMPARE(redacted, QStringLiteral("key=<redacted>"));
    }

    // A text stays hidden while any of its holders lives, and no longer.
    void secretsLiveAsLongAsTheirHolders() {
        // Holders made from, copied from and assigned from the same text keep it hidden while they
        // live. Once they are gone, the separate RegisterSecret still hides it, and the count
        // shows the holders left no registration behind.
        const QString key = QStringLiteral("k3y-held-twice");
        const qsizetype registered = RegisteredSecretCount();
        RegisterSecret(key);  // the daemon's key, say, registered by the sign-in
        {
            const HeldSecret first(key);  // a record that read the same key
            HeldSecret second;
            {
                const HeldSecret copied(first);
                second = copied;
            }
            QCOMPARE(Redact(key), QStringLiteral("<redacted>"));
        }
        QCOMPARE(Redact(key), QStringLiteral("<redacted>"));
        QCOMPARE(RegisteredSecretCount(), registered + 1);
        // One ForgetSecret undoes the one RegisterSecret: the text comes back unchanged and the
        // count returns to its starting value.
        ForgetSecret(key);
        QCOMPARE(Redact(key), key);
        QCOMPARE(RegisteredSecretCount(), registered);
        ForgetSecret(key);  // once too often: nothing to undo
        QCOMPARE(RegisteredSecretCount(), registered);
    }

    // The trace log, from start-up to close, in one run as the program makes it.
    void traceLogKeepsTheFirstCallsOfARun() {
        // The daemon folder must exist for the trace file to open; stale text is planted so the
        // check after Event_Open shows the file is truncated rather than appended to.
        const QString folder = Platform::DaemonFolder();
        QVERIFY(QDir().mkpath(folder));
        const QString path = App::TraceLogPath();
        QVERIFY(TestSupport::WriteFile(path, "left from the last run\n"));

        corvelApp->Event_Open();
        QVERIFY(corvelApp->tracingOn);
        QVERIFY(readLines(path).isEmpty());  // emptied before the first line

        // Call 1 traces an empty text and calls 2 to 6000 trace numbered texts. Tracing switches
        // itself off after 5000 calls, so the file holds calls 1 to 5000 and ends with call 5000,
        // and the call after Event_Close adds nothing.
        corvelApp->tracelog(QString());
        for (int call = 2; call <= 6000; ++call) {
            corvelApp->tracelog(QStringLiteral("Corvel.Status.Check %1").arg(call));
        }
        QVERIFY(!corvelApp->tracingOn);
        corvelApp->Event_Close();
        corvelApp->tracelog(QStringLiteral("after close"));

        const QStringList lines = readLines(path);
        QCOMPARE(lines.size(), 5000);
        // Each line is a non-space start, a tab and the traced text; for the empty first call the
        // line ends with its only tab.
        QVERIFY(lines.first().endsWith(u'\t'));
        QCOMPARE(lines.first().count(u'\t'), 1);
        QVERIFY(lines.last().endsWith(QStringLiteral("\tCorvel.Status.Check 5000")));
        static const QRegularExpression form(QStringLiteral("^\\S.*\t.*$"));
        QVERIFY(form.match(lines.at(1)).hasMatch());
    }

    void traceLogFailuresAreLoggedAndTracingGoesOn() {
        // A missing daemon folder: logged at notice level, no trace file, no failure.
        QVERIFY(QDir(Platform::DaemonFolder()).removeRecursively());
        LogRecorder recorder;
        Logger::GetInstance()->RegisterObserver(&recorder);
        corvelApp->initTraceLog();
        // Exactly one notification arrives, so the failure is reported once and nothing else is
        // logged on this path.
        QCOMPARE(recorder.notifications.size(), 1);
        QCOMPARE(recorder.notifications.first().value("severity").toLongLong(), 5);
        QVERIFY(recorder.notifications.first().value("message").toString().startsWith(
            "IOException creating TextOutputStream for trace_log file\n"));
    }

    // A symbolic link to a file outside the daemon folder sits at the trace-log path when
    // initTraceLog runs; the target must keep its content, so opening the trace log does not write
    // through the link.
    void traceLogIsNotWrittenThroughALink() {
        QVERIFY(QDir().mkpath(Platform::DaemonFolder()));
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("victim.txt"));
        QVERIFY(TestSupport::WriteFile(target, "precious"));
        QFile::remove(App::TraceLogPath());
        QVERIFY(QFile::link(target, App::TraceLogPath()));
        corvelApp->initTraceLog();
        QCOMPARE(TestSupport::ReadFile(target), QByteArray("precious"));
    }
};

CORVEL_TEST_MAIN(LoggingTest)
#include "tst_logging.moc"
