#include "platform/volumes.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>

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

namespace {

// The clean absolute form of the path that VolumeOf looks up; empty for none.
QString lookedUpPath(const QString& path, QString* errorText) {
    if (path.contains(QChar(u'\0'))) {
        if (errorText) {
            *errorText = QStringLiteral("A path cannot hold a NUL character");
        }
        return {};
    }
    QString clean = QDir::cleanPath(ExpandHome(path));
    if (clean.isEmpty() || QDir::isRelativePath(clean)) {
        return {};
    }
    // cleanPath keeps a ".." above the root ("/../x"); at the root, ".." is the root itself.
    while (clean.startsWith(QLatin1String("/.."))) {
        if (clean.size() == 3) {
            return QStringLiteral("/");
        }
        if (clean.at(3) != u'/') {
            break;  // a name such as "/..x"
        }
        clean.remove(0, 3);
    }
    return clean;
}

}  // namespace

std::optional<Volume> VolumeOf(const QString& path, QString* errorText) {
    QString existing = lookedUpPath(path, errorText);
    if (existing.isEmpty()) {
        return std::nullopt;
    }
    while (!QFileInfo::exists(existing) && existing != u'/') {
        existing = QFileInfo(existing).path();
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    const QString rootPath = mountPointOf(canonical, mountTable().mountPoints);
    if (canonical.isEmpty() || rootPath.isEmpty()) {
        return std::nullopt;
    }
    return MountedVolume(rootPath);
}

Volume MountedVolume(const QString& rootPath) {
    MountTable& table = mountTable();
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

void MountPointFinder::LookAhead(const QStringList& paths) {
    // Below this many paths in one folder, looking at each costs less than reading the
    // folder, which may hold many other entries.
    constexpr qsizetype kPathsWorthAListing = 8;
    QHash<QString, QStringList> namesByFolder;
    for (const QString& path : paths) {
        const QString clean = lookedUpPath(path, nullptr);
        const qsizetype slash = clean.lastIndexOf(u'/');
        if (slash < 0 || clean == u'/') {
            continue;
        }
        namesByFolder[slash == 0 ? QStringLiteral("/") : clean.left(slash)].append(
            clean.mid(slash + 1));
    }
    for (auto folder = namesByFolder.cbegin(); folder != namesByFolder.cend(); ++folder) {
        const QStringList& names = folder.value();
        if (names.size() < kPathsWorthAListing) {
            continue;
        }
        QSet<QByteArray> wanted;
        for (const QString& name : names) {
            wanted.insert(QFile::encodeName(name));
        }
        DIR* listing = ::opendir(QFile::encodeName(folder.key()).constData());
        if (!listing) {
            continue;
        }
        QHash<QByteArray, unsigned char> found;
        bool complete = false;
        while (true) {
            errno = 0;
            const dirent* entry = ::readdir(listing);
            if (!entry) {
                complete = errno == 0;
                break;
            }
            const QByteArray name =
                QByteArray::fromRawData(entry->d_name, qsizetype(std::strlen(entry->d_name)));
            if (wanted.contains(name)) {
                found.insert(QByteArray(name.constData(), name.size()), entry->d_type);
            }
        }
        ::closedir(listing);
        if (!complete) {
            continue;  // each is looked at on its own
        }
        const QString prefix = folder.key() == u'/' ? QString() : folder.key();
        for (const QString& name : names) {
            const auto entry = found.constFind(QFile::encodeName(name));
            if (entry == found.constEnd()) {
                mKinds.insert(prefix + u'/' + name, Kind::Missing);
            } else if (*entry == DT_LNK) {
                mKinds.insert(prefix + u'/' + name, Kind::Link);
            } else if (*entry != DT_UNKNOWN) {
                mKinds.insert(prefix + u'/' + name, Kind::Other);
            }
        }
    }
}

MountPointFinder::Kind MountPointFinder::kindOf(const QString& path) const {
    if (const auto known = mKinds.constFind(path); known != mKinds.constEnd()) {
        return *known;
    }
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return Kind::Missing;
    }
    return S_ISLNK(status.st_mode) ? Kind::Link : Kind::Other;
}

std::optional<QString> MountPointFinder::MountPointOf(const QString& path, QString* errorText) {
    const QString clean = lookedUpPath(path, errorText);
    if (clean.isEmpty()) {
        return std::nullopt;
    }
    const QString canonical = canonicalOf(clean);
    const QString rootPath = mountPointOf(canonical, mountTable().mountPoints);
    if (canonical.isEmpty() || rootPath.isEmpty()) {
        return std::nullopt;
    }
    return rootPath;
}

QString MountPointFinder::canonicalOf(const QString& path) {
    if (path == u'/') {
        return path;
    }
    if (const auto known = mCanonical.constFind(path); known != mCanonical.constEnd()) {
        return *known;
    }
    // A clean absolute path other than "/": its name follows the last slash.
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString parent = slash == 0 ? QStringLiteral("/") : path.left(slash);
    QString canonical;
    const Kind kind = kindOf(path);
    if (kind == Kind::Missing) {
        // Not there (yet): the folder will be made on its parent's volume.
        canonical = canonicalOf(parent);
    } else if (kind == Kind::Link) {
        canonical =
            QFileInfo::exists(path) ? QFileInfo(path).canonicalFilePath() : canonicalOf(parent);
    } else {
        // Neither a link nor "." or "..": the name stays as it is below its parent's
        // canonical path.
        const QString canonicalParent = canonicalOf(parent);
        if (!canonicalParent.isEmpty()) {
            canonical = canonicalParent == u'/' ? QString() : canonicalParent;
            canonical += QStringView(path).mid(slash);
        }
    }
    mCanonical.insert(path, canonical);
    return canonical;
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
