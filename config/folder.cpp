/*
 * Reads a folder record of the daemon's configuration through DictReader, from a variant map or a
 * parsed JSON object, giving each field its default when the key is absent. It writes the record
 * back through PutFields into either field writer, or as lines for people to read. The variant-map
 * constructor hands read a callback that runs SetDrive once the path is known. SetDrive resolves
 * the path's mount point, and attachDrive shares a Drive from the given list or adds one when none
 * matches. Because read always sets minDiskFree and versioning, only a default-constructed record
 * makes GetDict or GetText throw.
 */
#include "config/folder.h"

#include "config/configuration.h"
#include "config/jsonreaders.h"
#include "config/recordfields.h"
#include "config/recordids.h"
#include "config/recordtext.h"
#include "core/app.h"
#include "core/exceptions.h"
#include "core/extensions.h"
#include "platform/volumes.h"

namespace Corvel {

namespace {

// When the finder reports an error, its text is traced and nullopt returned even if a root came
// back, so callers leave the drive untouched; a nullopt root without an error also passes through
// as nullopt.
std::optional<QString> mountPointOfFolder(const QString& folderPath,
                                          Platform::MountPointFinder& mountPoints) {
    QString error;
    std::optional<QString> rootPath = mountPoints.MountPointOf(folderPath, &error);
    if (!error.isEmpty()) {
        Trace(QStringLiteral("ERROR: ") + error + QStringLiteral(" in Corvel.Folder.SetDrive"));
        return std::nullopt;
    }
    return rootPath;
}

}  // namespace

Folder::Folder(const QVariantMap& dict) {
    // The callback captures this, so it sees the path read just before it runs, and attaches
    // through the configuration held by corvelApp.
    read(DictReader(dict), [this] { SetDrive(path); });
}

Folder::Folder(const QJsonObject& object) {
    read(DictReader(object), {});
}

std::shared_ptr<Folder> Folder::MakeFolderFromDictionary(const QVariantMap& dict) {
    auto folder = std::make_shared<Folder>();
    folder->read(DictReader(dict), {});
    return folder;
}

// Each getter takes the key and a default for an absent key; label defaults to the id read just
// before, so a record with id "abc" and no label gets label "abc".
void Folder::read(DictReader reader, const std::function<void()>& attachDrive) {
    id = reader.Text(QStringLiteral("id"));
    label = reader.Text(QStringLiteral("label"), id);
    filesystemType = reader.Text(QStringLiteral("filesystemType"), QStringLiteral("basic"));
    path = reader.Text(QStringLiteral("path"));
    if (attachDrive && !path.isEmpty()) {
        attachDrive();
    }
    type = reader.Text(QStringLiteral("type"), QStringLiteral("readwrite"));
    rescanIntervalS = reader.Integer(QStringLiteral("rescanIntervalS"), 60);
    ignorePerms = reader.Boolean(QStringLiteral("ignorePerms"), false);
    autoNormalize = reader.Boolean(QStringLiteral("autoNormalize"), true);
    copiers = reader.Integer(QStringLiteral("copiers"), 0);
    pullers = reader.Integer(QStringLiteral("pullers"), 0);
    hashers = reader.Integer(QStringLiteral("hashers"), 0);
    order = reader.Text(QStringLiteral("order"), QStringLiteral("random"));
    ignoreDelete = reader.Boolean(QStringLiteral("ignoreDelete"), false);
    scanProgressIntervalS = reader.Integer(QStringLiteral("scanProgressIntervalS"), 0);
    pullerSleepS = reader.Integer(QStringLiteral("pullerSleepS"), 0);
    pullerPauseS = reader.Integer(QStringLiteral("pullerPauseS"), 0);
    maxConflicts = reader.Integer(QStringLiteral("maxConflicts"), -1);
    disableSparseFiles = reader.Boolean(QStringLiteral("disableSparseFiles"), false);
    disableTempIndexes = reader.Boolean(QStringLiteral("disableTempIndexes"), false);
    paused = reader.Boolean(QStringLiteral("paused"), false);
    weakHashThresholdPct = reader.Integer(QStringLiteral("weakHashThresholdPct"), 25);

    // Each share keeps its own unread keys, so GetDict can write them back.
    QList<DictReader> shares = reader.Objects(QStringLiteral("devices"));
    devices.reserve(shares.size());
    for (DictReader& share : shares) {
        FolderDevice device(share.Text(QStringLiteral("deviceID")),
                            share.Text(QStringLiteral("introducedBy")));
        device.unknownKeys = share.Unread();
        devices.append(std::move(device));
    }

    // An absent minDiskFree gives 1 percent, so every read record has a minimum.
    MinDiskFree minimum(QStringLiteral("%"), 1);
    if (auto object = reader.Object(QStringLiteral("minDiskFree"))) {
        minimum.Read(std::move(*object));
    }
    minDiskFree = std::move(minimum);

    // An absent versioning object still leaves an empty FolderVersioning in place, never nullopt;
    // params are set only when present.
    FolderVersioning folderVersioning;
    if (auto versioningReader = reader.Object(QStringLiteral("versioning"))) {
        folderVersioning.type = versioningReader->Text(QStringLiteral("type"));
        if (auto params = versioningReader->Object(QStringLiteral("params"))) {
            folderVersioning.params = FolderVersioningParams(std::move(*params));
        }
        folderVersioning.unknownKeys = versioningReader->Unread();
    }
    versioning = std::move(folderVersioning);

    // Must stay last: Unread gives the keys that no earlier call read.
    unknownKeys = reader.Unread();
}

// Throws only for a record that read never filled, such as one from the default constructor.
const MinDiskFree& Folder::requireMinDiskFree() const {
    if (!minDiskFree) {
        throw NilObjectException(QStringLiteral("The folder has no minimum free disk space"));
    }
    return *minDiskFree;
}

const FolderVersioning& Folder::requireVersioning() const {
    if (!versioning) {
        throw NilObjectException(QStringLiteral("The folder has no versioning"));
    }
    return *versioning;
}

QVariantMap Folder::GetDict() const {
    // The writer starts from the unknown keys, so the returned map holds them beside the known
    // ones.
    DictFields fields(unknownKeys);
    PutFields(fields);
    return fields.Take();
}

template <class Fields>
void Folder::PutFields(Fields& fields) const {
    // In key order, which writes the JSON of a post straight through.
    fields.Boolean(QStringLiteral("autoNormalize"), autoNormalize);
    fields.Integer(QStringLiteral("copiers"), copiers);
    fields.Objects(QStringLiteral("devices"), devices);
    fields.Boolean(QStringLiteral("disableSparseFiles"), disableSparseFiles);
    fields.Boolean(QStringLiteral("disableTempIndexes"), disableTempIndexes);
    fields.Text(QStringLiteral("filesystemType"), filesystemType);
    fields.Integer(QStringLiteral("hashers"), hashers);
    fields.Text(QStringLiteral("id"), id);
    fields.Boolean(QStringLiteral("ignoreDelete"), ignoreDelete);
    fields.Boolean(QStringLiteral("ignorePerms"), ignorePerms);
    fields.Text(QStringLiteral("label"), label);
    fields.Integer(QStringLiteral("maxConflicts"), maxConflicts);
    // Throws midway when there is no minimum, after the keys before it were already put into
    // fields.
    fields.Object(QStringLiteral("minDiskFree"), requireMinDiskFree());
    fields.Text(QStringLiteral("order"), order);
    fields.Text(QStringLiteral("path"), path);
    fields.Boolean(QStringLiteral("paused"), paused);
    fields.Integer(QStringLiteral("pullerPauseS"), pullerPauseS);
    fields.Integer(QStringLiteral("pullerSleepS"), pullerSleepS);
    fields.Integer(QStringLiteral("pullers"), pullers);
    fields.Integer(QStringLiteral("rescanIntervalS"), rescanIntervalS);
    fields.Integer(QStringLiteral("scanProgressIntervalS"), scanProgressIntervalS);
    fields.Text(QStringLiteral("type"), type);
    fields.Object(QStringLiteral("versioning"), requireVersioning());
    fields.Integer(QStringLiteral("weakHashThresholdPct"), weakHashThresholdPct);
}

// The template body lives only in this file, so these two are the only writer types that link.
template void Folder::PutFields(DictFields&) const;
template void Folder::PutFields(JsonFields&) const;

QString Folder::GetText() const {
    // Both are fetched first, so a missing one throws before any text is built.
    const MinDiskFree& minimum = requireMinDiskFree();
    const FolderVersioning& folderVersioning = requireVersioning();
    const auto subLine = [](const char* key, const QString& value) {
        return u'\t' + SettingText(key, value);
    };
    const auto number = [](qint64 value) { return QString::number(value); };

    QStringList lines{
        SettingText("id", id),
        SettingText("label", label),
        SettingText("filesystemType", filesystemType),
        SettingText("path", path),
        SettingText("type", type),
        QStringLiteral("devices: "),
    };
    // Each share adds two tab-indented lines under "devices: ", deviceID then introducedBy; with
    // no shares that heading stands alone.
    for (const FolderDevice& device : devices) {
        lines << subLine("deviceID", device.deviceID)
              << subLine("introducedBy", device.introducedBy);
    }
    lines += QStringList{
        SettingText("rescanIntervalS", number(rescanIntervalS)),
        SettingText("ignorePerms", BooleanText(ignorePerms)),
        SettingText("autoNormalize", BooleanText(autoNormalize)),
        QStringLiteral("minDiskFree: "),
        subLine("unit", minimum.unit),
        subLine("value", minimum.ValueText()),
        QStringLiteral("versioning: "),
        // Ends with its own line end, so an empty line always follows the parameters.
        folderVersioning.GetText(),
        SettingText("copiers", number(copiers)),
        SettingText("pullers", number(pullers)),
        SettingText("hashers", number(hashers)),
        SettingText("ignoreDelete", BooleanText(ignoreDelete)),
        SettingText("scanProgressIntervalS", number(scanProgressIntervalS)),
        SettingText("pullerSleepS", number(pullerSleepS)),
        SettingText("pullerPauseS", number(pullerPauseS)),
        SettingText("maxConflicts", number(maxConflicts)),
        SettingText("disableSparseFiles", BooleanText(disableSparseFiles)),
        SettingText("disableTempIndexes", BooleanText(disableTempIndexes)),
        SettingText("paused", BooleanText(paused)),
        SettingText("weakHashThresholdPct", number(weakHashThresholdPct)),
    };
    // Joined with CR(), so the last line has no line end of its own.
    return lines.join(CR());
}

void Folder::AddDevice(const QString& deviceID, const QString& introducedBy,
                       const DeviceList& listed) {
    // An ID that names an already shared device through another of its IDs adds nothing either,
    // since SameDevice matches through the listed devices.
    if (!IsSharedWithDevice(deviceID, listed)) {
        devices.append(FolderDevice(deviceID, introducedBy));
    }
}

bool Folder::IsSharedWithDevice(const QString& deviceID, const DeviceList& listed) const {
    // The matcher is built once for the ID and tested on each share's ID; no shares gives false.
    const SameDevice named(listed, deviceID);
    return std::any_of(devices.cbegin(), devices.cend(),
                       [&named](const FolderDevice& share) { return named(share.deviceID); });
}

void Folder::RemoveDevice(const QString& deviceID, const DeviceList& listed) {
    const auto found = FindByID(
        devices.rbegin(), devices.rend(), deviceID,
        [](const FolderDevice& share) -> const QString& { return share.deviceID; },
        SameDevice(listed, deviceID));
    if (found != devices.rend()) {
        // A reverse iterator's base points one past its element, so std::next(found).base() is the
        // found share itself: with found at index 2 of 4, found.base() is index 3 and
        // std::next(found).base() is index 2.
        devices.erase(std::next(found).base());
    }
}

void Folder::SetDrive(const QString& folderPath) {
    // A fresh finder for each call; readers attaching many folders use the overload that takes
    // one.
    Platform::MountPointFinder mountPoints;
    const std::optional<QString> rootPath = mountPointOfFolder(folderPath, mountPoints);
    // Returning here, before the app check, means a missing configuration throws only when a mount
    // point was found.
    if (!rootPath) {
        return;
    }
    App* app = corvelApp;
    if (!app || !app->config) {
        throw NilObjectException(QStringLiteral("There is no configuration to hold the drive"));
    }
    attachDrive(*rootPath, app->config->drives);
}

void Folder::SetDrive(const QString& folderPath, QList<std::shared_ptr<Drive>>& drives,
                      Platform::MountPointFinder& mountPoints) {
    if (const std::optional<QString> rootPath = mountPointOfFolder(folderPath, mountPoints)) {
        attachDrive(*rootPath, drives);
    }
}

void Folder::attachDrive(const QString& rootPath, QList<std::shared_ptr<Drive>>& drives) {
    // The first drive whose path names the same root by SamePath is shared, so a second folder on
    // a volume already in the list takes that drive and both see one set of sizes.
    for (const std::shared_ptr<Drive>& known : std::as_const(drives)) {
        if (Platform::SamePath(known->path, rootPath)) {
            drive = known;
            return;
        }
    }
    // With no match, a drive the folder already holds is kept and the list is left as it is.
    if (drive) {
        return;
    }
    // Appended so later folders on the same volume find and share it.
    drive = std::make_shared<Drive>(Platform::MountedVolume(rootPath));
    drives.append(drive);
}

}  // namespace Corvel
