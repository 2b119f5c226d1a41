/*
 * Exercises the folder record: reading a folder from a parsed map, writing it back with GetDict
 * and GetText, adding and removing shared devices by ID in any letter case, and attaching each
 * folder that has a path to a Drive kept in the current Configuration. Constructing a Folder with
 * a path registers drives in corvelApp->config, so init installs a fresh Configuration before each
 * test and cleanup detaches it afterwards, keeping drives from one test out of the next. Volume
 * lookups are checked directly through Platform::VolumeOf and through MountPointFinder, whose
 * batched look-ahead must give the same answers and error texts as looking up each path alone.
 */
#include <QDir>
#include <QFile>
#include <QtTest>

#include "config/configuration.h"
#include "config/folder.h"
#include "config/recordids.h"
#include "core/exceptions.h"
#include "platform/volumes.h"
#include "tests/config/recordtestsupport.h"
#include "tests/support/testmain.h"

using namespace Corvel;
using RecordTestSupport::firstDifference;
using RecordTestSupport::parse;

namespace {

// Two long upper-case device IDs, used where a match that ignores letter case must cover the whole
// ID and not only its start.
constexpr char kDeviceA[] = "AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA";
constexpr char kDeviceB[] = "BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB";

// The smallest map that gives a folder a path, so constructing a Folder from it runs the drive
// lookup.
QVariantMap folderWithPath(const QString& path) {
    return QVariantMap{{QStringLiteral("id"), QStringLiteral("f")}, {QStringLiteral("path"), path}};
}

// Collects the share IDs in list order, so one QCOMPARE checks both order and duplicates.
QStringList shareIDs(const Folder& folder) {
    QStringList ids;
    for (const FolderDevice& device : folder.devices) {
        ids << device.deviceID;
    }
    return ids;
}

}  // namespace

class FolderTest : public QObject {
    Q_OBJECT

private:
    // Owns the configuration for the current test; corvelApp->config only holds the raw pointer,
    // so that pointer must be cleared before this is reset.
    std::unique_ptr<Configuration> mConfig;

private slots:
    void init() {
        mConfig = std::make_unique<Configuration>();
        // Folder construction registers drives through the global configuration, so the global
        // must point at this test's instance before any folder is made.
        corvelApp->config = mConfig.get();
    }

    void cleanup() {
        // Cleared first, so the global never points at a destroyed Configuration between this
        // reset and the next init.
        corvelApp->config = nullptr;
        mConfig.reset();
    }

