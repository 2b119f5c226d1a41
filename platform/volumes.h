#pragma once

#include <QString>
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

// The path with a leading "~" standing for the home folder, as in the daemon's own paths.
QString ExpandHome(const QString& path);

// Paths are told apart the way the file system tells names apart: case-sensitively here.
// Every comparison of folder, drive and volume paths goes through these.
inline constexpr Qt::CaseSensitivity kPathCaseSensitivity = Qt::CaseSensitive;
bool SamePath(const QString& first, const QString& second);

}  // namespace Platform
