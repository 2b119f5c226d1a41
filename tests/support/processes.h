#pragma once

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTcpServer>

namespace TestSupport {

// A port on 127.0.0.1 that nobody listens on at this moment.
inline quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The processes running this very program file, such as the daemon a client started for a
// test: the test ends them by their IDs, never by name.
inline QList<qint64> ProcessesOf(const QString& program) {
    QList<qint64> pids;
    const QString wanted = QFileInfo(program).canonicalFilePath();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (numeric &&
            QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == wanted) {
            pids << pid;
        }
    }
    return pids;
}

}  // namespace TestSupport
