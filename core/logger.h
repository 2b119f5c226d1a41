#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "core/observer.h"

namespace Corvel {

// Severities of the application log; lower is more severe.
enum class LogLevels : qint64 {
    Emergency = 0,
    Alert = 1,
    Critical = 2,
    Error = 3,
    Warning = 4,
    Notice = 5,
    Informational = 6,
    Debug = 7,
    Success = 8,
};

// "[ERROR]" and so on; empty for a value outside the enumeration.
QString LogLevelText(LogLevels level);

// Entries reach the operating system's log at all only once this is set at start-up.
extern bool mSystemLoggingEnabled;
// Informational, debug and success entries reach the system log only while this is set.
extern bool mDebuggingEnabled;

class LogEntry {
public:
    LogEntry();

    // "<date> [LEVEL]: <message>". The date text is locale-free and holds no "[", so
    // readers can cut the line at its first bracket.
    QString GetTextRepresentation() const;
    void LogToSystem() const;

    QDateTime mDate;
    QString mMessage;
    LogLevels mSeverity;
};

// The application log: system log, in-memory history and a notification per entry.
// Its notification carries "date", "severity", "message" and "logEntryText".
class Logger : public SubjectInterface {
public:
    static Logger* GetInstance();

    // The newest entries kept in memory; older ones are dropped.
    static constexpr qsizetype kHistoryLimit = 10000;

    void Log(const QDateTime& date, LogLevels level, const QString& message);
    // Once closing has begun Log keeps nothing and tells nobody: the windows that would show
    // an entry are going away. What must still be said then goes here, to the system log
    // and the debug output alone.
    void LogWhileClosing(LogLevels level, const QString& message);

    const QList<LogEntry>& History() const { return mLogs; }

private:
    Logger() = default;
    QList<LogEntry> mLogs;
};

}  // namespace Corvel
