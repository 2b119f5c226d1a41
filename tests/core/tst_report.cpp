/*
 * Drives the crash-report path end to end. An exception escapes an event handler and the
 * application's main loop catches it. The loop logs the crash text once at critical level, shows a
 * warning alert and then a report window, and on Send opens a mailto address built by
 * App::MailtoAddress. A RecordingPresenter records each window and gives its answer, and a
 * RecordingUrlOpener collects the opened addresses. Every test runs corvelApp->exec to its end,
 * which leaves shared state on the application object that init resets, and the last test repeats
 * the path in a separate helper process so its exit code can be read.
 */
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>
#include <stdexcept>

#include "core/exceptions.h"
#include "core/extensions.h"
#include "core/logger.h"
#include "platform/debugoutput.h"
#include "platform/osinfo.h"
#include "tests/support/recordingpresenter.h"
#include "tests/support/testmain.h"

using namespace Corvel;
using TestSupport::RecordingPresenter;

namespace {

// Builds the crash text that is both logged and placed under the report header: a fixed heading
// naming the exception's class, a blank line, then the stack lines joined by newlines. An empty
// stack leaves the text ending right after the heading.
QString crashText(const QString& className, const QStringList& stack) {
    return QStringLiteral(
               "Unhandled Exception forced application to quit.\n"
               "Exception Type: %1\n"
               "\n"
               "----- Call Stack -----\n"
               "\n")
               .arg(className) +
           stack.join(u'\n');
}

// Reads one query parameter fully decoded, so percent escapes in the mail address are compared as
// plain text.
QString queryValue(const QUrl& url, const QString& key) {
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

}  // namespace

class ReportTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function: every exec here ends with IsClosing set, so it is cleared,
    // and the recipients are reset to the one address the mail checks expect.
    void init() {
        corvelApp->IsClosing = false;
        corvelApp->reportAddresses = QStringLiteral("support@corvel.example");
    }

    // Each row throws from inside an event handler and lets the main loop run into it.
    void escapedException_data() {
        // thrown picks what is thrown: the program's own exception with a stored stack, a standard
        // exception, or a plain int. send is the presenter's answer, true for Send and false for
        // Cancel.
        QTest::addColumn<QString>("thrown");
        QTest::addColumn<bool>("send");

        QTest::newRow("our exception, sent") << "corvel" << true;
        QTest::newRow("our exception, cancelled") << "corvel" << false;
        QTest::newRow("standard exception without a stack, sent") << "std" << true;
        QTest::newRow("not an exception class, cancelled") << "int" << false;
    }

