#include "platform/volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace Platform {

namespace {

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

    const QStorageInfo storage(existing);
    if (!storage.isValid() || storage.rootPath().isEmpty()) {
        return std::nullopt;
    }
    Volume volume;
    volume.rootPath = storage.rootPath();
    volume.name = volume.rootPath == u'/' ? volume.rootPath : QFileInfo(volume.rootPath).fileName();
    volume.label = storage.name();
    volume.totalSize = knownSize(storage.bytesTotal());
    volume.bytesFree = knownSize(storage.bytesAvailable());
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
