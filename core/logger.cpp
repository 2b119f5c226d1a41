/*
 * Builds log entries, sends them to the operating system's log and keeps them in an in-memory
 * history. Every message is redacted before any of this, so neither the history nor the observers
 * ever hold a registered secret. Log also notifies observers unless the application is closing.
 * LogWhileClosing covers that phase, writing to the system log and the debug output only.
 */
#include "core/logger.h"

#include "core/app.h"
#include "core/secrets.h"
#include "platform/systemlog.h"

namespace Corvel {

bool mSystemLoggingEnabled = false;
bool mDebuggingEnabled = false;

namespace {
// Zero to eight are the nine declared levels; this range guards the index into LogLevelText's
// table.
bool isKnownLevel(LogLevels level) {
    const auto value = static_cast<qint64>(level);
    return value >= 0 && value <= 8;
}
}  // namespace

QString LogLevelText(LogLevels level) {
    static const char* const texts[] = {"[EMERGENCY]",     "[ALERT]",   "[CRITICAL]",
                                        "[ERROR]",         "[WARNING]", "[NOTICE]",
                                        "[INFORMATIONAL]", "[DEBUG]",   "[SUCCESS]"};
    if (!isKnownLevel(level)) {
        return {};
    }
    return QString::fromLatin1(texts[static_cast<qint64>(level)]);
}

LogEntry::LogEntry() : mDate(QDateTime::currentDateTime()), mSeverity(LogLevels::Informational) {}

QString LogEntry::GetTextRepresentation() const {
    return mDate.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + u' ' +
           LogLevelText(mSeverity) + QStringLiteral(": ") + mMessage;
}

void LogEntry::LogToSystem() const {
    if (!mSystemLoggingEnabled) {
        return;
    }
    const qint64 severity = static_cast<qint64>(mSeverity);
    // The system log gets 1000 plus the severity, so Error is written as 1003; a value outside the
    // enumeration is written as 0.
    const int level = isKnownLevel(mSeverity) ? int(1000 + severity) : 0;
    // Informational, debug and success entries go out without the prefix, and only while debugging
    // is on.
    if (severity >= 6 && severity <= 8) {
        if (mDebuggingEnabled) {
            Platform::SystemLog::Write(level, mMessage);
        }
        return;
    }
    Platform::SystemLog::Write(level, QStringLiteral("CORVELAPP ") + mMessage);
}

void Logger::LogWhileClosing(LogLevels level, const QString& message) {
    LogEntry entry;
    entry.mSeverity = level;
    entry.mMessage = Redact(message);
    entry.LogToSystem();
    WriteDebugLine(entry.GetTextRepresentation());
}

Logger* Logger::GetInstance() {
    static Logger instance;
    return &instance;
}

void Logger::Log(const QDateTime& date, LogLevels level, const QString& message) {
    if (App::isClosing()) {
        return;
    }
    LogEntry entry;
    entry.mDate = date;
    entry.mSeverity = level;
    entry.mMessage = Redact(message);
    entry.LogToSystem();

    // The oldest entry is dropped before the append, so the history never exceeds kHistoryLimit.
    if (mLogs.size() >= kHistoryLimit) {
        mLogs.removeFirst();
    }
    mLogs.append(entry);

    NotifyObservers({
        {QStringLiteral("date"), date},
        {QStringLiteral("severity"), static_cast<qint64>(level)},
        {QStringLiteral("message"), entry.mMessage},
        {QStringLiteral("logEntryText"), entry.GetTextRepresentation()},
    });
}

}  // namespace Corvel
