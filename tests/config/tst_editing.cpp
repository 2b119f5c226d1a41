/*
 * Exercises the Configuration singleton's editing methods against a fixture daemon. Each test
 * starts from a loaded document, applies an edit, and checks the model, the notifications
 * observers received, the POSTs the daemon logged and the marker files on a temporary disk. init
 * restarts the fixture, creates the folders One and Two in a fresh QTemporaryDir and loads the
 * f1/f2 document; the recorder is then cleared so only the edit's own notifications count, and
 * cleanup waits until nothing is in flight. Data-driven tests carry edits as Edit callables
 * registered for QFETCH. Several cases script slow, failing or dropped readings, to check that an
 * edit made before a reading arrives ends on top of it and touches only the record whose ID it
 * names exactly.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "config/configuration.h"
#include "core/app.h"
#include "core/texts.h"
#include "tests/config/recordtestsupport.h"
#include "tests/config/servicetestsupport.h"
#include "tests/support/recordingpresenter.h"
#include "tests/support/testmain.h"

using namespace Corvel;
using namespace ServiceTestSupport;

namespace {

using Edit = std::function<void(Configuration*)>;

// The model's share IDs of a folder, in share order. The folder must exist in the model, because
// GetFolderByID's result is dereferenced directly.
QStringList shareIDs(const QString& folderID) {
    QStringList ids;
    for (const FolderDevice& share : config()->GetFolderByID(folderID)->devices) {
        ids << share.deviceID;
    }
    return ids;
}

// "<id> <label> [<shares>]" per folder, "--", then "<id> <name>" per device, of a document.
QStringList recordLines(const QJsonObject& held) {
    QStringList lines;
    // For example, folder f1 labelled One and shared with DEV-A gives "f1 One [DEV-A]", and an
    // unshared folder gives "f1 One []" because joining an empty list yields nothing between the
    // brackets.
    for (const QJsonValue& folder : held.value(QStringLiteral("folders")).toArray()) {
        QStringList ids;
        for (const QJsonValue& share : folder[QStringLiteral("devices")].toArray()) {
            ids << share[QStringLiteral("deviceID")].toString();
        }
        lines << folder[QStringLiteral("id")].toString() + u' ' +
                     folder[QStringLiteral("label")].toString() + QStringLiteral(" [") +
                     ids.join(u' ') + u']';
    }
    // The separator lets a single list describe folders and devices together, so one QCOMPARE
    // covers both sections of a record set.
    lines << QStringLiteral("--");
    for (const QJsonValue& device : held.value(QStringLiteral("devices")).toArray()) {
        lines << device[QStringLiteral("deviceID")].toString() + u' ' +
                     device[QStringLiteral("name")].toString();
    }
    return lines;
}

// Replace Folder with the folder as the model holds it, labelled "Edited".
Edit replacedAsEdited(const QString& folderID) {
    // GetFolderByID runs when the edit is applied, not when the data row is built. The dictionary
    // therefore holds the model's fields at that moment, shares included, and only the label is
    // changed before the replace.
    return [folderID](Configuration* config) {
        QVariantMap dict = config->GetFolderByID(folderID)->GetDict();
        dict.insert(QStringLiteral("label"), QStringLiteral("Edited"));
        config->ReplaceFolder(dict);
    };
}

// Notes whether the configuration had a request in flight as each notification came.
class OrderRecorder : public Recorder {
public:
    QList<bool> busy;
    void Update(const QVariantMap& data) override {
        // busy is read before passing the data on, so busy[i] tells whether a POST was already in
        // flight when notification i arrived; notifyAndPost expects false for the first.
        busy << (config()->state() == States::Busy);
        Recorder::Update(data);
    }
};

}  // namespace

// Registers the callable type so QTest data columns can hold edits and QFETCH can take them out
// again.
Q_DECLARE_METATYPE(Edit)

class EditingTest : public QObject {
    Q_OBJECT

private:
    // Owns the fixture daemon and its request log. init starts it again for each test, and load
    // clears the log after each document is read.
    DaemonFixture mFixture;
    // Registered once for the whole run; only its lists are cleared in init, so counts cover a
    // single test's edits.
    OrderRecorder mRecorder;
    // A fresh temporary directory for each test holds the folder paths, so marker files from one
    // test never reach the next. Replacing the pointer removes the previous directory.
    std::unique_ptr<QTemporaryDir> mDisk;

    QString diskPath(const QString& name) const { return mDisk->filePath(name); }
    static bool exists(const QString& path) { return QFileInfo::exists(path); }

    // f1 and f2 on their own folders, shared with A and B; C ignored; folder "gone" ignored.
    void loadFixture() {
        // f2's shares list B before A and include C, which is ignored and not a listed device.
        // deleteDeviceUnsharesEveryFolder and updateDeviceIDRenamesItsShares depend on that order
        // and on the unlisted C.
        QJsonObject doc = document(
            {folder(QStringLiteral("f1"), diskPath("One"), {kDeviceA}),
             folder(QStringLiteral("f2"), diskPath("Two"), {kDeviceB, kDeviceA, kDeviceC})},
            {device(kDeviceA), device(kDeviceB)}, {kDeviceC});
        // An ignored folder ID with no folder behind it, so IgnoreFolder and AddIgnoredFolders can
        // be checked to do nothing for it.
        doc.insert(QStringLiteral("ignoredFolders"), QJsonArray{QStringLiteral("gone")});
        mFixture.load(doc);
    }

    // A failing QVERIFY returns from this helper only; the failure is still recorded against the
    // running test.
    void waitForSettled() { QVERIFY(settle()); }

    // Makes the edit, notifies and posts as its window would; once all is settled, the model
    // and the daemon hold the records (recordLines).
    void editAndCompareRecords(const Edit& edit, const QStringList& records) {
        edit(config());
        // Notifying and then posting, in that order, follows a window's save. The records are
        // compared only after settling, because a reading the caller scripted may still be pending
        // and the edit must hold on top of it.
        config()->ForceNotifyObservers();
        config()->PostConfiguration();
        waitForSettled();
        // At least one POST shows the edit left the model and reached the daemon.
        QVERIFY(!mFixture.configPosts().isEmpty());
        // Both sides must hold the records: an edit kept locally but missing from the post fails
        // the daemon check, and one posted but overwritten by a reading fails the model check.
        QCOMPARE(recordLines(QJsonObject::fromVariantMap(config()->GetDict())), records);
        QCOMPARE(recordLines(mFixture.daemon.config()), records);
    }

private slots:
    // The singleton is shared by every test, so the recorder is registered only here and merely
    // reset in init.
    void initTestCase() { config()->RegisterObserver(&mRecorder); }

    void init() {
        // start makes the fixture daemon the app's daemon and shortens the retry and marker-file
        // delays to the kRetry and kMarkerFileDelayMs values.
        QVERIFY(mFixture.start());
        mDisk = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(mDisk->path()).mkpath(QStringLiteral("One")));
        QVERIFY(QDir(mDisk->path()).mkpath(QStringLiteral("Two")));
        // The recorder is cleared after loading, so notifications caused by the load itself never
        // count toward an edit.
        loadFixture();
        mRecorder.received.clear();
        mRecorder.busy.clear();
    }

    // Waiting here keeps a test's retries or pending posts from spilling into the next test's
    // init.
    void cleanup() { waitForSettled(); }

    // Which edits tell the observers and which send the model to the daemon, in that order.
    void notifyAndPost_data() {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<int>("notifications");
        QTest::addColumn<int>("posts");

        // A folder entry named after its ID, with a path under the temporary disk. Unlike One and
        // Two, that path is never created.
        const auto dict = [this](const QString& id) {
            return QJsonObject(folder(id, diskPath(id))).toVariantMap();
        };
        const auto record = [dict](const QString& id) {
            return Folder::MakeFolderFromDictionary(dict(id));
        };
        const QStringList folders{QStringLiteral("f1")};
        using C = Configuration;

        QTest::newRow("AddNewFolder, dictionary")
            << Edit([=](C* c) { c->AddNewFolder(dict("n")); }) << 1 << 1;
        QTest::newRow("AddNewFolder, record")
            << Edit([=](C* c) { c->AddNewFolder(record("n")); }) << 1 << 1;
        // The Silent variants notify but never post, so the change stays in the model until
        // something else posts.
        QTest::newRow("AddNewFolderSilent, record")
            << Edit([=](C* c) { c->AddNewFolderSilent(record("n")); }) << 1 << 0;
        QTest::newRow("AddNewFolderSilent, dictionary")
            << Edit([=](C* c) { c->AddNewFolderSilent(dict("n")); }) << 1 << 0;
        // ReplaceFolder, like the share, name and ID edits further down, neither notifies nor
        // posts on its own. Tests that need a post add PostConfiguration themselves, as posted and
        // editAndCompareRecords do.
        QTest::newRow("ReplaceFolder")
            << Edit([=](C* c) { c->ReplaceFolder(dict("f1")); }) << 0 << 0;
        QTest::newRow("DeleteFolder") << Edit([](C* c) { c->DeleteFolder("f1"); }) << 1 << 1;
        // Deleting a missing folder still notifies and posts, while pausing a missing folder does
        // nothing at all.
        QTest::newRow("DeleteFolder, no such folder")
            << Edit([](C* c) { c->DeleteFolder("none"); }) << 1 << 1;
        QTest::newRow("SetFolderPause")
            << Edit([](C* c) { c->SetFolderPause("f1", true); }) << 0 << 1;
        QTest::newRow("SetFolderPause, no such folder")
            << Edit([](C* c) { c->SetFolderPause("none", true); }) << 0 << 0;
        QTest::newRow("AddNewDevice")
            << Edit([=](C* c) { c->AddNewDevice(kDeviceC, "New", folders); }) << 1 << 1;
        QTest::newRow("AddNewDeviceSilent")
            << Edit([=](C* c) { c->AddNewDeviceSilent(kDeviceC, "New", folders); }) << 1 << 0;
        QTest::newRow("DeleteDevice") << Edit([](C* c) { c->DeleteDevice(kDeviceA); }) << 1 << 1;
        // C is ignored but not a listed device, and deleting it still notifies and posts.
        QTest::newRow("DeleteDevice, no such device")
            << Edit([](C* c) { c->DeleteDevice(kDeviceC); }) << 1 << 1;
        QTest::newRow("AddDeviceToFolders")
            << Edit([=](C* c) { c->AddDeviceToFolders(folders, kDeviceB, ""); }) << 0 << 0;
        QTest::newRow("RemoveDeviceFromFolders")
            << Edit([=](C* c) { c->RemoveDeviceFromFolders(folders, kDeviceA); }) << 0 << 0;
        QTest::newRow("UpdateDeviceID")
            << Edit([](C* c) { c->UpdateDeviceID(kDeviceA, kDeviceC); }) << 0 << 0;
        QTest::newRow("UpdateDeviceName")
            << Edit([](C* c) { c->UpdateDeviceName(kDeviceA, "x"); }) << 0 << 0;
        QTest::newRow("SetDeviceNameForID")
            << Edit([](C* c) { c->SetDeviceNameForID(kDeviceA, "x"); }) << 0 << 0;
        QTest::newRow("IgnoreDevice") << Edit([](C* c) { c->IgnoreDevice(kDeviceA); }) << 1 << 1;
        // C is already on the fixture's ignore list, so nothing changes and nothing is sent.
        QTest::newRow("IgnoreDevice, already ignored")
            << Edit([](C* c) { c->IgnoreDevice(kDeviceC); }) << 0 << 0;
        QTest::newRow("IgnoreFolder") << Edit([](C* c) { c->IgnoreFolder("f1"); }) << 1 << 1;
        QTest::newRow("IgnoreFolder, already ignored")
            << Edit([](C* c) { c->IgnoreFolder("gone"); }) << 0 << 0;
        // Each newly ignored ID on its own, and an ID given twice once.
        QTest::newRow("AddIgnoredDevices") << Edit([](C* c) {
            // Of A, C, B and A, only A and B are newly ignored, which gives two notifications and
            // two posts.
            c->AddIgnoredDevices({kDeviceA, kDeviceC, kDeviceB, kDeviceA});
        }) << 2 << 2;
        QTest::newRow("AddIgnoredFolders") << Edit([](C* c) {
            // gone is already ignored, so only f1 counts, giving one notification and one post.
            c->AddIgnoredFolders({"f1", "gone"});
        }) << 1 << 1;
        QTest::newRow("UnIgnoreDevice")
            << Edit([](C* c) { c->UnIgnoreDevice(kDeviceC); }) << 0 << 0;
        QTest::newRow("UnIgnoreFolder") << Edit([](C* c) { c->UnIgnoreFolder("gone"); }) << 0 << 0;
        // The marker-file edits only touch the disk, so they neither notify nor post.
        QTest::newRow("AddcvignoreToAllFolders")
            << Edit([](C* c) { c->AddcvignoreToAllFolders(); }) << 0 << 0;
        QTest::newRow("RemovecvignoreFromAllFolders")
            << Edit([](C* c) { c->RemovecvignoreFromAllFolders(); }) << 0 << 0;
    }

    void notifyAndPost() {
        QFETCH(Edit, edit);
        QFETCH(int, notifications);
        QFETCH(int, posts);

        edit(config());
        // Notifications arrive synchronously, so the count is final as soon as the edit returns.
        QCOMPARE(mRecorder.received.size(), notifications);
        // A posting edit has its request on the way as it returns; the others have none.
        QCOMPARE(config()->state(), posts > 0 ? States::Busy : States::Idle);
        if (notifications > 0) {
            // The first notification came while the configuration was still Idle, so observers
            // hear of an edit before its POST leaves.
            QVERIFY(!mRecorder.busy.constFirst());
        }
        waitForSettled();
        // Posts are counted after settling, so a request sent again by a retry would show up here
        // as an extra post.
        QCOMPARE(mFixture.configPosts().size(), posts);
    }

    void addedFolderIsMarkedOnDisk() {
        const QString path = diskPath("New");
        QVERIFY(QDir().mkpath(path));
        // The path exists, so adding the folder writes a .cvignore into it, and the file holds
        // exactly ignoredFilesList.
        config()->AddNewFolder(QJsonObject(folder(QStringLiteral("n"), path)).toVariantMap());

        QCOMPARE(folderIDs(), (QStringList{"f1", "f2", "n"}));
        QVERIFY(config()->GetFolderByID(QStringLiteral("n"))->drive);
        QFile ignoreFile(path + QStringLiteral("/.cvignore"));
        QVERIFY(ignoreFile.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(ignoreFile.readAll()), config()->ignoredFilesList);
    }

    void replaceFolder() {
        const QString path = diskPath("Moved");
        QVERIFY(QDir().mkpath(path));
        QJsonObject changed = folder(QStringLiteral("f1"), path, {kDeviceB});
        changed.insert(QStringLiteral("label"), QStringLiteral("Changed"));
        // The old pointer is kept to show that ReplaceFolder swaps in a new Folder object instead
        // of editing the one already held.
        const auto old = config()->GetFolderByID(QStringLiteral("f1"));

        config()->ReplaceFolder(changed.toVariantMap());

        QCOMPARE(folderIDs(), (QStringList{"f1", "f2"}));
        const auto replaced = config()->GetFolderByID(QStringLiteral("f1"));
        QVERIFY(replaced != old);
        // The replacement takes f1's place at the front of the list instead of being appended.
        QCOMPARE(config()->folders.constFirst(), replaced);
        QCOMPARE(replaced->label, QStringLiteral("Changed"));
        QVERIFY(replaced->drive);
        QVERIFY(exists(path + QStringLiteral("/.cvignore")));

        const QString elsewhere = diskPath("Elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        // Replacing an ID the model lacks adds nothing and writes no marker into that ID's path.
        config()->ReplaceFolder(
            QJsonObject(folder(QStringLiteral("none"), elsewhere)).toVariantMap());
        QCOMPARE(folderIDs(), (QStringList{"f1", "f2"}));
        QVERIFY(!exists(elsewhere + QStringLiteral("/.cvignore")));
    }

    // The marks of a folder go with it, unless another folder keeps the path: then they stay
    // and the marker file is put back after the daemon has dropped the folder.
    void deletedFolderMarks() {
        const QString shared = diskPath("Two");
        // f3 uses f2's path, so after f2 is deleted another folder still keeps Two.
        config()->AddNewFolderSilent(
            QJsonObject(folder(QStringLiteral("f3"), shared)).toVariantMap());
        config()->AddcvignoreToAllFolders();
        QVERIFY(exists(diskPath("One/.cvignore")));
        QVERIFY(exists(shared + QStringLiteral("/.cvignore")));

        // The clock starts before the deletions, so the check below can show that .cvfolder comes
        // back only after the marker delay, 300 ms here.
        QElapsedTimer clock;
        clock.start();
        config()->DeleteFolder(QStringLiteral("f1"));
        config()->DeleteFolder(QStringLiteral("f2"));

        QVERIFY(!config()->HasFolderWithID(QStringLiteral("f1")));
        QVERIFY(!config()->HasFolderWithID(QStringLiteral("f2")));
        QVERIFY(!exists(diskPath("One/.cvignore")));
        // Two keeps its .cvignore for f3, but its .cvfolder is gone right after the deletion and
        // reappears only once the delay has run.
        QVERIFY(exists(shared + QStringLiteral("/.cvignore")));
        QVERIFY(!exists(shared + QStringLiteral("/.cvfolder")));
        QTRY_VERIFY(exists(shared + QStringLiteral("/.cvfolder")));
        // 95% of 300 ms is 285 ms, which leaves room for timer slack while still showing that the
        // delay was waited.
        QVERIFY(clock.elapsed() >= kMarkerFileDelayMs * 95 / 100);
        // One has no other folder, so its .cvfolder is not put back.
        QVERIFY(!exists(diskPath("One/.cvfolder")));

        config()->RemovecvignoreFromAllFolders();
        QVERIFY(!exists(shared + QStringLiteral("/.cvignore")));
    }

    void addNewDeviceSharesTheListedFolders() {
        // none is not a folder and is skipped, and f1 gets C appended after its existing A.
        config()->AddNewDevice(kDeviceC, QStringLiteral("New"), {"f1", "none"});
        QCOMPARE(shareIDs("f1"), (QStringList{kDeviceA, kDeviceC}));
        // A share made this way has no introducer.
        QCOMPARE(config()->GetFolderByID("f1")->devices.constLast().introducedBy, QString());
        QCOMPARE(config()->GetDeviceNameForID(kDeviceC), QStringLiteral("New"));
        // The notification, sent before the post, already has the new device.
        QCOMPARE(mRecorder.lastIDs("devices", "deviceID"),
                 (QStringList{kDeviceA, kDeviceB, kDeviceC}));
    }

    void sharingKeepsAnExistingShare() {
        // f2's second share is A. Marking it as introduced by B shows whether sharing again
        // overwrites an existing share.
        config()->GetFolderByID("f2")->devices[1].introducedBy = kDeviceB;
        // The device is A written in lower case and introduced by C. f2 and f1 already share with
        // A, so neither list grows and f2's A share keeps introducer B.
        config()->AddDeviceToFolders({"f2", "f1", "none"}, kDeviceA.toLower(), kDeviceC);
        QCOMPARE(shareIDs("f2"), (QStringList{kDeviceB, kDeviceA, kDeviceC}));
        QCOMPARE(config()->GetFolderByID("f2")->devices.at(1).introducedBy, kDeviceB);

        // Only f2 loses B; f1 is not named and keeps its A, and none is skipped.
        config()->RemoveDeviceFromFolders({"f2", "none"}, kDeviceB);
        QCOMPARE(shareIDs("f2"), (QStringList{kDeviceA, kDeviceC}));
        QCOMPARE(shareIDs("f1"), QStringList{kDeviceA});
    }

    // A share is made only with a device the model lists: not with one it never had, nor with
    // one the daemon removed in a reading that came before the edit was posted; for an
    // existing folder and for a new one, which is added all the same.
    void noShareWithADeviceNotListed_data() {
        QTest::addColumn<bool>("newFolder");
        QTest::addColumn<bool>("removedByTheDaemon");
        for (const bool newFolder : {false, true}) {
            const char* shared = newFolder ? "a new folder" : "an existing folder";
            QTest::addRow("%s, never listed", shared) << newFolder << false;
            QTest::addRow("%s, removed in a reading that comes first", shared) << newFolder << true;
        }
    }

    void noShareWithADeviceNotListed() {
        QFETCH(bool, newFolder);
        QFETCH(bool, removedByTheDaemon);
        StandIn::Daemon& daemon = mFixture.daemon;
        // In the removed case, B is still listed in the model but dropped by the daemon's next
        // reading. Otherwise the device is C, which the model never listed as a device.
        const QString sharedWith = removedByTheDaemon ? kDeviceB : kDeviceC;
        if (removedByTheDaemon) {
            QJsonObject doc = daemon.config();
            // The daemon now lists only A, and its reading is delayed 100 ms so that the edit
            // below is made while that reading is pending.
            doc.insert(QStringLiteral("devices"), QJsonArray{device(kDeviceA)});
            daemon.setConfig(doc);
            daemon.script("GET", QStringLiteral("/rest/system/config"),
                          StandIn::Script::Delayed(100));
            config()->RequestConfiguration();
        }

        const QString folderID = newFolder ? QStringLiteral("n") : QStringLiteral("f1");
        if (newFolder) {
            config()->AddNewFolder(
                QJsonObject(folder(folderID, diskPath("New"), {kDeviceA, sharedWith}))
                    .toVariantMap());
        } else {
            config()->AddDeviceToFolders({folderID}, sharedWith, QString());
            config()->PostConfiguration();
        }
        // Right after the edit, B, still listed, is shared in the model, while C, never listed, is
        // refused at once.
        QCOMPARE(shareIDs(folderID).contains(sharedWith), removedByTheDaemon);
        waitForSettled();

        // Once the reading has dropped B, A is the only share, both in the model and in the last
        // POST.
        QCOMPARE(shareIDs(folderID), QStringList{kDeviceA});
        // The last POST is the one sent after the reading, so it shows what the daemon was finally
        // told.
        const QJsonArray folders = mFixture.configPosts()
                                       .constLast()
                                       .json()
                                       .object()
                                       .value(QStringLiteral("folders"))
                                       .toArray();
        const auto posted = std::find_if(folders.begin(), folders.end(), [&](const QJsonValue& f) {
            return f[QStringLiteral("id")] == folderID;
        });
        QVERIFY(posted != folders.end());
        const QJsonArray shares = (*posted)[QStringLiteral("devices")].toArray();
        QCOMPARE(shares.size(), 1);
        QCOMPARE(shares[0][QStringLiteral("deviceID")].toString(), kDeviceA);
    }

    // A new folder's share names the listed device by its own ID, once: the daemon matches a
    // share with its device by the ID as written.
    void newFolderSharesNameTheListedDevice_data() {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("shares");
        const QStringList upper{"LAPTOP"};
        const QStringList both{"LAPTOP", "laptop"};
        // Only LAPTOP is listed, and a share given as laptop is written with the listed spelling,
        // LAPTOP.
        QTest::newRow("LAPTOP listed") << upper << QStringList{"laptop"} << upper;
        // With both spellings listed, laptop matches its own device exactly and keeps its
        // spelling.
        QTest::newRow("LAPTOP and laptop listed")
            << both << QStringList{"laptop"} << QStringList{"laptop"};
        // Only LAPTOP is listed, and both spellings given collapse into a single LAPTOP share.
        QTest::newRow("LAPTOP listed, given in both cases") << upper << both << upper;
        QTest::newRow("LAPTOP and laptop listed, given in both cases") << both << both << both;
    }

    void newFolderSharesNameTheListedDevice() {
        QFETCH(QStringList, listed);
        QFETCH(QStringList, given);
        QFETCH(QStringList, shares);
        QList<QJsonObject> devices;
        for (const QString& id : listed) {
            devices << device(id);
        }
        // The document has no folders, so the new folder is folders[0] in the post read below.
        mFixture.load(document({}, devices));

        config()->AddNewFolder(QJsonObject(folder("n", diskPath("One"), given)).toVariantMap());
        waitForSettled();

        QCOMPARE(shareIDs("n"), shares);
        QStringList posted;
        for (const QJsonValue& share : mFixture.configPosts()
                                           .constLast()
                                           .json()
                                           .object()["folders"][0][QStringLiteral("devices")]
                                           .toArray()) {
            posted << share[QStringLiteral("deviceID")].toString();
        }
        // The post must carry the same spellings as the model, since the daemon matches shares by
        // the written ID.
        QCOMPARE(posted, shares);
    }

    // Folders and devices whose IDs differ only in letter case: an edit takes the one with
    // exactly the ID it names, and ignores letter case only when none has it.
    void editsTakeTheRecordWithExactlyTheirID_data() {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("folders");  // ID, label, shares
        QTest::addColumn<QStringList>("devices");  // ID, name
        QTest::addColumn<QStringList>("ignoredFolders");
        const QStringList folders{"pics Pics [DEV-Q dev-q]", "PICS PICS [DEV-Q dev-q]"};
        const QStringList devices{"dev-q lower", "DEV-Q upper"};
        const QStringList ignored{"gone", "GONE"};
        using C = Configuration;
        // As these tests use it, a FolderChanges holds folder keys to set, device IDs to share and
        // device IDs to unshare. Here it only sets the label.
        const FolderChanges relabel{{{"label", "Edited"}}, {}, {}};
        // PICS matches exactly, so pics keeps its label.
        QTest::newRow("EditFolder")
            << Edit([=](C* c) { c->EditFolder("PICS", relabel); })
            << QStringList{folders[0], "PICS Edited [DEV-Q dev-q]"} << devices << ignored;
        // Pics matches neither folder exactly, and the case-insensitive fallback lands on pics.
        QTest::newRow("EditFolder, no folder with exactly the ID")
            << Edit([=](C* c) { c->EditFolder("Pics", relabel); })
            << QStringList{"pics Edited [DEV-Q dev-q]", folders[1]} << devices << ignored;
        QTest::newRow("ReplaceFolder")
            << replacedAsEdited("PICS") << QStringList{folders[0], "PICS Edited [DEV-Q dev-q]"}
            << devices << ignored;
        QTest::newRow("DeleteFolder") << Edit([](C* c) { c->DeleteFolder("PICS"); })
                                      << QStringList{folders[0]} << devices << ignored;
        QTest::newRow("UpdateDeviceName")
            << Edit([](C* c) { c->UpdateDeviceName("DEV-Q", "Renamed"); }) << folders
            << QStringList{devices[0], "DEV-Q Renamed"} << ignored;
        QTest::newRow("UpdateDeviceName, no device with exactly the ID")
            << Edit([](C* c) { c->UpdateDeviceName("Dev-Q", "Renamed"); }) << folders
            << QStringList{"dev-q Renamed", devices[1]} << ignored;
        // Only the shares spelt DEV-Q are renamed, in both folders, because the dev-q shares
        // belong to the other device.
        QTest::newRow("UpdateDeviceID")
            << Edit([](C* c) { c->UpdateDeviceID("DEV-Q", "DEV-R"); })
            << QStringList{"pics Pics [DEV-R dev-q]", "PICS PICS [DEV-R dev-q]"}
            << QStringList{devices[0], "DEV-R upper"} << ignored;
        // Deleting DEV-Q removes its shares from both folders and leaves dev-q's shares alone.
        QTest::newRow("DeleteDevice") << Edit([](C* c) { c->DeleteDevice("DEV-Q"); })
                                      << QStringList{"pics Pics [dev-q]", "PICS PICS [dev-q]"}
                                      << QStringList{devices[0]} << ignored;
        QTest::newRow("RemoveDeviceFromFolders")
            << Edit([](C* c) { c->RemoveDeviceFromFolders({"pics"}, "DEV-Q"); })
            << QStringList{"pics Pics [dev-q]", folders[1]} << devices << ignored;
        // Only the exact GONE leaves the ignore list; gone stays.
        QTest::newRow("UnIgnoreFolder") << Edit([](C* c) { c->UnIgnoreFolder("GONE"); }) << folders
                                        << devices << QStringList{"gone"};
    }

    void editsTakeTheRecordWithExactlyTheirID() {
        QFETCH(Edit, edit);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, devices);
        QFETCH(QStringList, ignoredFolders);
        const QStringList shares{"DEV-Q", "dev-q"};
        // Two folders and two devices whose IDs differ only in letter case, with each folder
        // shared with both spellings.
        QJsonObject doc =
            document({StandIn::Daemon::FolderEntry("pics", "Pics", diskPath("One"), shares),
                      StandIn::Daemon::FolderEntry("PICS", "PICS", diskPath("Two"), shares)},
                     {device("dev-q", "lower"), device("DEV-Q", "upper")});
        doc.insert(QStringLiteral("ignoredFolders"), QJsonArray{"gone", "GONE"});
        mFixture.load(doc);

        edit(config());

        QStringList heldFolders;
        for (const auto& folder : config()->folders) {
            QStringList ids;
            for (const FolderDevice& share : folder->devices) {
                ids << share.deviceID;
            }
            heldFolders << folder->id + u' ' + folder->label + QStringLiteral(" [") +
                               ids.join(u' ') + u']';
        }
        QStringList heldDevices;
        for (const auto& device : config()->devices) {
            heldDevices << device->deviceID + u' ' + device->name;
        }
        QCOMPARE(heldFolders, folders);
        QCOMPARE(heldDevices, devices);
        QCOMPARE(config()->ignoredFolders, ignoredFolders);
    }

    // Devices dev-q and DEV-Q are both listed and pics is shared with dev-q alone: an edit that
    // names one acts on that one's share only, the check whether pics is shared with it too.
    void sharesBelongToTheDeviceTheirIDNames_data() {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("shares");   // of pics
        QTest::addColumn<QStringList>("devices");  // ID, name
        const QStringList devices{"dev-q lower", "DEV-Q upper"};
        using C = Configuration;
        // Each row below names DEV-Q, which pics does not share with, except the last, which names
        // dev-q.
        QTest::newRow("Remove Device DEV-Q") << Edit([](C* c) { c->DeleteDevice("DEV-Q"); })
                                             << QStringList{"dev-q"} << QStringList{devices[0]};
        QTest::newRow("DEV-Q taken off pics")
            << Edit([](C* c) { c->RemoveDeviceFromFolders({"pics"}, "DEV-Q"); })
            << QStringList{"dev-q"} << devices;
        QTest::newRow("DEV-Q unticked in the folder's window") << Edit([](C* c) {
            c->EditFolder("pics", {{}, {}, {"DEV-Q"}});
        }) << QStringList{"dev-q"} << devices;
        QTest::newRow("DEV-Q's ID changed")
            << Edit([](C* c) { c->UpdateDeviceID("DEV-Q", "DEV-R"); }) << QStringList{"dev-q"}
            << QStringList{devices[0], "DEV-R upper"};
        QTest::newRow("pics shared with DEV-Q")
            << Edit([](C* c) { c->AddDeviceToFolders({"pics"}, "DEV-Q", QString()); })
            << QStringList{"dev-q", "DEV-Q"} << devices;
        QTest::newRow("DEV-Q ticked in the folder's window") << Edit([](C* c) {
            c->EditFolder("pics", {{}, {"DEV-Q"}, {}});
        }) << QStringList{"dev-q", "DEV-Q"} << devices;
        // Removing dev-q takes pics' only share and leaves it unshared.
        QTest::newRow("dev-q taken off pics")
            << Edit([](C* c) { c->RemoveDeviceFromFolders({"pics"}, "dev-q"); }) << QStringList{}
            << devices;
    }

    void sharesBelongToTheDeviceTheirIDNames() {
        QFETCH(Edit, edit);
        QFETCH(QStringList, shares);
        QFETCH(QStringList, devices);
        mFixture.load(
            document({StandIn::Daemon::FolderEntry("pics", "Pics", diskPath("One"), {"dev-q"})},
                     {device("dev-q", "lower"), device("DEV-Q", "upper")}));
        const std::shared_ptr<Folder> pics = config()->GetFolderByID("pics");
        // Before the edit, pics counts as shared with dev-q and not with DEV-Q, although the two
        // IDs match when case is ignored.
        QVERIFY(pics->IsSharedWithDevice("dev-q", config()->devices));
        QVERIFY(!pics->IsSharedWithDevice("DEV-Q", config()->devices));

        edit(config());

        QStringList heldDevices;
        for (const auto& held : config()->devices) {
            heldDevices << held->deviceID + u' ' + held->name;
        }
        QCOMPARE(shareIDs("pics"), shares);
        QCOMPARE(heldDevices, devices);
    }

    // Another client removes DEV-Q, or PICS, and the daemon announces it; before that reading
    // is in, the user edits the record as the model still shows it. Made again on the reading,
    // the edit touches no other record, however close its ID: dev-q and pics stay as the daemon
    // holds them, in the model and in the daemon. Where the daemon changed something else
    // instead, the edit acts on its record.
    void keptEditActsOnTheRecordItNamed_data() {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("removed");      // by the daemon; empty: nothing
        QTest::addColumn<QStringList>("folders");  // ID, label, shares
        QTest::addColumn<QStringList>("devices");  // ID, name
        using C = Configuration;
        const QString pics = "pics Pics [dev-q DEV-Q]";
        const QString picsAlone = "pics Pics [dev-q]";
        const QString upper = "PICS PICS []";
        const QStringList bothDevices{"dev-q lower", "DEV-Q upper"};
        const QStringList lower{"dev-q lower"};
        // Each edit gets two rows. In one, the daemon's reading drops removed together with its
        // shares. In the other, nothing is removed and the reading only adds an ignored folder, so
        // the edit still meets a different change.
        const auto rows = [&](const char* name, const Edit& edit, const QString& removed,
                              const QStringList& removedFolders, const QStringList& removedDevices,
                              const QStringList& folders, const QStringList& devices) {
            QTest::addRow("%s, %s removed meanwhile", name, qPrintable(removed))
                << edit << removed << removedFolders << removedDevices;
            QTest::addRow("%s, still there", name) << edit << QString() << folders << devices;
        };
        // Deleting a device the daemon already removed leaves dev-q and its share as the reading
        // lists them.
        rows(
            "Remove Device DEV-Q", [](C* c) { c->DeleteDevice("DEV-Q"); }, "DEV-Q",
            {picsAlone, upper}, lower, {picsAlone, upper}, lower);
        rows(
            "DEV-Q taken off pics", [](C* c) { c->RemoveDeviceFromFolders({"pics"}, "DEV-Q"); },
            "DEV-Q", {picsAlone, upper}, lower, {picsAlone, upper}, bothDevices);
        rows(
            "DEV-Q unticked in pics' window",
            [](C* c) {
                c->EditFolder("pics", {{}, {}, {"DEV-Q"}});
            },
            "DEV-Q", {picsAlone, upper}, lower, {picsAlone, upper}, bothDevices);
        // A rename of a device the daemon removed disappears with it. When the device is still
        // there, the rename holds.
        rows("DEV-Q renamed", [](C* c) { c->UpdateDeviceName("DEV-Q", "Renamed"); }, "DEV-Q",
             {picsAlone, upper}, lower, {pics, upper}, {"dev-q lower", "DEV-Q Renamed"});
        rows("DEV-Q's ID changed", [](C* c) { c->UpdateDeviceID("DEV-Q", "DEV-R"); }, "DEV-Q",
             {picsAlone, upper}, lower, {"pics Pics [dev-q DEV-R]", upper},
             {"dev-q lower", "DEV-R upper"});
        // Sharing PICS with a device that has since been removed adds no share. When the device is
        // still there, PICS gains DEV-Q.
        rows(
            "PICS shared with DEV-Q",
            [](C* c) { c->AddDeviceToFolders({"PICS"}, "DEV-Q", QString()); }, "DEV-Q",
            {picsAlone, upper}, lower, {pics, "PICS PICS [DEV-Q]"}, bothDevices);
        // Deleting PICS gives the same result whether or not the daemon removed it first.
        rows(
            "Remove Folder PICS", [](C* c) { c->DeleteFolder("PICS"); }, "PICS", {pics},
            bothDevices, {pics}, bothDevices);
        rows(
            "PICS saved in its window",
            [](C* c) {
                c->EditFolder("PICS", {{{"label", "Edited"}}, {"DEV-Q"}, {}});
            },
            "PICS", {pics}, bothDevices, {pics, "PICS Edited [DEV-Q]"}, bothDevices);
        rows("PICS replaced", replacedAsEdited("PICS"), "PICS", {pics}, bothDevices,
             {pics, "PICS Edited []"}, bothDevices);
        // The replacement shares only what the reading lists, as a new folder does.
        rows("pics replaced", replacedAsEdited("pics"), "DEV-Q", {"pics Edited [dev-q]", upper},
             lower, {"pics Edited [dev-q DEV-Q]", upper}, bothDevices);
    }

    void keptEditActsOnTheRecordItNamed() {
        QFETCH(Edit, edit);
        QFETCH(QString, removed);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, devices);
        const QJsonObject doc = document(
            {StandIn::Daemon::FolderEntry("pics", "Pics", diskPath("One"), {"dev-q", "DEV-Q"}),
             StandIn::Daemon::FolderEntry("PICS", "PICS", diskPath("Two"), {})},
            {device("dev-q", "lower"), device("DEV-Q", "upper")});
        mFixture.load(doc);
        // What another client posts: the record and its shares gone, or another change.
        QJsonObject served = doc;
        // Copies a section of the served document, leaving out the record whose idKey equals
        // removed and any share with that device ID.
        const auto without = [&](const char* section, const char* idKey) {
            QJsonArray kept;
            for (const QJsonValue& record : served.value(QLatin1String(section)).toArray()) {
                QJsonObject entry = record.toObject();
                if (entry.value(QLatin1String(idKey)).toString() == removed) {
                    continue;
                }
                QJsonArray shares;
                for (const QJsonValue& share : entry.value(QStringLiteral("devices")).toArray()) {
                    if (share[QStringLiteral("deviceID")].toString() != removed) {
                        shares << share;
                    }
                }
                // devices is rewritten only where the entry already had it, so device records,
                // which pass through the same loop, gain no devices key.
                if (entry.contains(QStringLiteral("devices"))) {
                    entry.insert(QStringLiteral("devices"), shares);
                }
                kept << entry;
            }
            served.insert(QLatin1String(section), kept);
        };
        without("folders", "id");
        without("devices", "deviceID");
        if (removed.isEmpty()) {
            // With nothing removed the reading still differs from the model, by an ignored folder;
            // the final check shows the model took it in.
            served.insert(QStringLiteral("ignoredFolders"), QJsonArray{"elsewhere"});
        }
        StandIn::Daemon& daemon = mFixture.daemon;
        daemon.setConfig(served);
        // The reading is delayed by 200 ms, so the edit below is made while the daemon's change is
        // still pending.
        daemon.script("GET", QStringLiteral("/rest/system/config"), StandIn::Script::Delayed(200));
        config()->HandleConfigSaved();

        editAndCompareRecords(edit, folders + QStringList{"--"} + devices);
        QCOMPARE(config()->ignoredFolders.contains("elsewhere"), removed.isEmpty());
    }

    // A hand-edited pics holds LAPTOP's share twice, once spelt "laptop": removing the device,
    // or taking it off pics, removes both, unless "laptop" is a listed device of its own.
    void everyShareOfTheDeviceGoes_data() {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<bool>("bothListed");
        QTest::addColumn<QStringList>("shares");  // of pics
        using C = Configuration;
        const QList<std::pair<const char*, Edit>> edits{
            {"Remove Device", [](C* c) { c->DeleteDevice("LAPTOP"); }},
            {"taken off pics", [](C* c) { c->RemoveDeviceFromFolders({"pics"}, "LAPTOP"); }},
            {"unticked in pics' window",
             [](C* c) {
                 c->EditFolder("pics", {{}, {}, {"LAPTOP"}});
             }},
        };
        for (const auto& [name, edit] : edits) {
            QTest::addRow("%s", name) << edit << false << QStringList{};
            // Without laptop listed, both of pics' shares go. With laptop listed as its own
            // device, its share stays.
            QTest::addRow("%s, laptop listed too", name) << edit << true << QStringList{"laptop"};
        }
    }

    void everyShareOfTheDeviceGoes() {
        QFETCH(Edit, edit);
        QFETCH(bool, bothListed);
        QFETCH(QStringList, shares);
        QList<QJsonObject> devices{device("LAPTOP", "Laptop")};
        if (bothListed) {
            devices << device("laptop", "Old laptop");
        }
        // pics holds shares under both spellings. The model lists laptop as a device only in the
        // rows that say so.
        mFixture.load(document(
            {StandIn::Daemon::FolderEntry("pics", "Pics", diskPath("One"), {"LAPTOP", "laptop"})},
            devices));

        edit(config());
        config()->ForceNotifyObservers();
        config()->PostConfiguration();
        waitForSettled();

        // The model and the daemon's document must agree share for share.
        QCOMPARE(shareIDs("pics"), shares);
        QStringList held;
        for (const QJsonValue& share :
             mFixture.daemon.config()["folders"][0][QStringLiteral("devices")].toArray()) {
            held << share[QStringLiteral("deviceID")].toString();
        }
        QCOMPARE(held, shares);
    }

    // Another client adds DEV-D and shares f2 with it, and the daemon announces it. Before the
    // client has read that (the reading is slow, answered with errors or dropped), the user
    // accepts DEV-D's offer of f1: the share waits for the reading that lists DEV-D, and the
    // daemon ends holding it, beside everything as the other client left it. An edit that
    // removes or renames a device by an ID no listed device has leaves alone the device that
    // a later reading brings with that ID in another letter case.
    void shareAwaitsADeviceNotReadYet_data() {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("fault");  // of the reading; "read first": DEV-D is read
        QTest::addColumn<QStringList>("records");
        using C = Configuration;
        const QStringList untouched{"f1 One [DEV-A]", "f2 Two [DEV-A DEV-D]", "--", "DEV-A Laptop",
                                    "DEV-D Tablet"};
        QStringList shared = untouched;
        // Only f1 gains DEV-D; every other record stays as the other client left it.
        shared[0] = "f1 One [DEV-A DEV-D]";
        const Edit accept = [](C* c) { c->AddDeviceToFolders({"f1"}, "DEV-D", QString()); };
        // Each fault holds back the reading that lists DEV-D in another way. With "read first",
        // the model lists DEV-D before the edit is made.
        for (const char* fault : {"slow", "500 x3", "dropped x3", "read first"}) {
            QTest::addRow("f1 shared with DEV-D, reading %s", fault) << accept << fault << shared;
        }
        // A share given as dev-d, with only DEV-D in the pending reading, still ends as the DEV-D
        // share.
        QTest::newRow("f1 shared with dev-d, reading slow")
            << Edit([](C* c) { c->AddDeviceToFolders({"f1"}, "dev-d", QString()); }) << "slow"
            << shared;
        QTest::newRow("DEV-D ticked in f1's window, reading 500 x3") << Edit([](C* c) {
            c->EditFolder("f1", {{}, {"DEV-D"}, {}});
        }) << "500 x3" << shared;
        // Deleting, unsharing or renaming dev-d before DEV-D is read leaves DEV-D untouched once
        // it arrives.
        QTest::newRow("Remove Device dev-d")
            << Edit([](C* c) { c->DeleteDevice("dev-d"); }) << "slow" << untouched;
        QTest::newRow("dev-d taken off f2")
            << Edit([](C* c) { c->RemoveDeviceFromFolders({"f2"}, "dev-d"); }) << "slow"
            << untouched;
        QTest::newRow("dev-d renamed")
            << Edit([](C* c) { c->UpdateDeviceName("dev-d", "Renamed"); }) << "slow" << untouched;
    }

    void shareAwaitsADeviceNotReadYet() {
        QFETCH(Edit, edit);
        QFETCH(QString, fault);
        QFETCH(QStringList, records);
        const QList<QJsonObject> folders{
            StandIn::Daemon::FolderEntry("f1", "One", diskPath("One"), {"DEV-A"}),
            StandIn::Daemon::FolderEntry("f2", "Two", diskPath("Two"), {"DEV-A"})};
        const QJsonObject doc = document(folders, {device("DEV-A", "Laptop")});
        mFixture.load(doc);
        QJsonObject added = document(
            {folders[0],
             StandIn::Daemon::FolderEntry("f2", "Two", diskPath("Two"), {"DEV-A", "DEV-D"})},
            {device("DEV-A", "Laptop"), device("DEV-D", "Tablet")});
        StandIn::Daemon& daemon = mFixture.daemon;
        // "read first" loads the new document straight into the model, so DEV-D is already listed
        // when the edit is made.
        if (fault == u"read first") {
            mFixture.load(added);
        } else {
            daemon.setConfig(added);
            const QString path = QStringLiteral("/rest/system/config");
            if (fault == u"slow") {
                daemon.script("GET", path, StandIn::Script::Delayed(200));
            } else if (fault == u"500 x3") {
                // Three readings fail, with status 500 here and with closed connections in the
                // branch below, so the model has to retry before it lists DEV-D.
                daemon.script("GET", path, {.status = 500, .body = "database locked"}, 3);
            } else {
                StandIn::Script drop;
                drop.closeConnection = true;
                daemon.script("GET", path, drop, 3);
            }
            config()->HandleConfigSaved();
        }

        editAndCompareRecords(edit, records);
    }

    // A is removed from every folder that shares it, so f1 is left with no shares.
    void deleteDeviceUnsharesEveryFolder() {
        config()->DeleteDevice(kDeviceA);
        QCOMPARE(shareIDs("f1"), QStringList());
        // f2 keeps B and C; C was never a listed device but its share is kept.
        QCOMPARE(shareIDs("f2"), (QStringList{kDeviceB, kDeviceC}));
        QVERIFY(!config()->HasDeviceWithID(kDeviceA));
        // Of the two listed devices, only B remains.
        QCOMPARE(config()->devices.size(), 1);

        // Deleting C, which is only ignored, drops its share but keeps it on the ignore list.
        config()->DeleteDevice(kDeviceC);
        QCOMPARE(shareIDs("f2"), QStringList{kDeviceB});
        QVERIFY(config()->DeviceIsIgnored(kDeviceC));
    }

    void updateDeviceIDRenamesItsShares() {
        const auto device = config()->GetDeviceByID(kDeviceA);
        // A becomes C, which is already ignored and already shares f2. f2 therefore holds two C
        // shares, C stays ignored, and A was never ignored.
        config()->UpdateDeviceID(kDeviceA, kDeviceC);

        // The same Device object is renamed rather than replaced, so pointers held before the
        // rename still see it.
        QCOMPARE(device->deviceID, kDeviceC);
        QCOMPARE(config()->GetDeviceByID(kDeviceC), device);
        QVERIFY(!config()->HasDeviceWithID(kDeviceA));
        QCOMPARE(shareIDs("f1"), QStringList{kDeviceC});
        QCOMPARE(shareIDs("f2"), (QStringList{kDeviceB, kDeviceC, kDeviceC}));
        QVERIFY(config()->DeviceIsIgnored(kDeviceC));
        QVERIFY(!config()->DeviceIsIgnored(kDeviceA));

        // A lower-case ID still finds the device for UpdateDeviceName, but SetDeviceNameForID with
        // that ID leaves the name unchanged.
        config()->UpdateDeviceName(kDeviceC.toLower(), QStringLiteral("Renamed"));
        QCOMPARE(device->name, QStringLiteral("Renamed"));
        config()->SetDeviceNameForID(kDeviceC.toLower(), QStringLiteral("Not found"));
        QCOMPARE(device->name, QStringLiteral("Renamed"));
    }

    void ignoreAndUnignore() {
        // Set directly, with C twice, without going through IgnoreDevice.
        config()->ignoredDevices = {kDeviceC, kDeviceA, kDeviceC};
        config()->UnIgnoreDevice(kDeviceC);
        // From C, A, C only the first C is removed, which leaves A, C.
        QCOMPARE(config()->ignoredDevices, (QStringList{kDeviceA, kDeviceC}));
        QVERIFY(!config()->DeviceIsIgnored(kDeviceC));
        // A second call leaves the list unchanged.
        config()->UnIgnoreDevice(kDeviceC);
        QCOMPARE(config()->ignoredDevices, (QStringList{kDeviceA, kDeviceC}));

        config()->IgnoreFolder(QStringLiteral("f9"));
        config()->IgnoreFolder(QStringLiteral("f9"));
        // f9 is added once after gone, although IgnoreFolder was called twice.
        QCOMPARE(config()->ignoredFolders, (QStringList{"gone", "f9"}));
        QVERIFY(config()->FolderIsIgnored(QStringLiteral("f9")));
    }

    // An edit the daemon has not taken yet shows once on top of every reading until it has:
    // over a reading that holds a change of the daemon's, and over one that holds the edit
    // already (its post reached the daemon, the answer did not).
    void editsShowOnTopOfReadings_data() {
        QTest::addColumn<Edit>("edit");  // each posts
        QTest::addColumn<bool>("answerLost");
        const auto dict = [this](const QString& id) {
            return QJsonObject(folder(id, diskPath(id))).toVariantMap();
        };
        // posted adds a PostConfiguration after the edit for methods that do not post on their
        // own, so every row posts.
        const auto posted = [](const Edit& edit) {
            return Edit([edit](Configuration* c) {
                edit(c);
                c->PostConfiguration();
            });
        };
        using C = Configuration;
        const QList<std::pair<const char*, Edit>> edits{
            {"AddNewFolder", [=](C* c) { c->AddNewFolder(dict("n")); }},
            {"ReplaceFolder", posted([=](C* c) {
                 QVariantMap folder = c->GetFolderByID("f1")->GetDict();
                 folder.insert(QStringLiteral("label"), QStringLiteral("Edited"));
                 c->ReplaceFolder(folder);
             })},
            {"EditFolder", posted([](C* c) {
                 c->EditFolder(
                     "f1",
                     {{{"label", "Edited"}, {"rescanIntervalS", 60}}, {kDeviceB}, {kDeviceA}});
             })},
            {"DeleteFolder", [](C* c) { c->DeleteFolder("f2"); }},
            {"SetFolderPause", [](C* c) { c->SetFolderPause("f1", true); }},
            {"AddNewDevice", [](C* c) { c->AddNewDevice(kDeviceC, "New", {"f1"}); }},
            {"DeleteDevice", [](C* c) { c->DeleteDevice(kDeviceA); }},
            {"AddDeviceToFolders",
             posted([](C* c) { c->AddDeviceToFolders({"f1"}, kDeviceB, kDeviceA); })},
            {"RemoveDeviceFromFolders",
             posted([](C* c) { c->RemoveDeviceFromFolders({"f2"}, kDeviceA); })},
            {"UpdateDeviceID", posted([](C* c) { c->UpdateDeviceID(kDeviceB, kDeviceC); })},
            {"UpdateDeviceName", posted([](C* c) { c->UpdateDeviceName(kDeviceA, "Renamed"); })},
            {"IgnoreDevice", [](C* c) { c->IgnoreDevice(kDeviceA); }},
            {"UnIgnoreDevice", posted([](C* c) { c->UnIgnoreDevice(kDeviceC); })},
            {"UnIgnoreFolder", posted([](C* c) { c->UnIgnoreFolder("gone"); })},
            {"EditOptions",
             posted([](C* c) { c->EditOptions([](Options& o) { o.maxRecvKbps = 77; }); })},
            {"EditGui", posted([](C* c) { c->EditGui([](Gui& g) { g.debugging = true; }); })},
        };
        for (const auto& [name, edit] : edits) {
            // Each edit gets two rows: in one it is applied over a reading that carries a folder
            // added by the daemon, and in the other over a reading that already holds the edit.
            QTest::addRow("%s, over a change of the daemon's", name) << edit << false;
            QTest::addRow("%s, over itself", name) << edit << true;
        }
    }

    void editsShowOnTopOfReadings() {
        QFETCH(Edit, edit);
        QFETCH(bool, answerLost);
        StandIn::Daemon& daemon = mFixture.daemon;
        const QString configPath = QStringLiteral("/rest/system/config");
        QJsonObject expected;
        if (answerLost) {
            StandIn::Script drop;
            drop.closeConnection = true;
            // POSTs to the config path get their connection closed, so the request is logged but
            // no answer comes back.
            daemon.script("POST", configPath, drop, -1);
            edit(config());
            // A pending retry shows that the lost answer was noticed.
            QTRY_VERIFY(config()->requestRetryDelay() > 0);
            daemon.clearScripts();
            // As if the daemon had taken it.
            expected = mFixture.configPosts().constLast().json().object();
            daemon.setConfig(expected);
            // The new reading already holds the edit. The comparison below checks that the edit
            // shows once, not twice, after a further POST has gone out.
            config()->RequestConfiguration();
            QTRY_VERIFY(mFixture.configPosts().size() > 1);
        } else {
            // The edit waits for the reading on its way, which holds a folder the daemon added.
            daemon.script("GET", configPath, StandIn::Script::Delayed(100));
            config()->RequestConfiguration();
            edit(config());
            // expected is the model right after the edit, before the daemon's folder x arrives.
            expected = QJsonObject::fromVariantMap(config()->GetDict());
            // x exists only in the daemon, so it reaches the model through the pending reading.
            daemon.addFolder(folder(QStringLiteral("x"), diskPath("X")));
            QTRY_VERIFY(config()->HasFolderWithID(QStringLiteral("x")));
        }
        waitForSettled();

        QJsonObject model = QJsonObject::fromVariantMap(config()->GetDict());
        QJsonArray folders = model.value(QStringLiteral("folders")).toArray();
        const auto added = std::find_if(folders.begin(), folders.end(), [](const QJsonValue& f) {
            return f[QStringLiteral("id")] == QStringLiteral("x");
        });
        // x appears only in the rows where the daemon made a change. It is removed so that the
        // rest can be compared with expected.
        QCOMPARE(added != folders.end(), !answerLost);
        if (added != folders.end()) {
            folders.erase(added);
        }
        model.insert(QStringLiteral("folders"), folders);
        // The fixture's document does not hold the stand-in's own key, which its reading does.
        for (QJsonObject* document : {&model, &expected}) {
            QJsonObject gui = document->value(QStringLiteral("gui")).toObject();
            gui.remove(QStringLiteral("apiKey"));
            document->insert(QStringLiteral("gui"), gui);
        }
        // Sections are compared one by one, so a failure names the section and the first path that
        // differs within it.
        for (const QString& section : QStringList{"folders", "devices", "ignoredDevices",
                                                  "ignoredFolders", "options", "gui"}) {
            const QString difference =
                RecordTestSupport::firstDifference(model.value(section), expected.value(section));
            QVERIFY2(difference.isEmpty(), qPrintable(section + QStringLiteral(": ") + difference));
        }
    }

    void askUserRemoveFolder_data() {
        QTest::addColumn<QString>("folderID");
        QTest::addColumn<bool>("onDisk");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("question");  // empty: none is asked

        // No such folder: nothing is asked and nothing is removed, even with a yes answer ready.
        QTest::newRow("no such folder") << "none" << true << true << QString();
        QTest::newRow("on disk, confirmed") << "f1" << true << true << kRemoveFolderWarningText();
        QTest::newRow("on disk, cancelled") << "f1" << true << false << kRemoveFolderWarningText();
        // With One gone from disk, a different, plain question is asked.
        QTest::newRow("not on disk, confirmed")
            << "f1" << false << true << "This will remove the folder from corvel.";
    }

    void askUserRemoveFolder() {
        QFETCH(QString, folderID);
        QFETCH(bool, onDisk);
        QFETCH(bool, answer);
        QFETCH(QString, question);
        if (!onDisk) {
            // Removing One leaves f1's path missing on disk.
            QVERIFY(QDir(diskPath("One")).removeRecursively());
        }
        TestSupport::RecordingPresenter presenter;
        // The presenter answers the next question it is shown with this value.
        presenter.answers = {answer};

        const bool removed = AskUserRemoveFolder(folderID);

        // The folder is removed only when a question was asked and confirmed.
        QCOMPARE(removed, answer && !question.isEmpty());
        QCOMPARE(config()->HasFolderWithID(QStringLiteral("f1")), !removed);
        QCOMPARE(presenter.shown.size(), question.isEmpty() ? 0 : 1);
        if (!question.isEmpty()) {
            const auto& shown = presenter.shown.constFirst();
            QCOMPARE(shown.message, question);
            QCOMPARE(shown.actionText, kOk());
            QCOMPARE(shown.cancelText, kCancelLS());
            QCOMPARE(shown.type, AlertType::Info);
        }
        // A removal notifies once; a cancel, or a folder that does not exist, notifies nothing.
        QCOMPARE(mRecorder.received.size(), removed ? 1 : 0);
    }

    void askUserRemoveDevice_data() {
        QTest::addColumn<QString>("deviceID");
        QTest::addColumn<bool>("answer");

        QTest::newRow("confirmed") << kDeviceA << true;
        QTest::newRow("cancelled") << kDeviceA << false;
        QTest::newRow("no such device, confirmed") << kDeviceC << true;
    }

    void askUserRemoveDevice() {
        QFETCH(QString, deviceID);
        QFETCH(bool, answer);
        TestSupport::RecordingPresenter presenter;
        presenter.answers = {answer};

        QCOMPARE(AskUserRemoveDevice(deviceID), answer);

        // The question is asked even for a device the model lacks.
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown.constFirst().message, kDeleteDeviceWarningText());
        QCOMPARE(presenter.shown.constFirst().type, AlertType::Info);
        // A is gone only when A was named and the answer was yes; the C row leaves A in place.
        QCOMPARE(config()->HasDeviceWithID(kDeviceA), !answer || deviceID != kDeviceA);
        // Confirmed, the lists are told and the daemon is sent the model, device or not.
        QCOMPARE(mRecorder.received.size(), answer ? 1 : 0);
        // Right after a confirmed answer the post is in flight, so the configuration is Busy.
        QCOMPARE(config()->state(), answer ? States::Busy : States::Idle);
    }
};

CORVEL_TEST_MAIN(EditingTest)
#include "tst_editing.moc"
