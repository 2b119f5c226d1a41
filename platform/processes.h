#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Platform {

// True when a live process (not a zombie) is named exactly this, as /proc/<pid>/comm
// gives it. The kernel cuts names to 15 bytes, so longer names never match.
bool IsProcessRunning(const QString& name);

// Starts a program as a process of its own that outlives us; no shell is involved, so
// the arguments reach it as they are. False when it could not be started.
bool StartDetached(const QString& program, const QStringList& arguments = {},
                   qint64* pid = nullptr);

struct ProcessResult {
    bool started = false;
    // Ran past its time limit and was killed.
    bool timedOut = false;
    // Exited on its own, neither crashed nor killed.
    bool exitedNormally = false;
    int exitCode = -1;
    QByteArray standardOutput;
};

// Runs a program with an argument list (no shell) and waits for it at most timeoutMs,
// killing it when it takes longer.
ProcessResult RunProcess(const QString& program, const QStringList& arguments, int timeoutMs);

}  // namespace Platform
