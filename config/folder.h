#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "config/drive.h"
#include "config/folderdevice.h"
#include "config/folderversioning.h"
#include "config/mindiskfree.h"
#include "config/recordids.h"

class QJsonObject;

namespace Platform {
class MountPointFinder;
}

namespace Corvel {

class DictReader;

// One synchronised folder of the daemon's configuration. Records are shared: the
// configuration's list and the windows working on a folder hold the same object.
class Folder {
public:
    // A bare record: empty texts, 0, false, no shares, and no minimum free space,
    // versioning or drive. GetDict and GetText need the minimum and the versioning.
    Folder() = default;
    // Reads a folder object of the daemon's configuration and attaches the drive of its
    // path from the configuration's drives. A value of the wrong kind throws; a drive
    // added before that stays added.
    explicit Folder(const QVariantMap& dict);
    // The same from the parsed document, without a drive: a reading attaches the drives
    // of all its folders at once (SetDrive with its finder), and hands the drives to the
    // configuration only once all of it was read.
    explicit Folder(const QJsonObject& object);
    // Reads a folder in the form GetDict writes it, as the edit dialog hands it back. No
    // drive is attached: once the daemon takes the change the configuration is read anew.
    static std::shared_ptr<Folder> MakeFolderFromDictionary(const QVariantMap& dict);

    // The folder object for the daemon: every key read, unknown keys included.
    QVariantMap GetDict() const;
    // See recordfields.h.
    template <class Fields>
    void PutFields(Fields& fields) const;
    // The settings for people to read, one per line.
    QString GetText() const;

    // A share belongs to the device an ID names among the listed devices (see recordids.h).
    // AddDevice keeps an existing share as it is; RemoveDevice removes the share with exactly
    // the ID, else another of that device, the one nearest the end when there are several.
    void AddDevice(const QString& deviceID, const QString& introducedBy, const DeviceList& listed);
    bool IsSharedWithDevice(const QString& deviceID, const DeviceList& listed) const;
    void RemoveDevice(const QString& deviceID, const DeviceList& listed);

    // Finds or makes the drive of the path's volume among the configuration's drives. A
    // path that names nothing leaves the drive as it was; a path text that cannot name a
    // file goes to the trace log.
    void SetDrive(const QString& path);
    // The same among the given drives, the path resolved through the finder.
    void SetDrive(const QString& path, QList<std::shared_ptr<Drive>>& drives,
                  Platform::MountPointFinder& mountPoints);

    // The marks of a synchronised folder on disk. None of them changes the record, logs or
    // reports anything, and none writes through a symbolic link. A "Desktop.ini" without
    // our info tip line is the user's and is never replaced or removed.
    //
    // Gives the folder our icon and info tip through "Desktop.ini", unless the folder is
    // missing or is the root of its volume. Catches every failure.
    void SetIconStandard();
    // Writes "Desktop.ini" anew, pointing at the shipped icon, and marks the folder as
    // customised. Does nothing without the icon. Catches every failure.
    void SetWindowsIcon2();
    // The older form: copies the icon into the folder and leaves an existing
    // "Desktop.ini" as it is. Catches every failure.
    void SetWindowsIcon();
    // Removes our "Desktop.ini" and clears the folder's attributes. Catches every failure.
    void RemoveCustomIcon();
    // Writes the configuration's ignore patterns into a new ".cvignore"; an existing one
    // is the user's and stays as it is. Input/output failures are dropped; a missing
    // configuration throws NilObjectException.
    void writeIgnoredFilesList();
    // Removes ".cvignore". Catches every failure.
    void removeIgnoredFilesList();
    // Leaves an empty ".cvfolder" in the folder, unless it has one. Takes the path as a
    // delayed call hands it over, and catches every failure, as nothing above that call
    // could handle one.
    static void createCvFolderFile(const QVariant& folderPath) noexcept;

    // Whether a configured folder is the chosen folder's immediate parent, or lies
    // anywhere below the chosen folder. Paths are compared by whole components, by the
    // file system's rule. A missing configuration throws NilObjectException.
    static bool ParentIsACorvelFolder(const QString& chosenPath);
    static bool ChildIsACorvelFolder(const QString& chosenPath);
    bool FolderExistsOnDisk() const;

    // Whether the folder's drive has come down to the folder's minimum free space. False
    // while the folder has no drive or no minimum.
    bool NotEnoughFreeDiskSpace() const;
    // {"sufficient": not NotEnoughFreeDiskSpace()}.
    QVariantMap GetFreeDiskSpaceReport() const;

    QString id;
    QString label;
    QString filesystemType;
    QString path;
    QString type;
    qint64 rescanIntervalS = 0;
    bool ignorePerms = false;
    bool autoNormalize = false;
    qint64 copiers = 0;
    qint64 pullers = 0;
    qint64 hashers = 0;
    QString order;
    bool ignoreDelete = false;
    qint64 scanProgressIntervalS = 0;
    qint64 pullerSleepS = 0;
    qint64 pullerPauseS = 0;
    qint64 maxConflicts = 0;
    bool disableSparseFiles = false;
    bool disableTempIndexes = false;
    bool paused = false;
    qint64 weakHashThresholdPct = 0;
    QList<FolderDevice> devices;
    std::optional<MinDiskFree> minDiskFree;
    std::optional<FolderVersioning> versioning;
    std::shared_ptr<Drive> drive;
    QVariantMap unknownKeys;

private:
    // attachDrive, when given, is called once the path is read, unless it is empty.
    void read(DictReader reader, const std::function<void()>& attachDrive);
    void attachDrive(const QString& rootPath, QList<std::shared_ptr<Drive>>& drives);
    const MinDiskFree& requireMinDiskFree() const;
    const FolderVersioning& requireVersioning() const;
};

}  // namespace Corvel
