// Starts unpacking an archive entry by entry and stops part-way for good, with the
// unpacking's own folder in use, so that a test can end the process as a crash would.
// Usage: unpackchild <archive> <destination>; prints "unpacking" once it has stopped.

#include <unistd.h>

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "updater/zipshell.h"

namespace {

QStringList StagingFolders(const QDir& parent) {
    return parent.entryList({QStringLiteral(".zazi-unpacking-*")}, QDir::Dirs | QDir::Hidden);
}

// Whether an unpacking's folder beside the destination, other than those that were there
// before, holds an unpacked entry.
bool SomethingUnpacked(const QDir& parent, const QStringList& before) {
    const QStringList staging = StagingFolders(parent);
    return std::any_of(staging.cbegin(), staging.cend(), [&](const QString& name) {
        return !before.contains(name) &&
               !QDir(parent.filePath(name))
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty();
    });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        return 2;
    }
    const QString destination = QString::fromLocal8Bit(argv[2]);
    const QDir parent = QFileInfo(destination).absoluteDir();
    const QStringList before = StagingFolders(parent);
    Zazi::ZipShell shell(1);
    shell.Decompress(QString::fromLocal8Bit(argv[1]), destination);
    while (shell.IsRunning() && !SomethingUnpacked(parent, before)) {
        QCoreApplication::processEvents();
    }
    if (!shell.IsRunning()) {
        return 1;
    }
    QTextStream(stdout) << "unpacking" << Qt::endl;
    // Nothing more happens until the process is ended from outside.
    for (;;) {
        ::pause();
    }
}
