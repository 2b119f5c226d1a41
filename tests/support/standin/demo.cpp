/*
 * Drives a Daemon through a repeating, timed script so the client has changing data to show. The
 * constructor can add devices and folders to the daemon's configuration. It always seeds the
 * Documents and Photos figures and the discovered addresses. start() runs a QTimer whose timeout
 * calls tick(). Each tick derives its step within a round of kRoundTicks, updates system figures,
 * plays the one-off events of the first round, adds traffic to the laptop connection, and then
 * hands the step to syncStep(), which replays the Photos scan and sync in every round.
 */
#include "tests/support/standin/demo.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include "tests/support/standin/daemon.h"

namespace StandIn {

namespace {

// Folder IDs, used both when the folders are added and in every status, event and state call that
// names them.
const QString kDocuments = QStringLiteral("docs-7k2pq");
const QString kPhotos = QStringLiteral("pics-3m9qw");
const QString kMusic = QStringLiteral("music-x1v4z");
// The device offered as a rejected device in the first round; it is never added.
const QString kTabletId =
    QStringLiteral("T4BLE7X-Q2W3E4R-5T6Y7U8-I9O0P1A-S2D3F4G-5H6J7K8-L9Z0X1C-V2B3N4M");
const QString kIgnoredDeviceId =
    QStringLiteral("K10SK00-R7Y5W3Q-1Z2X3C4-V5B6N7M-8A9S0D1-F2G3H4J-5K6L7P8-O9I0U1Y");
// Both the laptop's discovered address and the address it is connected on, so the two agree.
const QString kLaptopAddress = QStringLiteral("tcp://192.168.1.20:22000");

// Each round three files of kFileBytes are fetched, so Photos grows by 7,200,000 bytes and three
// files per round from its starting kPhotosBytes.
constexpr qint64 kFilesPerRound = 3;
constexpr qint64 kFileBytes = 2'400'000;
constexpr qint64 kPhotosBytes = 480'000'000;

// Ticks of a round, from its first tick.
constexpr qint64 kScanAt = 5;
constexpr qint64 kSyncAt = 7;
constexpr qint64 kTicksPerFile = 3;
// With the values here, 7 + 3 * 3 = 16: steps 7 to 15 sync, step 16 returns to idle, and steps 17
// to 29 of a 30-tick round are quiet.
constexpr qint64 kIdleAt = kSyncAt + kFilesPerRound * kTicksPerFile;

}  // namespace

QString Demo::LaptopId() {
    return QStringLiteral("L4PT0P7-AB12CD3-EF45GH6-IJ78KL9-MN01OP2-QR34ST5-UV56WX7-YZ89AB0");
}

QString Demo::PhoneId() {
    return QStringLiteral("PH0NE12-3456789-ABCDEFG-HIJKLMN-OPQRSTU-VWXYZ01-2345678-9ABCDEF");
}

QString Demo::PhotosFolderId() {
    return kPhotos;
}

// The timer is connected here but only runs once start() is called.
Demo::Demo(Daemon& daemon, const QString& folderRoot, bool addEntries, QObject* parent)
    : QObject(parent), mDaemon(daemon) {
    connect(&mTimer, &QTimer::timeout, this, &Demo::tick);

    if (addEntries) {
        mDaemon.setDeviceValue(mDaemon.myID(), QStringLiteral("name"),
                               QStringLiteral("trial-desktop"));
        mDaemon.addDevice(Daemon::DeviceEntry(LaptopId(), QStringLiteral("Laptop")));
        mDaemon.addDevice(Daemon::DeviceEntry(PhoneId(), QStringLiteral("Phone")));

        // Each folder's path is its label under folderRoot; mkpath creates missing parents and
        // succeeds if the directory already exists.
        auto folder = [&](const QString& id, const QString& label, const QStringList& shares) {
            const QString path = QDir(folderRoot).filePath(label);
            QDir().mkpath(path);
            mDaemon.addFolder(Daemon::FolderEntry(id, label, path, shares));
        };
        folder(kDocuments, QStringLiteral("Documents"), {LaptopId()});
        folder(kPhotos, QStringLiteral("Photos"), {LaptopId(), PhoneId()});
        folder(kMusic, QStringLiteral("Music"), {PhoneId()});

        mDaemon.setFolderValue(kMusic, QStringLiteral("paused"), true);

        // Kept in memory only: config.xml holds folders and devices.
        mDaemon.addIgnoredDevice(kIgnoredDeviceId);
        mDaemon.addIgnoredFolder(QStringLiteral("oldshare-4q7w"));
    }

    // These statuses are set whether or not entries were added, so the figures for these folder
    // IDs always start from the values below.
    FolderStatus documents;
    documents.globalBytes = documents.localBytes = documents.inSyncBytes = 12'400'000;
    documents.globalFiles = documents.localFiles = 42;
    documents.globalDirectories = documents.localDirectories = 5;
    mDaemon.setFolderStatus(kDocuments, documents);

    FolderStatus photos;
    photos.globalBytes = photos.localBytes = photos.inSyncBytes = kPhotosBytes;
    photos.globalFiles = photos.localFiles = 310;
    photos.globalDirectories = photos.localDirectories = 12;
    mDaemon.setFolderStatus(kPhotos, photos);

    mDaemon.setDiscovered(PhoneId(), {QStringLiteral("tcp://192.168.1.40:22000")});
    mDaemon.setDiscovered(LaptopId(), {kLaptopAddress});
}

void Demo::start(int tickMs) {
    mTimer.start(tickMs);
}

// Numbers continue across rounds: round 2, file 1 gives 1000 + 2 * 3 + 1 = 1007, so
// "2024/IMG_1007.jpg".
QString Demo::fileName(qint64 file) const {
    return QStringLiteral("2024/IMG_%1.jpg").arg(1000 + mRound * kFilesPerRound + file);
}

void Demo::tick() {
    // step and mRound come from the tick count before it is incremented: the 48th tick has mTick
    // 47, so step 17 of round 1.
    const qint64 step = mTick % kRoundTicks;
    mRound = mTick / kRoundTicks;
    ++mTick;

    SystemFigures figures = mDaemon.systemFigures();
    // step % 7 runs 0 to 6, so the CPU figure cycles from 0.8 to 4.4; alloc cycles from 48,000,000
    // to 54,000,000.
    figures.cpuPercent = 0.8 + double(step % 7) * 0.6;
    figures.alloc = 48'000'000 + (step % 5) * 1'500'000;
    mDaemon.setSystemFigures(figures);

    // These events happen only in the first round, so the laptop is connected once and each invite
    // and error appears once.
    if (mRound == 0) {
        if (step == 3) {
            mDaemon.connectDevice(LaptopId(), kLaptopAddress);
        } else if (step == 10) {
            mDaemon.addRejectedDevice(kTabletId, QStringLiteral("Tablet"),
                                      QStringLiteral("tcp://192.168.1.23:22000"));
        } else if (step == 14) {
            mDaemon.addRejectedFolder(QStringLiteral("recipes-8h2k"), QStringLiteral("Recipes"),
                                      LaptopId(), QStringLiteral("Laptop"));
        } else if (step == 20) {
            mDaemon.addError(QStringLiteral(
                "Connecting to Phone at tcp://192.168.1.40:22000: connection refused"));
        }
    }

    // Traffic is only added while the daemon reports the laptop connected; during syncing it gains
    // 2,400,000 / 3 = 800,000 bytes a tick, so three ticks carry one file.
    Connection laptop = mDaemon.connection(LaptopId());
    if (laptop.connected) {
        const bool syncing = step >= kSyncAt && step < kIdleAt;
        laptop.inBytesTotal += syncing ? kFileBytes / kTicksPerFile : 1'200;
        laptop.outBytesTotal += 800;
        mDaemon.setConnection(LaptopId(), laptop);
    }
    syncStep(step);
}

// One round of the Photos folder: scan, fetch three new files from the laptop, idle again.
void Demo::syncStep(qint64 step) {
    // A copy: changes made below take effect only through setFolderStatus.
    FolderStatus photos = mDaemon.folderStatus(kPhotos);
    const QString laptop = LaptopId();
    // Captures photos by reference, so each call reports the global and needed bytes as they stand
    // at that moment.
    auto completion = [&](double percent) {
        mDaemon.pushEvent(QStringLiteral("FolderCompletion"),
                          QJsonObject{{QStringLiteral("folder"), kPhotos},
                                      {QStringLiteral("device"), laptop},
                                      {QStringLiteral("completion"), percent},
                                      {QStringLiteral("globalBytes"), photos.globalBytes},
                                      {QStringLiteral("needBytes"), photos.needBytes}});
    };

    if (step == kScanAt) {
        mDaemon.setFolderState(kPhotos, QStringLiteral("scanning"));
        return;
    }
    if (step == kSyncAt) {
        photos.globalBytes += kFilesPerRound * kFileBytes;
        photos.globalFiles += kFilesPerRound;
        photos.needBytes = kFilesPerRound * kFileBytes;
        photos.needFiles = kFilesPerRound;
        mDaemon.setFolderStatus(kPhotos, photos);
        // At the start of the round each of the three files is given in its own list.
        mDaemon.setNeededFiles(kPhotos, {fileName(0)}, {fileName(1)}, {fileName(2)});
        mDaemon.setFolderState(kPhotos, QStringLiteral("syncing"));
    }
    if (step >= kSyncAt && step < kIdleAt) {
        // Each file takes three ticks: step 12 gives file (12 - 7) / 3 = 1 and phase (12 - 7) % 3
        // = 2, so file 1 finishes on that tick.
        const qint64 file = (step - kSyncAt) / kTicksPerFile;
        const qint64 phase = (step - kSyncAt) % kTicksPerFile;
        const QJsonObject item{{QStringLiteral("folder"), kPhotos},
                               {QStringLiteral("item"), fileName(file)},
                               {QStringLiteral("type"), QStringLiteral("file")},
                               {QStringLiteral("action"), QStringLiteral("update")}};
        if (phase == 0) {
            mDaemon.pushEvent(QStringLiteral("ItemStarted"), item);
        } else if (phase == 1) {
            // Progress is keyed by folder and then by file name, and always reports half of the
            // file done.
            mDaemon.pushEvent(
                QStringLiteral("DownloadProgress"),
                QJsonObject{{kPhotos,
                             QJsonObject{{fileName(file),
                                          QJsonObject{{QStringLiteral("bytesTotal"), kFileBytes},
                                                      {QStringLiteral("bytesDone"), kFileBytes / 2},
                                                      {QStringLiteral("total"), 19},
                                                      {QStringLiteral("pulled"), 9}}}}}});
            mDaemon.pushEvent(QStringLiteral("RemoteDownloadProgress"),
                              QJsonObject{{QStringLiteral("device"), laptop},
                                          {QStringLiteral("folder"), kPhotos},
                                          {QStringLiteral("state"), QJsonObject{}}});
        } else {
            QJsonObject finished = item;
            finished.insert(QStringLiteral("error"), QJsonValue::Null);
            mDaemon.pushEvent(QStringLiteral("ItemFinished"), finished);
            photos.localBytes += kFileBytes;
            photos.inSyncBytes += kFileBytes;
            photos.localFiles += 1;
            photos.needBytes -= kFileBytes;
            photos.needFiles -= 1;
            mDaemon.setFolderStatus(kPhotos, photos);
            // The files after this one: after file 0 the lists are [file 1] and [file 2]; after
            // file 2 both are empty.
            QStringList left;
            for (qint64 next = file + 1; next < kFilesPerRound; ++next) {
                left << fileName(next);
            }
            mDaemon.setNeededFiles(kPhotos, left.mid(0, 1), left.mid(1));
            mDaemon.setFolderStats(kPhotos, QDateTime::currentDateTime(), fileName(file),
                                   QDateTime::currentDateTime());
        }
        // In round 0 at step 7 this is (487,200,000 - 7,200,000) / 487,200,000, about 98.5%; it
        // reaches 100% when the last file finishes.
        completion(100.0 * double(photos.globalBytes - photos.needBytes) /
                   double(photos.globalBytes));
        return;
    }
    if (step == kIdleAt) {
        mDaemon.setFolderState(kPhotos, QStringLiteral("idle"));
        // Reread after the state change so the summary is built from the daemon's current record
        // rather than the copy taken at the top.
        photos = mDaemon.folderStatus(kPhotos);
        mDaemon.pushEvent(
            QStringLiteral("FolderSummary"),
            QJsonObject{{QStringLiteral("folder"), kPhotos},
                        {QStringLiteral("summary"),
                         QJsonObject{{QStringLiteral("globalBytes"), photos.globalBytes},
                                     {QStringLiteral("inSyncBytes"), photos.inSyncBytes},
                                     {QStringLiteral("localBytes"), photos.localBytes},
                                     {QStringLiteral("needBytes"), photos.needBytes},
                                     {QStringLiteral("globalFiles"), photos.globalFiles},
                                     {QStringLiteral("localFiles"), photos.localFiles},
                                     {QStringLiteral("state"), photos.state}}}});
        completion(100.0);
    }
}

}  // namespace StandIn
