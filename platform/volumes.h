#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace Platform {

// One mounted volume (disk, partition or pseudo file system).
struct Volume {
    // The folder the volume is mounted on, e.g. "/" or "/media/data".
    QString rootPath;
    // What a user recognises the volume by: the mount point's own name, "/" for the root.
    QString name;
    // The file system's label; empty when it has none.
    QString label;
    // Bytes in all and bytes this user may still write; 0 when the system cannot tell.
    qint64 totalSize = 0;
    qint64 bytesFree = 0;
};

// The volume that holds the path. A path that does not exist yet is looked up through its
// nearest existing parent, as the folder will be created on that volume; a leading "~"
// stands for the home folder, as in the daemon's own paths. No volume (a relative or
// empty path, nothing mounted there) gives nullopt. A text that cannot name a file at all
// also gives nullopt and sets errorText.
std::optional<Volume> VolumeOf(const QString& path, QString* errorText = nullptr);

// What VolumeOf gives for a path on the volume mounted at the mount point.
Volume MountedVolume(const QString& rootPath);

// The mount points of many paths, as a reading of the configuration asks for them: the
// same answers as VolumeOf's rootPath, but the folders a path lies in are resolved once
// for all paths, and no sizes are read. For a short task only: the file system is taken
// as it was when a folder was first resolved.
class MountPointFinder {
public:
    // Paths that are about to be asked for: a folder that holds many of them is read once,
    // which tells which of them exist and which are links, instead of a look at each.
    void LookAhead(const QStringList& paths);
    // nullopt where VolumeOf gives no volume; errorText as VolumeOf sets it.
    std::optional<QString> MountPointOf(const QString& path, QString* errorText = nullptr);

private:
    enum class Kind { Missing, Link, Other };

    // The canonical path of the clean absolute path, or of its nearest existing parent;
    // empty when it cannot be resolved.
    QString canonicalOf(const QString& path);
    // What the clean absolute path names: from a listing of its folder, else from a look.
    Kind kindOf(const QString& path) const;

    QHash<QString, QString> mCanonical;
    QHash<QString, Kind> mKinds;
};

// The path with a leading "~" standing for the home folder, as in the daemon's own paths.
QString ExpandHome(const QString& path);

// Paths are told apart the way the file system tells names apart: case-sensitively here.
// Every comparison of folder, drive and volume paths goes through these.
inline constexpr Qt::CaseSensitivity kPathCaseSensitivity = Qt::CaseSensitive;
bool SamePath(const QString& first, const QString& second);

}  // namespace Platform