    void escapedException() {
        QFETCH(QString, thrown);
        QFETCH(bool, send);

        RecordingPresenter presenter;
        presenter.answers = {send};
        TestSupport::RecordingUrlOpener urls;
        // History is held by reference, so reading its size later includes entries logged during
        // exec; logBefore lets the test count only the new ones.
        const QList<LogEntry>& log = Logger::GetInstance()->History();
        const qsizetype logBefore = log.size();
        qsizetype loggedAtFirstWindow = -1;
        // Called for each shown window; only the first call stores the count, so later windows do
        // not overwrite it.
        presenter.onShow = [&](const RecordingPresenter::Shown&) {
            if (loggedAtFirstWindow < 0) {
                loggedAtFirstWindow = log.size() - logBefore;
            }
        };

        const IOException error(QStringLiteral("disk & folder gone?"));
        QString className;
        QStringList stack;
        if (thrown == u"corvel") {
            className = QStringLiteral("Corvel::IOException");
            // The stack is read from the object before it is thrown, so the expected text uses the
            // lines the exception carries; the copy thrown later from the timer must report these
            // same lines.
            stack = error.Stack();
            QVERIFY(!stack.isEmpty());
            // A zero-delay single shot queues the throw until exec runs the loop, so the exception
            // escapes from an event handler rather than from this test function.
            QTimer::singleShot(0, this, [error] { throw error; });
        } else if (thrown == u"std") {
            className = QStringLiteral("std::runtime_error");
            QTimer::singleShot(0, this, [] { throw std::runtime_error("broken"); });
        } else {
            className = QStringLiteral("int");
            QTimer::singleShot(0, this, [] { throw 42; });
        }
        // Taken before exec so the date in the mail subject can be compared with it.
        const QDate today = QDate::currentDate();

        // The program shuts down through the report and exec still returns 0.
        QCOMPARE(corvelApp->exec(), 0);
        QVERIFY(corvelApp->IsClosing);

        // The crash text is logged once, at the critical level, before any window shows.
        const QString expectedCrash = crashText(className, stack);
        QCOMPARE(log.size() - logBefore, 1);
        QCOMPARE(log.last().mSeverity, LogLevels::Critical);
        QCOMPARE(log.last().mMessage, expectedCrash);
        QCOMPARE(loggedAtFirstWindow, 1);

        // Exactly two windows, in order: the warning alert, then the report window with Send and
        // Cancel.
        QCOMPARE(presenter.shown.size(), 2);
        const RecordingPresenter::Shown& alert = presenter.shown.at(0);
        QCOMPARE(alert.kind, RecordingPresenter::Kind::Alert);
        QCOMPARE(alert.type, AlertType::Warning);
        QCOMPARE(alert.message,
                 QStringLiteral("An unexpected error occurred. The application must shut down."));

        const RecordingPresenter::Shown& window = presenter.shown.at(1);
        QCOMPARE(window.kind, RecordingPresenter::Kind::ExceptionReport);
        QCOMPARE(window.actionText, QStringLiteral("Send"));
        QCOMPARE(window.cancelText, QStringLiteral("Cancel"));
        const QString report = window.message;
        // The report is three header lines, Time, Build and System, followed by the whole crash
        // text.
        const QStringList lines = report.split(u'\n');
        // Time is checked only by shape, since the clock moves; the build line by its fixed
        // version and any build date in parentheses.
        QVERIFY2(QRegularExpression(QStringLiteral(R"(^Time: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d$)"))
                     .match(lines.at(0))
                     .hasMatch(),
                 qPrintable(lines.at(0)));
        QVERIFY2(QRegularExpression(QStringLiteral(R"(^Build: 2\.0\.0\.598  \(Build Date: .*\)$)"))
                     .match(lines.at(1))
                     .hasMatch(),
                 qPrintable(lines.at(1)));
        QCOMPARE(lines.at(2), QStringLiteral("System: ") + Platform::OSVersionString() +
                                  QStringLiteral(" (CPU: 64)"));
        QCOMPARE(lines.mid(3).join(u'\n'), expectedCrash);

        // Cancel must open nothing; the mail checks below apply only to Send.
        if (!send) {
            QVERIFY(urls.opened.isEmpty());
            return;
        }
        QCOMPARE(urls.opened.size(), 1);
        const QUrl mail = urls.opened.first();
        // Recipients form the path of the mailto address; subject and body are its query items.
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        QCOMPARE(mail.path(), QStringLiteral("support@corvel.example"));
        QCOMPARE(queryValue(mail, QStringLiteral("subject")),
                 QStringLiteral("Exception Report - ") + className + QStringLiteral(" - ") +
                     today.toString(QStringLiteral("yyyy-MM-dd")));
        // The body is the report with every LF turned into CR LF.
        QCOMPARE(queryValue(mail, QStringLiteral("body")),
                 QString(report).replace(u'\n', QStringLiteral("\r\n")));
    }

    // An exception inside the report's own windows must not stack a second report.
    void exceptionWhileReporting() {
        RecordingPresenter presenter;
        TestSupport::RecordingUrlOpener urls;
        bool thrownAgain = false;
        // On the first window only, a second exception is queued, and the nested wait lets the
        // loop reach it while the report is still under way.
        presenter.onShow = [&](const RecordingPresenter::Shown& shown) {
            if (!thrownAgain) {
                thrownAgain = true;
                QTimer::singleShot(0, this, [] { throw KeyNotFoundException(); });
                QTest::qWait(20);  // waits on purpose: stands for the alert's own event loop
            }
        };
        QTimer::singleShot(0, this, [] { throw IOException(); });

        QCOMPARE(corvelApp->exec(), 0);
        QVERIFY(thrownAgain);
        // Still only the alert and one report window, and that report names the first exception's
        // class.
        QCOMPARE(presenter.shown.size(), 2);
        QCOMPARE(presenter.shown.at(1).kind, RecordingPresenter::Kind::ExceptionReport);
        QVERIFY(presenter.shown.at(1).message.contains(u"Corvel::IOException"));
    }

    // No windows to show the report in: the crash text goes to the debug channel, and the
    // program still quits with 0.
    void withoutPresenter() {
        // SetAlertPresenter returns the presenter it replaces, so it can be put back at the end;
        // null leaves the application no windows to show.
        Corvel::AlertPresenter* previous = corvelApp->SetAlertPresenter(nullptr);
        QStringList debugLines;
        Platform::DebugOutput::SetRecorder([&](const QString& line) { debugLines << line; });
        QTimer::singleShot(0, this, [] { throw std::runtime_error("broken"); });

        const int code = corvelApp->exec();
        // The hooks are undone before the checks, because a failing QCOMPARE returns at once and
        // would leave them set for later tests.
        Platform::DebugOutput::SetRecorder({});
        corvelApp->SetAlertPresenter(previous);

        QCOMPARE(code, 0);
        // Exactly one debug line: the crash text of a standard exception, which carries no stack.
        QCOMPARE(debugLines, QStringList{crashText(QStringLiteral("std::runtime_error"), {})});
    }

