/*
 * Finds a process by scanning the numeric /proc entries and comparing each comm name exactly,
 * skipping zombies. It also starts detached programs and runs programs to completion under a time
 * limit. In both cases standard input and error go to the null device, and only a run captures
 * standard output.
 */
#include "platform/processes.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace Platform {

namespace {

QByteArray readSmallProcFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Reads at most 4096 bytes, enough for comm and stat; an unreadable file gives an empty array,
    // which matches no name.
    return file.read(4096);
}

// A zombie keeps its /proc entry until it is reaped, but it runs no more.
bool isZombie(const QString& pidFolder) {
    const QByteArray stat = readSmallProcFile(pidFolder + QStringLiteral("/stat"));
    // "pid (comm) S ...": the name may hold ") ", so the state follows the last one.
    const qsizetype close = stat.lastIndexOf(") ");
    // A stat with no state letter after the name counts as live, so the name match alone decides.
    if (close < 0 || close + 2 >= stat.size()) {
        return false;
    }
    const char state = stat.at(close + 2);
    // Z (zombie) and X (dead) both mean the process no longer runs.
    return state == 'Z' || state == 'X';
}

}  // namespace

bool IsProcessRunning(const QString& name) {
    const QByteArray wanted = name.toUtf8();
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        // Only numeric entries are processes; names such as self or sys are skipped.
        entry.toLongLong(&numeric);
        if (!numeric) {
            continue;
        }
        const QString folder = proc.filePath(entry);
        QByteArray comm = readSmallProcFile(folder + QStringLiteral("/comm"));
        // comm ends in a line feed, which must go before the exact comparison.
        if (comm.endsWith('\n')) {
            comm.chop(1);
        }
        if (comm == wanted && !isZombie(folder)) {
            return true;
        }
    }
    return false;
}

bool StartDetached(const QString& program, const QStringList& arguments, qint64* pid) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached(pid);
}

ProcessResult RunProcess(const QString& program, const QStringList& arguments, int timeoutMs) {
    ProcessResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Opened read-only because nothing is written to the program's input; standard error goes to
    // the null device, so only standard output is captured.
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(timeoutMs)) {
        return result;
    }
    result.started = true;
    if (!process.waitForFinished(timeoutMs)) {
        result.timedOut = true;
        // After a timeout the process is killed and given up to one more second to end; the result
        // keeps exitCode -1 and empty output.
        process.kill();
        process.waitForFinished(1000);
        return result;
    }
    result.standardOutput = process.readAllStandardOutput();
    result.exitedNormally = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    return result;
}

}  // namespace Platform
