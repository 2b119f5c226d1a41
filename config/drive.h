#pragma once

#include <QList>
#include <QString>
#include <memory>

namespace Platform {
struct Volume;
}

namespace Corvel {

class Folder;
class MinDiskFree;

// A volume that holds configured folders. The configuration keeps one per volume, shared
// by every folder on it; the disk status poll fills in the sizes.
class Drive {
public:
    Drive() = default;
    explicit Drive(const Platform::Volume& volume);

    // True when the free space has come down to the minimum, compared with the amount as it
    // is, fraction included. A drive whose size is not known yet is below no minimum, and
    // neither is a minimum beyond the 64-bit range of bytes.
    bool MinDiskExceeded(const MinDiskFree& minimum) const;

    qint64 bytesUsed() const { return totalSize - bytesFree; }
    // Not a number or infinite while the total size is 0.
    double percentFree() const;
    double percentUsed() const;

    QString name;
    QString path;
    qint64 totalSize = 0;
    qint64 bytesFree = 0;
    // Nothing fills this yet; weak, so that a drive never keeps its folders alive.
    QList<std::weak_ptr<Folder>> folders;
};

}  // namespace Corvel