    void mailAddress_data() {
        QTest::addColumn<QString>("recipients");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("path");

        // Each row gives the configured recipients, the subject, the report and the path the
        // address must carry.
        QTest::newRow("plain") << "support@corvel.example"
                               << "Exception Report - X - 2026-03-07"
                               << "Time: 1\nBuild: 2"
                               << "support@corvel.example";
        QTest::newRow("reserved characters in the texts") << "support@corvel.example"
                                                          << "a&b=c?d#e+f%g"
                                                          << "x=1&y=2#frag?q+r %20\nnext"
                                                          << "support@corvel.example";
        // Recipients separated by a semicolon and a blank become one comma-separated path with no
        // blanks; non-ASCII subject and body text must decode back unchanged.
        QTest::newRow("several recipients, non-ASCII")
            << "support@corvel.example; help+desk@corvel.example"
            << "Fehler – Ü"
            << "Ordner «A»\r\nzweite"
            << "support@corvel.example,help+desk@corvel.example";
    }

    void mailAddress() {
        QFETCH(QString, recipients);
        QFETCH(QString, subject);
        QFETCH(QString, report);
        QFETCH(QString, path);

        const QUrl url = App::MailtoAddress(recipients, subject, report);
        QVERIFY(url.isValid());
        QCOMPARE(url.path(), path);
        const QUrlQuery query(url);
        // Exactly two query items: a raw & or = left in the texts would split them into more.
        QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 2);
        QCOMPARE(queryValue(url, QStringLiteral("subject")), subject);
        // Expected body: CR LF is first folded to LF, then every LF is widened to CR LF, so a
        // report using either line end gets single pairs; "A\r\nB" stays "A\r\nB" and does not
        // become "A\r\r\nB".
        QString crlf = report;
        crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(u'\n', QStringLiteral("\r\n"));
        QCOMPARE(queryValue(url, QStringLiteral("body")), crlf);

        // Nothing of the texts is left raw: only the separators, letters and escapes.
        const QByteArray encoded = url.toEncoded();
        QVERIFY2(
            QRegularExpression(
                QStringLiteral(
                    R"(^mailto:[A-Za-z0-9@.,%-]+\?subject=[A-Za-z0-9%._~-]*&body=[A-Za-z0-9%._~-]*$)"))
                .match(QString::fromLatin1(encoded))
                .hasMatch(),
            encoded.constData());
    }

    // The same road when the failure escapes where no event handler can catch it, and in a
    // process of its own, so its exit code can be seen.
    void processEndsWithExitCodeZero_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("from an event handler") << "event";
        QTest::newRow("through std::terminate") << "terminate";
    }

    void processEndsWithExitCodeZero() {
        QFETCH(QString, mode);
        // Starts the helper program that sits beside this test's binary, passing the mode as its
        // one argument. It prints four lines: a log line, an alert line, the report's class and
        // the opened address.
        QProcess helper;
        helper.setProgram(QCoreApplication::applicationDirPath() +
                          QStringLiteral("/tst_core_report_helper"));
        helper.setArguments({mode});
        helper.start();
        // Waits up to 60 s; on a timeout the failure shows QProcess's error text.
        QVERIFY2(helper.waitForFinished(60000), qPrintable(helper.errorString()));
        const QString output = QString::fromUtf8(helper.readAllStandardOutput());
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        // A non-zero exit code fails with the helper's standard error as the message.
        QVERIFY2(helper.exitCode() == 0,
                 qPrintable(QString::fromUtf8(helper.readAllStandardError())));
        const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(0), QStringLiteral("log 2"));
        QCOMPARE(lines.at(1), QStringLiteral("alert 2"));
        QCOMPARE(lines.at(2), QStringLiteral("report Corvel::IOException"));
        // The address is compared only up to the date in the subject, which changes from day to
        // day; the colons of the class name must appear as percent escapes.
        QVERIFY2(lines.at(3).startsWith(u"url "
                                        u"mailto:support@corvel.example?subject=Exception%20Report%"
                                        u"20-%20Corvel%3A%3AIOException%20-%20"),
                 qPrintable(lines.at(3)));
    }
};

CORVEL_TEST_MAIN(ReportTest)
#include "tst_report.moc"