    // One key of the folder as written back, for a folder read from the given object.
    void readAndWriteBack_data() {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("label defaults to the id")
            << QByteArray(R"({"id": "abc"})") << "label" << QByteArray(R"("abc")");
        QTest::newRow("an empty label stays empty")
            << QByteArray(R"({"id": "abc", "label": ""})") << "label" << QByteArray(R"("")");
        QTest::newRow("null text reads as empty")
            << QByteArray(R"({"id": "abc", "label": null})") << "label" << QByteArray(R"("")");
        QTest::newRow("null flag reads as false")
            << QByteArray(R"({"autoNormalize": null})") << "autoNormalize" << QByteArray("false");
        // Whole numbers are truncated towards zero: 90.7 gives 90, and -3.7 gives -3 rather than
        // the -4 that flooring would give.
        QTest::newRow("fraction dropped")
            << QByteArray(R"({"rescanIntervalS": 90.7})") << "rescanIntervalS" << QByteArray("90");
        QTest::newRow("negative fraction towards zero")
            << QByteArray(R"({"maxConflicts": -3.7})") << "maxConflicts" << QByteArray("-3");
        // A minimum with only a unit gets value 1, and one with only a value gets unit %, keeping
        // the fraction 5.9.
        QTest::newRow("minimum with unit only")
            << QByteArray(R"({"minDiskFree": {"unit": "GB"}})") << "minDiskFree"
            << QByteArray(R"({"unit": "GB", "value": 1})");
        QTest::newRow("minimum keeps its fraction")
            << QByteArray(R"({"minDiskFree": {"value": 5.9}})") << "minDiskFree"
            << QByteArray(R"({"unit": "%", "value": 5.9})");
        QTest::newRow("minimum keeps its unknown keys")
            << QByteArray(R"({"minDiskFree": {"unit": "kB", "value": 9, "x": [1]}})")
            << "minDiskFree" << QByteArray(R"({"unit": "kB", "value": 9, "x": [1]})");
        // Missing params are filled per type and written as text: simple gets keep, staggered gets
        // cleanInterval, maxAge and versionsPath, and trashcan gets cleanoutDays.
        QTest::newRow("versioning without params")
            << QByteArray(R"({"versioning": {"type": "simple"}})") << "versioning"
            << QByteArray(R"({"type": "simple", "params": {"keep": ""}})");
        QTest::newRow("staggered defaults")
            << QByteArray(R"({"versioning": {"type": "staggered", "params": {}}})") << "versioning"
            << QByteArray(R"({"type": "staggered", "params":
                 {"cleanInterval": "3600", "maxAge": "31536000", "versionsPath": ""}})");
        QTest::newRow("trashcan default")
            << QByteArray(R"({"versioning": {"type": "trashcan", "params": {}}})") << "versioning"
            << QByteArray(R"({"type": "trashcan", "params": {"cleanoutDays": "1"}})");
        // The type is matched in any letter case, so Simple still has its number 7 turned into the
        // text "7", while the trashcan key cleanoutDays passes through untouched.
        QTest::newRow("type in other letter case, number as text, other type's params kept")
            << QByteArray(
                   R"({"versioning": {"type": "Simple", "params": {"keep": 7, "cleanoutDays": "3"}}})")
            << "versioning"
            << QByteArray(R"({"type": "Simple", "params": {"keep": "7", "cleanoutDays": "3"}})");
        QTest::newRow("unknown type keeps the params it came with")
            << QByteArray(R"({"versioning": {"type": "custom", "params": {"keep": "3"}}})")
            << "versioning" << QByteArray(R"({"type": "custom", "params": {"keep": "3"}})");
        // A type that is not recognised gets no filled-in params.
        QTest::newRow("unknown type gets no defaults")
            << QByteArray(R"({"versioning": {"type": "custom", "params": {}}})") << "versioning"
            << QByteArray(R"({"type": "custom", "params": {}})");
        QTest::newRow("unknown versioning and params keys kept")
            << QByteArray(
                   R"({"versioning": {"type": "", "fsPath": "/v", "params": {"fsType": "basic"}}})")
            << "versioning"
            << QByteArray(R"({"type": "", "fsPath": "/v", "params": {"fsType": "basic"}})");
        // Each share is written with an introducedBy key, empty when the input had none.
        QTest::newRow("share without introducer")
            << QByteArray(R"({"devices": [{"deviceID": "X"}]})") << "devices"
            << QByteArray(R"([{"deviceID": "X", "introducedBy": ""}])");
        QTest::newRow("share keeps its unknown keys")
            << QByteArray(R"({"devices": [{"deviceID": "X", "encryptionPassword": "p"}]})")
            << "devices"
            << QByteArray(R"([{"deviceID": "X", "introducedBy": "", "encryptionPassword": "p"}])");
        QTest::newRow("null shares read as none")
            << QByteArray(R"({"devices": null})") << "devices" << QByteArray("[]");
        // A key the folder does not model survives the round trip with its value unchanged.
        QTest::newRow("unknown folder key kept")
            << QByteArray(R"({"fsWatcherDelayS": 10})") << "fsWatcherDelayS" << QByteArray("10");
    }

    // Only the key named in the row is compared, so each row checks one rule without restating the
    // whole folder.
    void readAndWriteBack() {
        QFETCH(QByteArray, folder);
        QFETCH(QString, key);
        QFETCH(QByteArray, expected);

        const QVariantMap written = Folder(parse(folder)).GetDict();
        // Wrapping the expected text in an object lets bare values such as numbers and strings
        // parse, because QJsonDocument::fromJson needs an object or array at the top.
        const QJsonValue expectedValue =
            QJsonDocument::fromJson("{\"v\": " + expected + "}").object().value(u"v");
        // A malformed expected value would read as Undefined and give a misleading difference, so
        // it fails here first.
        QVERIFY2(expectedValue.type() != QJsonValue::Undefined, "expected value does not parse");
        // An empty result means the two values match; otherwise the text names the first
        // difference and becomes the failure message.
        const QString difference =
            firstDifference(QJsonObject::fromVariantMap(written).value(key), expectedValue);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void editedFolderReadsBackWhatWasWritten() {
        const QVariantMap original = parse(R"({
            "id": "x1", "label": "Work", "path": "/srv/w", "type": "sendonly",
            "devices": [{"deviceID": "B", "introducedBy": "A"}, {"deviceID": "A"}],
            "rescanIntervalS": 7, "maxConflicts": 3, "paused": true, "order": "newestFirst",
            "minDiskFree": {"unit": "MB", "value": 700},
            "versioning": {"type": "external", "params": {"command": "archive %FILE_PATH%"}},
            "fsWatcherEnabled": false})");
        // Writing and then building a new folder through MakeFolderFromDictionary from that output
        // must write back the very same map.
        const QVariantMap written = Folder(original).GetDict();
        const std::shared_ptr<Folder> edited = Folder::MakeFolderFromDictionary(written);

        const QString difference = firstDifference(edited->GetDict(), written);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // Shares keep the order they were given in, not a sorted one.
        QCOMPARE(shareIDs(*edited), QStringList({"B", "A"}));
        // The folder made from the dictionary has no drive, so the single drive in the
        // configuration is the one added when original was constructed with path /srv/w.
        QVERIFY(!edited->drive);
        QCOMPARE(mConfig->drives.size(), 1);
    }

    void bareRecordCannotBeWritten() {
        // A default-constructed folder has no sub-records and no drive, and writing it throws
        // NilObjectException instead of giving partial output.
        Folder bare;
        QVERIFY(!bare.minDiskFree && !bare.versioning && !bare.drive);
        // Unlike a folder read from an empty map, which writes rescanIntervalS as 60, the bare
        // record holds 0.
        QCOMPARE(bare.rescanIntervalS, 0);
        QVERIFY_THROWS_EXCEPTION(NilObjectException, bare.GetDict());
        QVERIFY_THROWS_EXCEPTION(NilObjectException, bare.GetText());
    }

    void addDevice() {
        Folder folder(
            parse(R"({"devices": [{"deviceID": "A"}, {"deviceID": "B"}, {"deviceID": "C"}]})"));
        // Adding an ID that is already shared changes nothing: B keeps its empty introducer, and
        // the list keeps its length.
        folder.AddDevice(QStringLiteral("B"), QStringLiteral("someone"), {});
        // IDs are matched in any letter case, so "c" counts as the existing "C".
        folder.AddDevice(QStringLiteral("c"), QString(), {});
        QCOMPARE(shareIDs(folder), QStringList({"A", "B", "C"}));
        QCOMPARE(folder.devices.at(1).introducedBy, QString());

        // A new ID is appended at the end, together with the introducer it was given.
        folder.AddDevice(QStringLiteral("D"), QStringLiteral("A"), {});
        QCOMPARE(shareIDs(folder), QStringList({"A", "B", "C", "D"}));
        QCOMPARE(folder.devices.last().introducedBy, QStringLiteral("A"));
        QVERIFY(folder.IsSharedWithDevice(QStringLiteral("d"), {}));
        QVERIFY(!folder.IsSharedWithDevice(QStringLiteral("E"), {}));
        // An empty folder is shared with no one, not even the empty ID.
        QVERIFY(!Folder(QVariantMap()).IsSharedWithDevice(QString(), {}));
    }

    void removeDevice_data() {
        QTest::addColumn<QStringList>("shares");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QStringList>("left");

        QTest::newRow("middle") << QStringList{"A", "B", "C"} << "B" << QStringList{"A", "C"};
        QTest::newRow("first") << QStringList{"A", "B", "C", "D", "E"} << "A"
                               << QStringList{"B", "C", "D", "E"};
        QTest::newRow("last") << QStringList{"A", "B", "C", "D", "E"} << "E"
                              << QStringList{"A", "B", "C", "D"};
        // Only one entry goes, the later duplicate, so the first "A" keeps its place at the front.
        QTest::newRow("later of two")
            << QStringList{"A", "B", "A", "C"} << "A" << QStringList{"A", "B", "C"};
        // The lower-case form of kDeviceB still removes kDeviceB.
        QTest::newRow("other letter case")
            << QStringList{kDeviceA, kDeviceB} << QString::fromLatin1(kDeviceB).toLower()
            << QStringList{kDeviceA};
        // Removing an ID that is not shared, or removing from an empty list, leaves the list as it
        // was.
        QTest::newRow("not shared") << QStringList{"A", "B"} << "Z" << QStringList{"A", "B"};
        QTest::newRow("no shares") << QStringList{} << "A" << QStringList{};
    }

    void removeDevice() {
        QFETCH(QStringList, shares);
        QFETCH(QString, removed);
        QFETCH(QStringList, left);

        Folder folder(QVariantMap{});
        for (const QString& id : std::as_const(shares)) {
            // Appending directly skips AddDevice, which would refuse a duplicate ID, so lists
            // holding duplicates can be set up.
            folder.devices.append(FolderDevice(id, QString()));  // as read, duplicates kept
        }
        folder.RemoveDevice(removed, {});
        QCOMPARE(shareIDs(folder), left);
    }

    // The ID rule's quick paths give what Qt's comparison of the whole IDs in any letter case
    // gives, also where folding leaves ASCII or a surrogate pair.
    void sameIDInAnyLetterCase_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("same");
        // Both letters lie outside the Basic Multilingual Plane, so each is stored in QString as a
        // surrogate pair, and the two share the same high surrogate.
        const QString deseretCapital = QString::fromUcs4(U"\U00010400");
        const QString deseretSmall = QString::fromUcs4(U"\U00010428");
        QTest::newRow("equal") << "ABC-1"
                               << "ABC-1" << true;
        QTest::newRow("letter case") << "ABC-1"
                                     << "abc-1" << true;
        QTest::newRow("a digit apart after a long common beginning")
            << "ABCDEFG-ABCDEFG-0000001"
            << "abcdefg-ABCDEFG-0000002" << false;
        QTest::newRow("one begins the other") << "ABC"
                                              << "abcd" << false;
        QTest::newRow("empty") << ""
                               << "" << true;
        // The Kelvin sign folds to k, so lowering only ASCII letters would miss this match.
        QTest::newRow("Kelvin sign") << u"\u212A-1"_qs << "k-1" << true;
        QTest::newRow("long s") << u"A\u017F"_qs << "as" << true;
        // Folding is one character to one character, as in Qt's comparison, so ß does not equal
        // "ss".
        QTest::newRow("sharp s is not two") << u"\u00DF"_qs << "ss" << false;
        // Capital sigma, small sigma and final sigma all fold to the same letter.
        QTest::newRow("sigma forms") << u"\u03A3\u03C3"_qs << u"\u03C2\u03A3"_qs << true;
        QTest::newRow("a surrogate pair in two cases")
            << deseretCapital + "x" << deseretSmall + "X" << true;
        // These two capitals differ only in the low half of their surrogate pairs, so a path that
        // compares only part of a pair would wrongly call them equal.
        QTest::newRow("two letters of one script")
            << deseretCapital << QString::fromUcs4(U"\U00010401") << false;
    }

    void sameIDInAnyLetterCase() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, same);
        // Qt's own comparison that ignores case is the reference; SameID must agree with it in
        // both argument orders, and FoldedID must give equal keys exactly when the IDs are the
        // same.
        QCOMPARE(first.compare(second, Qt::CaseInsensitive) == 0, same);
        QCOMPARE(SameID(first, second), same);
        QCOMPARE(SameID(second, first), same);
        QCOMPARE(FoldedID(first) == FoldedID(second), same);
    }

    // The index answers as the walks over the devices do, for its first IDs, which it walks
    // for too, and once it has made its lookups.
    void deviceIndexFollowsTheRule() {
        DeviceList devices;
        // "dev-q" and "DEV-Q" are two devices whose IDs differ only in case, and LAPTOP appears
        // twice, to check which device a lookup returns.
        for (const char* id : {"dev-q", "DEV-Q", "LAPTOP", "Phone", "LAPTOP"}) {
            devices << std::make_shared<Device>(QString::fromUtf8(id), QStringLiteral("name"));
        }
        const DeviceIndex looked(devices);
        // Asking for a missing ID kWalksBeforeLookups times moves looked past its walking phase,
        // so the checks below compare both the walking and the lookup answers with the plain walk
        // in DeviceNamedBy.
        for (int walk = 0; walk < DeviceIndex::kWalksBeforeLookups; ++walk) {
            looked.NamedBy(QStringLiteral("tablet"));
        }
        const QStringList ids{"dev-q", "DEV-Q", "Dev-Q",  "laptop", "LAPTOP",
                              "PHONE", "phone", "tablet", ""};
        for (const QString& id : ids) {
            // A fresh index is still in its walking phase, so it is checked alongside the one that
            // has built its lookups.
            QCOMPARE(DeviceIndex(devices).NamedBy(id), DeviceNamedBy(devices, id));
            QCOMPARE(looked.NamedBy(id), DeviceNamedBy(devices, id));
            QCOMPARE(looked.Key(id), DeviceIndex(devices).Key(id));
            for (const QString& other : ids) {
                QCOMPARE(looked.Same(id, other), SameDevice(devices, id)(other));
            }
        }
        // With duplicates the first match wins: "laptop" gives the device at index 2, not 4, and
        // "Dev-Q" gives "dev-q" at index 0.
        QCOMPARE(looked.NamedBy("laptop"), devices.at(2));
        QCOMPARE(looked.NamedBy("Dev-Q"), devices.at(0));
        // Same is false for IDs that name two different devices, even when they differ only in
        // case, and true for two spellings of one device.
        QVERIFY(!looked.Same("dev-q", "DEV-Q"));
        QVERIFY(looked.Same("Phone", "PHONE"));
    }

    void foldersOnOneVolumeShareOneDrive() {
        QTemporaryDir temp;
        const auto first = std::make_shared<Folder>(folderWithPath(temp.filePath("one")));
        // This path does not exist yet but lies in the same temporary directory, so it must
        // resolve to the same drive as first.
        const auto second =
            std::make_shared<Folder>(folderWithPath(temp.filePath("not/yet/there")));
        const auto elsewhere = std::make_shared<Folder>(folderWithPath(QStringLiteral("/proc/1")));
        const auto noPath = std::make_shared<Folder>(QVariantMap{});

        QVERIFY(first->drive);
        QCOMPARE(second->drive, first->drive);
        QVERIFY(elsewhere->drive && elsewhere->drive != first->drive);
        // A folder without a path gets no drive.
        QVERIFY(!noPath->drive);
        // Each volume gets one drive, kept in the order the volumes were first met.
        QCOMPARE(mConfig->drives, (QList<std::shared_ptr<Drive>>{first->drive, elsewhere->drive}));
        QCOMPARE(elsewhere->drive->path, QStringLiteral("/proc"));
        // totalSize starts at 0.
        QCOMPARE(elsewhere->drive->totalSize, 0);  // the disk status fills it in

        // A drive set before keeps its place when the new path's volume is not known yet.
        first->SetDrive(QStringLiteral("/dev/shm"));
        QCOMPARE(first->drive, second->drive);
        // The failed move registers no third drive.
        QCOMPARE(mConfig->drives.size(), 2);
    }

    void driveAddedBeforeAFailureStays() {
        QVariantMap folder = folderWithPath(QStringLiteral("/proc/1"));
        // A number where the type text is expected makes construction throw, after the path has
        // already registered its drive.
        folder.insert(QStringLiteral("type"), 3);
        QVERIFY_THROWS_EXCEPTION(TypeMismatchException, Folder{folder});
        // The drive is not taken back when construction fails.
        QCOMPARE(mConfig->drives.size(), 1);
    }

    void unusablePaths() {
        // The trace log's directory must exist before initTraceLog opens the file.
        QVERIFY(QDir().mkpath(QFileInfo(App::TraceLogPath()).path()));
        corvelApp->initTraceLog();
        corvelApp->tracingOn = true;

        // The explicit length of 8 keeps the embedded NUL inside the string; without a length the
        // conversion would stop at it.
        const Folder broken(folderWithPath(QString::fromUtf16(u"/srv/a\0b", 8)));
        const Folder relative(folderWithPath(QStringLiteral("relative/folder")));
        corvelApp->tracingOn = false;

        QVERIFY(!broken.drive && !relative.drive);
        QVERIFY(mConfig->drives.isEmpty());
        QFile trace(App::TraceLogPath());
        QVERIFY(trace.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = trace.readAll().split('\n');
        // Splitting one newline-ended line gives two parts, so the NUL path logged one error and
        // the relative path logged nothing.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.first().endsWith(
            "\tERROR: A path cannot hold a NUL character in Corvel.Folder.SetDrive"));

        corvelApp->config = nullptr;
        // With no configuration set, constructing a folder with a path throws NilObjectException.
        QVERIFY_THROWS_EXCEPTION(NilObjectException, Folder{folderWithPath(QStringLiteral("/"))});
    }

    void volumes() {
        const std::optional<Platform::Volume> root = Platform::VolumeOf(QStringLiteral("/"));
        QVERIFY(root);
        QCOMPARE(root->rootPath, QStringLiteral("/"));
        // Here the root volume is named by its full path, and /proc by its last component.
        QCOMPARE(root->name, QStringLiteral("/"));
        QVERIFY(root->totalSize > 0);

        const std::optional<Platform::Volume> proc =
            Platform::VolumeOf(QStringLiteral("/proc/self"));
        QVERIFY(proc);
        QCOMPARE(proc->rootPath, QStringLiteral("/proc"));
        QCOMPARE(proc->name, QStringLiteral("proc"));

        // The "~" is expanded to the home directory, and a path that does not exist yet resolves
        // to the volume of the home directory.
        const auto home = Platform::VolumeOf(QStringLiteral("~/not-there-yet"));
        QVERIFY(home);
        QCOMPARE(home->rootPath, Platform::VolumeOf(QDir::homePath())->rootPath);

        QString error;
        // Relative and empty paths give no volume, and they leave the error text empty.
        QVERIFY(!Platform::VolumeOf(QStringLiteral("a/b"), &error));
        QVERIFY(error.isEmpty());
        QVERIFY(!Platform::VolumeOf(QString(), &error));
        QVERIFY(error.isEmpty());

        // SamePath tells "/a/B" and "/a/b" apart here, so letter case counts.
        QVERIFY(Platform::SamePath(QStringLiteral("/a/B"), QStringLiteral("/a/B")));
        QVERIFY(!Platform::SamePath(QStringLiteral("/a/B"), QStringLiteral("/a/b")));
    }

    // A reading looks up the volumes of all its folders together, reading a folder that holds
    // many of them once; it must find what a look-up of each path on its own finds.
    void mountPointsFoundTogether() {
        QTemporaryDir temp;
        QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("dir")));
        QFile file(temp.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString other = QStringLiteral("/proc/self");  // another volume
        // "elsewhere" links to another volume, "dangling" to a target that does not exist, and
        // "linked" to a directory on the same volume.
        QVERIFY(QFile::link(other, temp.filePath(QStringLiteral("elsewhere"))));
        QVERIFY(QFile::link(temp.filePath(QStringLiteral("gone")),
                            temp.filePath(QStringLiteral("dangling"))));
        QVERIFY(QFile::link(temp.filePath(QStringLiteral("dir")),
                            temp.filePath(QStringLiteral("linked"))));
        QStringList paths;
        for (const char* name : {"dir", "dir/not/yet", "file", "elsewhere", "elsewhere/fd",
                                 "dangling", "dangling/below", "linked", "linked/below", "missing",
                                 "missing/deeper", "dir/../elsewhere", "dir//"}) {
            paths << temp.filePath(QLatin1String(name));
        }
        // ".." above the root is the root.
        for (const QString& name : {QStringLiteral("elsewhere"), QStringLiteral("dir")}) {
            paths << QStringLiteral("/../..") + temp.filePath(name);
        }
        // "/..proc" is a name that begins with dots, not a step up to the parent.
        paths << QStringLiteral("/..") << QStringLiteral("/../proc/self")
              << QStringLiteral("/proc/../../proc/1") << QStringLiteral("/..proc");
        paths << QStringLiteral("/") << QStringLiteral("/proc/1") << QStringLiteral("~")
              << QStringLiteral("~/not-there-yet") << QStringLiteral("relative/folder") << QString()
              << QString::fromUtf16(u"/srv/a\0b", 8);

        // The first pass looks up each path on its own and the second looks ahead over them all,
        // and both must match VolumeOf, error text included.
        for (const bool lookAhead : {false, true}) {
            Platform::MountPointFinder finder;
            if (lookAhead) {
                finder.LookAhead(paths);
            }
            for (const QString& path : std::as_const(paths)) {
                QString expectedError;
                const std::optional<Platform::Volume> volume =
                    Platform::VolumeOf(path, &expectedError);
                QString error;
                const std::optional<QString> found = finder.MountPointOf(path, &error);
                const QString row = path + (lookAhead ? QStringLiteral(", looked ahead")
                                                      : QStringLiteral(", one by one"));
                QVERIFY2(found.has_value() == volume.has_value(), qPrintable(row));
                if (volume) {
                    QVERIFY2(*found == volume->rootPath, qPrintable(row));
                }
                QVERIFY2(error == expectedError, qPrintable(row));
            }
        }
        // The link is followed, so "elsewhere" reports /proc rather than the temporary directory's
        // volume.
        QCOMPARE(Platform::VolumeOf(temp.filePath(QStringLiteral("elsewhere")))->rootPath,
                 QStringLiteral("/proc"));
        QCOMPARE(Platform::MountPointFinder().MountPointOf(QStringLiteral("/../proc/self")),
                 QStringLiteral("/proc"));
    }

    void textDump() {
        const Folder folder(parse(R"({
            "id": "wq4fa-7xkzt", "label": "", "path": "/srv/docs", "type": "sendreceive",
            "devices": [{"deviceID": "A", "introducedBy": "C"}, {"deviceID": "B"}],
            "maxConflicts": -1, "paused": true, "order": "alphabetic",
            "minDiskFree": {"unit": "kB", "value": 500},
            "versioning": {"type": "staggered", "params": {"maxAge": "60", "keep": "3"}}})"));
        // Keys absent from the input print their defaults, such as rescanIntervalS 60 and
        // weakHashThresholdPct 25; flags print as True or False; staggered prints only its own
        // params, so keep is left out; and the versioning block ends with an empty line.
        const QString expected = QStringLiteral(
            "id: \twq4fa-7xkzt\n"
            "label: \t\n"
            "filesystemType: \tbasic\n"
            "path: \t/srv/docs\n"
            "type: \tsendreceive\n"
            "devices: \n"
            "\tdeviceID: \tA\n"
            "\tintroducedBy: \tC\n"
            "\tdeviceID: \tB\n"
            "\tintroducedBy: \t\n"
            "rescanIntervalS: \t60\n"
            "ignorePerms: \tFalse\n"
            "autoNormalize: \tTrue\n"
            "minDiskFree: \n"
            "\tunit: \tkB\n"
            "\tvalue: \t500\n"
            "versioning: \n"
            "\tcleanInterval: \t3600\n"
            "\tmaxAge: \t60\n"
            "\tversionsPath: \t\n"
            "\n"
            "copiers: \t0\n"
            "pullers: \t0\n"
            "hashers: \t0\n"
            "ignoreDelete: \tFalse\n"
            "scanProgressIntervalS: \t0\n"
            "pullerSleepS: \t0\n"
            "pullerPauseS: \t0\n"
            "maxConflicts: \t-1\n"
            "disableSparseFiles: \tFalse\n"
            "disableTempIndexes: \tFalse\n"
            "paused: \tTrue\n"
            "weakHashThresholdPct: \t25");
        QCOMPARE(folder.GetText(), expected);

        // A folder read from an empty map still prints every key in 26 lines; with no versioning
        // type the heading is followed only by the block's empty line.
        const QStringList plain = Folder(QVariantMap{}).GetText().split(u'\n');
        QCOMPARE(plain.size(), 26);
        QCOMPARE(plain.at(12), QStringLiteral("versioning: "));
        QCOMPARE(plain.at(13), QString());
        QCOMPARE(plain.at(14), QStringLiteral("copiers: \t0"));
    }

    void versioningParameters() {
        FolderVersioning simple(QStringLiteral("simple"));
        QCOMPARE(simple.GetText(), QStringLiteral("\tkeep: \t\n"));
        simple.SetParams(QVariantMap{{QStringLiteral("keep"), QStringLiteral("9")}});
        // An empty map leaves the earlier keep in place, so keys left out of SetParams keep their
        // values.
        simple.SetParams(QVariantMap{});
        QCOMPARE(simple.GetText(), QStringLiteral("\tkeep: \t9\n"));
        // Simple versioning does not fill cleanoutDays.
        QCOMPARE(simple.params.cleanoutDays, QString());

        // cleanoutDays given as the number 30 is stored and printed as the text "30".
        FolderVersioning trashcan(QStringLiteral("trashcan"),
                                  QVariantMap{{QStringLiteral("cleanoutDays"), 30},
                                              {QStringLiteral("keep"), QStringLiteral("7")}});
        trashcan.SetParams(QVariantMap{{QStringLiteral("keep"), QStringLiteral("2")}});
        QCOMPARE(trashcan.params.keep, QStringLiteral("2"));
        // keep is stored as "2", but GetText prints only the params of the trashcan type.
        QCOMPARE(trashcan.GetText(), QStringLiteral("\tcleanoutDays: \t30\n"));
        // A versioning with no type prints nothing.
        QCOMPARE(FolderVersioning().GetText(), QString());
        // A list cannot be turned into param text, so SetParams throws TypeMismatchException.
        QVERIFY_THROWS_EXCEPTION(
            TypeMismatchException,
            trashcan.SetParams(QVariantMap{{QStringLiteral("keep"), QVariantList{}}}));
    }
};

CORVEL_TEST_MAIN(FolderTest)
#include "tst_folder.moc"
