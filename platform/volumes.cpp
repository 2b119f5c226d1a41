#include "platform/volumes.h"

#include <sys/statvfs.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStorageInfo>

namespace Platform {

namespace {

// Looking a volume up through QStorageInfo re-reads the whole mount table each time, which
// a configuration of thousands of folders pays on every reload. The table is read once and
// kept briefly instead; a volume mounted in between is seen a moment later.
constexpr qint64 kMountTableLifetimeMs = 1000;

// A mount point as /proc/self/mountinfo writes it: blanks, tabs, new lines and backslashes
// come as three-digit octal escapes.
QString unescapeMountPoint(const QByteArray& field) {
    QByteArray path;
    path.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                path.append(char(code));
                i += 3;
                continue;
            }
        }
        path.append(field.at(i));
    }
    return QFile::decodeName(path);
}

struct MountTable {
    QStringList mountPoints;
    QHash<QString, QString> labels;  // filled as volumes are first asked for
    QElapsedTimer age;
};

MountTable& mountTable() {
    static MountTable table;
    if (table.age.isValid() && table.age.elapsed() < kMountTableLifetimeMs) {
        return table;
    }
    table = MountTable();
    table.age.start();
    QFile mountInfo(QStringLiteral("/proc/self/mountinfo"));
    if (mountInfo.open(QIODevice::ReadOnly)) {
        // "36 35 98:0 /root /mount/point options … - type source options": the fifth field.
        for (const QByteArray& line : mountInfo.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() > 4) {
                table.mountPoints << unescapeMountPoint(fields.at(4));
            }
        }
    }
    if (table.mountPoints.isEmpty()) {
        table.mountPoints << QStringLiteral("/");
    }
    return table;
}

// The mount point that holds the path: the longest one the path lies in.
QString mountPointOf(const QString& canonicalPath, const QStringList& mountPoints) {
    QString best;
    for (const QString& mountPoint : mountPoints) {
        const bool holds =
            mountPoint == u'/' || canonicalPath == mountPoint ||
            (canonicalPath.startsWith(mountPoint) && canonicalPath.at(mountPoint.size()) == u'/');
        if (holds && mountPoint.size() > best.size()) {
            best = mountPoint;
        }
    }
    return best;
}

qint64 knownSize(qint64 bytes) {
    return bytes < 0 ? 0 : bytes;
}

}  // namespace

std::optional<Volume> VolumeOf(const QString& path, QString* errorText) {
    if (path.contains(QChar(u'\0'))) {
        if (errorText) {
            *errorText = QStringLiteral("A path cannot hold a NUL character");
        }
        return std::nullopt;
    }
    QString existing = QDir::cleanPath(ExpandHome(path));
    if (existing.isEmpty() || QDir::isRelativePath(existing)) {
        return std::nullopt;
    }
    while (!QFileInfo::exists(existing) && existing != u'/') {
        existing = QFileInfo(existing).path();
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    MountTable& table = mountTable();
    const QString rootPath = mountPointOf(canonical, table.mountPoints);
    if (canonical.isEmpty() || rootPath.isEmpty()) {
        return std::nullopt;
    }

    Volume volume;
    volume.rootPath = rootPath;
    volume.name = rootPath == u'/' ? rootPath : QFileInfo(rootPath).fileName();
    auto label = table.labels.constFind(rootPath);
    if (label == table.labels.constEnd()) {
        label = table.labels.insert(rootPath, QStorageInfo(rootPath).name());
    }
    volume.label = *label;
    struct statvfs sizes {};
    if (::statvfs(QFile::encodeName(rootPath).constData(), &sizes) == 0) {
        volume.totalSize = knownSize(qint64(sizes.f_blocks) * qint64(sizes.f_frsize));
        volume.bytesFree = knownSize(qint64(sizes.f_bavail) * qint64(sizes.f_frsize));
    }
    return volume;
}

QString ExpandHome(const QString& path) {
    if (path == u'~') {
        return QDir::homePath();
    }
    if (path.startsWith(QStringLiteral("~/"))) {
        return QDir::homePath() + path.mid(1);
    }
    return path;
}

bool SamePath(const QString& first, const QString& second) {
    return first.compare(second, kPathCaseSensitivity) == 0;
}

}  // namespace Platform
