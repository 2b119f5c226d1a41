/*
 * File helpers for the updater. They remove a tree, or only its .DS_Store files, without following
 * links; make a private temporary folder; hash a downloaded archive with MD5; and name the
 * executable that the update replaces. TrueExecutableFile and OverrideExecutableFile share one
 * process-wide path, which stays in force until it is set to empty.
 */
#include "updater/fileutils.h"

#include <cstdlib>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQueue>

#include "core/exceptions.h"

namespace Zazi {

namespace {

QFileInfoList EntriesOf(const QString& folder) {
    return QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
}

// A folder to walk into: a link to one is an entry like a file.
bool IsRealFolder(const QFileInfo& info) {
    return info.isDir() && !info.isSymLink();
}

}  // namespace

void DeleteRecursive(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    const QFileInfo item(path);
    // Checked first because QFileInfo otherwise reports on the link's target: a link to a folder
    // would pass isDir, and the walk would empty the target.
    if (item.isSymLink()) {
        QFile::remove(path);
        return;
    }
    if (!item.exists() || !item.isWritable()) {
        return;
    }
    if (!item.isDir()) {
        QFile::remove(path);
        return;
    }
    // Everything is listed before anything goes.
    QStringList folders;
    QStringList files;
    for (const QFileInfo& entry : EntriesOf(path)) {
        (IsRealFolder(entry) ? folders : files) << entry.filePath();
    }
    for (const QString& folder : std::as_const(folders)) {
        DeleteRecursive(folder);
    }
    for (const QString& file : std::as_const(files)) {
        QFile::remove(file);
    }
    // rmdir removes only an empty folder, so a folder whose contents could not all be deleted
    // stays.
    QDir().rmdir(path);
}

void DeleteDSStoreRecursive(const QString& folder) {
    if (folder.isEmpty() || !IsRealFolder(QFileInfo(folder))) {
        return;
    }
    // Walks breadth first. Deletions wait until the walk is over, so no folder changes while it is
    // being listed.
    QQueue<QString> toVisit;
    toVisit.enqueue(folder);
    QStringList toDelete;
    while (!toVisit.isEmpty()) {
        for (const QFileInfo& entry : EntriesOf(toVisit.dequeue())) {
            if (IsRealFolder(entry)) {
                toVisit.enqueue(entry.filePath());
            } else if (entry.fileName().compare(u".DS_Store", Qt::CaseInsensitive) == 0) {
                toDelete << entry.filePath();
            }
        }
    }
    for (const QString& file : std::as_const(toDelete)) {
        QFile::remove(file);
    }
}

QString GetTemporaryFolder() {
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/zazi-XXXXXX"));
    // mkdtemp replaces the six X's in the buffer in place, which is why the buffer itself is
    // decoded as the result.
    if (!::mkdtemp(pattern.data())) {
        throw Corvel::IOException(QStringLiteral("No temporary folder could be made in ") +
                                  QDir::tempPath());
    }
    return QFile::decodeName(pattern);
}

QString HashOfFile(const QString& path) {
    constexpr qint64 kPieceBytes = 1000000;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QCryptographicHash digest(QCryptographicHash::Md5);
    QByteArray piece(kPieceBytes, Qt::Uninitialized);
    // Example: a 2,500,000-byte file is read as 1,000,000, 1,000,000 and 500,000 bytes, then a
    // read of 0 ends the loop. A read of -1 gives the empty result rather than a partial digest.
    for (;;) {
        const qint64 read = file.read(piece.data(), kPieceBytes);
        if (read < 0) {
            return {};
        }
        if (read == 0) {
            break;
        }
        digest.addData(QByteArrayView(piece.constData(), read));
    }
    return QString::fromLatin1(digest.result().toHex());
}

namespace {
QString& ExecutableOverride() {
    // A function-local static, made on first use, so it exists before any caller needs it.
    static QString path;
    return path;
}
}  // namespace

QString TrueExecutableFile() {
    const QString& overridden = ExecutableOverride();
    return overridden.isEmpty() ? QCoreApplication::applicationFilePath() : overridden;
}

void OverrideExecutableFile(const QString& path) {
    ExecutableOverride() = path;
}

}  // namespace Zazi
