#include "core/app.h"

#include <QDir>
#include <QLocale>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>
#include <limits>

#include "core/exceptions.h"
#include "core/extensions.h"
#include "core/secrets.h"
#include "platform/files.h"
#include "platform/paths.h"

App::App(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("corvel"));
    setApplicationVersion(
        QStringLiteral("%1.%2.%3").arg(MajorVersion).arg(MinorVersion).arg(BugVersion));
    connect(this, &QCoreApplication::aboutToQuit, this, [this] { Event_Close(); });
}

App::~App() = default;

App* App::instance() {
    return qobject_cast<App*>(QCoreApplication::instance());
}

bool App::isClosing() {
    const App* app = instance();
    return app && app->IsClosing;
}

void App::initLogging() {
    logging = Corvel::Logger::GetInstance();
}

void App::Log(const QString& message, Corvel::LogLevels level) {
    if (!logging) {
        throw Corvel::NilObjectException(QStringLiteral("The application log is not set up"));
    }
    logging->Log(QDateTime::currentDateTime(), level, message);
}

QString App::TraceLogPath() {
    const QString folder = Platform::DaemonFolder();
    if (folder.isEmpty()) {
        throw Corvel::NilObjectException(QStringLiteral("The system names no data folder"));
    }
    return QDir(folder).filePath(QStringLiteral("corvel_trace_log.txt"));
}

void App::initTraceLog() {
    QString path;
    try {
        path = TraceLogPath();
    } catch (const Corvel::NilObjectException& error) {
        Log(Corvel::ExceptionDetails(
                QStringLiteral("NilObjectException building path to trace_log file"), error),
            Corvel::LogLevels::Notice);
        return;
    }

    // The daemon folder is shared with the daemon; never write through a link planted there.
    auto file = std::make_unique<QFile>();
    QString reason;
    if (!Platform::OpenForWritingNoFollow(*file, path, /*truncate=*/true, &reason)) {
        const Corvel::IOException error(reason);
        Log(Corvel::ExceptionDetails(
                QStringLiteral("IOException creating TextOutputStream for trace_log file"), error),
            Corvel::LogLevels::Notice);
        return;
    }
    mTraceFile = std::move(file);
    mTraceStream = std::make_unique<QTextStream>(mTraceFile.get());
    traceLogFile = mTraceStream.get();
}

void App::tracelog(const QString& text) {
    ++mTraceCalls;
    if (mTraceCalls > kTraceCallLimit) {
        tracingOn = false;
    }
    if (!tracingOn || !traceLogFile || !mTraceFile || !mTraceFile->isOpen()) {
        return;
    }
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    const QString timestamp = locale.toString(now.date(), QLocale::ShortFormat) + u' ' +
                              now.time().toString(QStringLiteral("HH:mm:ss.zzz"));
    // Flushed per line: the trace is read after a crash, when buffered lines would be lost.
    *traceLogFile << timestamp << '\t' << Corvel::Redact(text) << Corvel::CR() << Qt::flush;
    traceLogFile->resetStatus();  // a failed write loses its line; the next call tries again
}

void App::Event_Open() {
    Corvel::mSystemLoggingEnabled = true;
    initLogging();
    initTraceLog();
    tracingOn = true;
}

bool App::Event_CancelClose() {
    IsClosing = true;
    return false;
}

void App::Event_Close() {
    if (traceLogFile && mTraceFile) {
        traceLogFile->flush();
        mTraceFile->close();
    }
}

void App::Quit(int exitCode) {
    if (Event_CancelClose()) {
        return;
    }
    exit(exitCode);
}

void App::BringWindowToFront(QWidget* window) {
    if (!window) {
        return;
    }
    window->raise();
    window->activateWindow();
}

void App::ShowTooltip(const QString& text, int screenX, int screenY, bool hideBySelf) {
    // Tips carry names that come from peers: never let them be read as markup.
    const QString shown =
        Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
    const int displayTime = hideBySelf ? -1 : std::numeric_limits<int>::max();
    QToolTip::showText(QPoint(screenX, screenY), shown, nullptr, QRect(), displayTime);
}

void App::HideTooltip() {
    QToolTip::hideText();
}

bool App::event(QEvent* event) {
    if (event->type() == QEvent::Quit && Event_CancelClose()) {
        event->ignore();
        return true;
    }
    return QApplication::event(event);
}
