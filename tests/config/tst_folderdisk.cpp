/*
 * Tests how a Folder writes, keeps and removes its files on disk: the Desktop.ini icon
 * description, the .cvignore ignore list and the .cvfolder marker. It also covers the checks for
 * configured folders nested inside one another, and the free-space report. Before each test, init
 * installs a fresh Configuration as corvelApp->config, creates a "Photos" folder in a temporary
 * directory, and creates a RecordingFileAttributes. The tests compare the recorder's list of calls
 * with the attribute settings and notifications they expect, in order. cleanup clears the global
 * config pointer before the Configuration it points at is destroyed.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

#include <sys/resource.h>

#include "config/configuration.h"
#include "config/folder.h"
#include "core/exceptions.h"
#include "platform/fileattributes.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/volumes.h"
#include "tests/support/environmentvariable.h"
#include "tests/support/recordingfileattributes.h"
#include "tests/support/testfiles.h"
#include "tests/support/testmain.h"

using namespace Corvel;
using Platform::FileAttributes;

namespace {

// The user's own, as a file manager writes it.
const QByteArray kUsersDesktopIni = "[.ShellClassInfo]\r\nIconResource=C:\\icons\\mine.ico,0\r\n";

// Returns a marker text when the file cannot be opened, so a missing file never equals any
// expected content, not even the empty QByteArray that markerFile expects.
QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "<unreadable>";
    }
    return file.readAll();
}

// Builds the exact bytes of our Desktop.ini, with CRLF between lines and none after the last; for
// "corvel-folder.ico" it ends "IconFile=corvel-folder.ico\r\nIconIndex=0\r\nInfoTip=corvel
// folder".
QByteArray expectedDesktopIni(const QString& iconFile) {
    return "[.ShellClassInfo]\r\nConfirmFileOp=0\r\nIconFile=" + iconFile.toUtf8() +
           "\r\nIconIndex=0\r\nInfoTip=corvel folder";
}

// Absolute path of the shipped icon, which the standard form names in IconFile.
QString shippedIcon() {
    return QFileInfo(Platform::ResourceFile(QStringLiteral("corvel-folder.ico")))
        .absoluteFilePath();
}

}  // namespace

class FolderDiskTest : public QObject {
    Q_OBJECT

private:
    // Owned here, but also reachable through corvelApp->config until cleanup clears that pointer.
    std::unique_ptr<Configuration> mConfig;
    // Holds "Photos" and, beside it, the "outside" targets of links, so a test can check that
    // nothing outside the folder was created or changed.
    std::unique_ptr<QTemporaryDir> mTemp;
    std::unique_ptr<TestSupport::RecordingFileAttributes> mAttributes;
    QString mPath;
    // Reset to a default Folder in init so that no field from an earlier test carries over.
    Folder mFolder;

    QString inFolder(const QString& name) const { return QDir(mPath).filePath(name); }
    // Returned by reference so a test can clear the log between steps and check only what the next
    // call records.
    QStringList& calls() { return mAttributes->calls; }

    // Replaces the configured list with bare Folders that carry only a path, kept in the given
    // order.
    void configureFolders(const QStringList& paths) {
        mConfig->folders.clear();
        for (const QString& path : paths) {
            auto folder = std::make_shared<Folder>();
            folder->path = path;
            mConfig->folders << folder;
        }
    }

private slots:
    // The "Photos" folder is created before the test starts, so a test sees an empty, existing
    // folder unless it points mFolder elsewhere.
    void init() {
        mConfig = std::make_unique<Configuration>();
        corvelApp->config = mConfig.get();
        mTemp = std::make_unique<QTemporaryDir>();
        QVERIFY(mTemp->isValid());
        mPath = mTemp->filePath(QStringLiteral("Photos"));
        QVERIFY(QDir().mkdir(mPath));
        mFolder = Folder();
        mFolder.path = mPath;
        mAttributes = std::make_unique<TestSupport::RecordingFileAttributes>();
    }

    // The recorder is dropped first and the config pointer is cleared before mConfig is destroyed.
    void cleanup() {
        mAttributes.reset();
        corvelApp->config = nullptr;
        mConfig.reset();
        mTemp.reset();
    }

    // The expected order is: the attributes of Desktop.ini, then the attributes of the folder,
    // then a notification for the folder.
    void iconMarksAndUnmarksTheFolder() {
        const QString desktopIni = inFolder(QStringLiteral("Desktop.ini"));
        mFolder.SetIconStandard();
        QCOMPARE(readAll(desktopIni), expectedDesktopIni(shippedIcon()));
        QCOMPARE(calls(), QStringList({QStringLiteral("set %1 6").arg(desktopIni),
                                       QStringLiteral("set %1 4").arg(mPath),
                                       QStringLiteral("notify ") + mPath}));

        // Written anew each time, also over an older text of ours.
        QVERIFY(TestSupport::WriteFile(
            desktopIni, "[.ShellClassInfo]\nIconFile=/old.ico\nInfoTip=corvel folder\n"));
        // A text already marked with our InfoTip counts as ours and is replaced whole.
        mFolder.SetIconStandard();
        QCOMPARE(readAll(desktopIni), expectedDesktopIni(shippedIcon()));

        calls().clear();
        // Removal deletes the file and records a single attribute call on the folder, with no
        // notification.
        mFolder.RemoveCustomIcon();
        QVERIFY(!QFileInfo::exists(desktopIni));
        QCOMPARE(calls(), QStringList{QStringLiteral("set %1 128").arg(mPath)});

        calls().clear();
        // With nothing left to remove, a second removal makes no calls.
        mFolder.RemoveCustomIcon();
        QVERIFY(calls().isEmpty());
    }

    // "path" selects a case rather than always holding a path; an empty value keeps mPath.
    // "withIcon" false hides the shipped icon.
    void iconWritesNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withIcon");

        QTest::newRow("icon not installed") << QString() << false;
        QTest::newRow("folder missing") << QStringLiteral("missing") << true;
        QTest::newRow("relative path") << QStringLiteral("relative") << true;
        QTest::newRow("empty path") << QStringLiteral("empty") << true;
        // A volume that cannot take a file, so a fault shows as calls, not as a file.
        QTest::newRow("volume root") << QStringLiteral("/proc") << true;
    }

    void iconWritesNothing() {
        QFETCH(QString, path);
        QFETCH(bool, withIcon);
        if (path == u"missing") {
            mFolder.path = inFolder(QStringLiteral("gone"));
        } else if (path == u"relative") {
            mFolder.path = QStringLiteral("Photos");
        } else if (path == u"empty") {
            mFolder.path.clear();
        } else if (!path.isEmpty()) {
            const auto volume = Platform::VolumeOf(path);
            if (!volume || volume->rootPath != path) {
                // The row needs /proc to be a volume root on this machine.
                QSKIP("Not a volume root here");
            }
            mFolder.path = path;
        }
        // Points the resources variable at an empty directory, so no shipped icon can be found;
        // the variable is only set for the row that needs it.
        QTemporaryDir noResources;
        std::optional<TestSupport::EnvironmentVariable> resources;
        if (!withIcon) {
            resources.emplace("CORVEL_RESOURCES_DIR", noResources.path());
        }
        mFolder.SetIconStandard();
        mFolder.RemoveCustomIcon();
        // Nothing may be recorded, nothing may appear beside "Photos" (such as a created "gone"),
        // and "Photos" must stay empty, including hidden files.
        QVERIFY(calls().isEmpty());
        QCOMPARE(QDir(mTemp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Photos")});
        QVERIFY(QDir(mPath).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    // The user's "Desktop.ini", or a link in its place, is never rewritten or removed.
    void foreignDesktopIniLeftAlone_data() {
        QTest::addColumn<bool>("link");
        QTest::newRow("the user's file") << false;
        QTest::newRow("link to another file") << true;
    }

    void foreignDesktopIniLeftAlone() {
        QFETCH(bool, link);
        const QString desktopIni = inFolder(QStringLiteral("Desktop.ini"));
        const QString outside = mTemp->filePath(QStringLiteral("outside.ini"));
        if (link) {
            // Ours in form, so only the link keeps it from being replaced or removed.
            QVERIFY(TestSupport::WriteFile(outside,
                                           expectedDesktopIni(QStringLiteral("/elsewhere.ico"))));
            // QFile::link takes the target first and the link name second.
            QVERIFY(QFile::link(outside, desktopIni));
        } else {
            QVERIFY(TestSupport::WriteFile(desktopIni, kUsersDesktopIni));
        }
        const QByteArray before = readAll(desktopIni);

        mFolder.SetIconStandard();
        QCOMPARE(readAll(desktopIni), before);
        // The link itself must survive, not be replaced by a regular file.
        QCOMPARE(QFileInfo(desktopIni).isSymLink(), link);
        // The folder is still marked, as after any failed write of the file.
        QCOMPARE(calls(), QStringList({QStringLiteral("set %1 4").arg(mPath),
                                       QStringLiteral("notify ") + mPath}));

        calls().clear();
        mFolder.RemoveCustomIcon();
        QCOMPARE(readAll(desktopIni), before);
        QCOMPARE(QFileInfo(desktopIni).isSymLink(), link);
        QVERIFY(calls().isEmpty());
    }

    // The older form copies the icon into the folder and names it by its bare file name.
    void olderIconFormCopiesTheIcon() {
        const QString iconCopy = inFolder(QStringLiteral("corvel-folder.ico"));
        const QString desktopIni = inFolder(QStringLiteral("Desktop.ini"));
        mFolder.SetWindowsIcon();
        QCOMPARE(readAll(iconCopy), readAll(shippedIcon()));
        QCOMPARE(readAll(desktopIni), expectedDesktopIni(QStringLiteral("corvel-folder.ico")));
        QCOMPARE(calls(), QStringList({QStringLiteral("set %1 2").arg(iconCopy),
                                       QStringLiteral("set %1 6").arg(desktopIni),
                                       QStringLiteral("set %1 4").arg(mPath),
                                       QStringLiteral("notify ") + mPath}));

        // With the icon in place it stops at once.
        calls().clear();
        QFile::remove(desktopIni);
        // An icon copy already in the folder ends the call before anything else happens, even
        // though Desktop.ini is missing.
        mFolder.SetWindowsIcon();
        QVERIFY(calls().isEmpty());
        QVERIFY(!QFileInfo::exists(desktopIni));

        // An existing "Desktop.ini" stays, and the folder is then left as it is.
        QFile::remove(iconCopy);
        QVERIFY(TestSupport::WriteFile(desktopIni, kUsersDesktopIni));
        // The icon is copied again, but the user's Desktop.ini and the folder's attributes are
        // left untouched.
        mFolder.SetWindowsIcon();
        QCOMPARE(readAll(desktopIni), kUsersDesktopIni);
        QCOMPARE(calls(), QStringList{QStringLiteral("set %1 2").arg(iconCopy)});
    }

    void newIgnoreFileHoldsTheConfiguredText() {
        // Mixes CRLF, LF and non-ASCII text; the file must hold exactly these characters as UTF-8,
        // with no line ending added.
        mConfig->ignoredFilesList =
            QStringLiteral("(?d)Desktop.ini\r\n*.tmp\n// \u00e9t\u00e9\n.cvfolder");
        const QString ignoreFile = inFolder(QStringLiteral(".cvignore"));
        mFolder.writeIgnoredFilesList();
        QCOMPARE(readAll(ignoreFile), mConfig->ignoredFilesList.toUtf8());
        QCOMPARE(calls(), QStringList{QStringLiteral("set %1 2").arg(ignoreFile)});

        mFolder.removeIgnoredFilesList();
        QVERIFY(!QFileInfo::exists(ignoreFile));
        // Removing an ignore file that is already gone must simply return.
        mFolder.removeIgnoredFilesList();
    }

    // An existing ".cvignore", or a link in its place, stays as it is and is not followed.
    void existingIgnoreFileLeftAlone_data() {
        QTest::addColumn<QString>("existing");
        QTest::newRow("the user's file") << QStringLiteral("file");
        QTest::newRow("link to a file") << QStringLiteral("link");
        QTest::newRow("dangling link") << QStringLiteral("dangling");
    }

    // Covers a regular file, a link to a file, and a link whose target does not exist.
    void existingIgnoreFileLeftAlone() {
        QFETCH(QString, existing);
        const QString ignoreFile = inFolder(QStringLiteral(".cvignore"));
        const QString outside = mTemp->filePath(QStringLiteral("outside"));
        const QByteArray usersText = "*.psd\r\n// mine, no line end";
        if (existing == u"file") {
            QVERIFY(TestSupport::WriteFile(ignoreFile, usersText));
        } else {
            if (existing == u"link") {
                QVERIFY(TestSupport::WriteFile(outside, usersText));
            }
            QVERIFY(QFile::link(outside, ignoreFile));
        }

        mFolder.writeIgnoredFilesList();
        QCOMPARE(QFileInfo(ignoreFile).isSymLink(), existing != u"file");
        // Writing must not follow a dangling link and create its target.
        QCOMPARE(QFileInfo::exists(outside), existing == u"link");
        if (existing != u"dangling") {
            QCOMPARE(readAll(ignoreFile), usersText);
        }

        // Removing takes the user's file too, but never a link or what it points at.
        mFolder.removeIgnoredFilesList();
        // exists() follows links, so a dangling link reports false at the next check even though
        // the link is still there.
        QCOMPARE(Platform::IsSymbolicLink(ignoreFile), existing != u"file");
        QCOMPARE(QFileInfo::exists(ignoreFile), existing == u"link");
        QCOMPARE(QFileInfo::exists(outside), existing == u"link");
        QVERIFY(calls().isEmpty());
    }

    // A half-written file would later be kept as the user's own.
    void failedWriteLeavesNoFile() {
        // At 18 bytes, the list is longer than the 4-byte file size limit set below.
        mConfig->ignoredFilesList = QStringLiteral("*.tmp\n*.bak\n*.part");
        // SIGXFSZ is ignored so that going over the limit makes the write fail instead of ending
        // the process.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit tiny = saved;
        tiny.rlim_cur = 4;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tiny), 0);
        mFolder.writeIgnoredFilesList();
        // The limit and the handler are restored before any check, so a failing check, which
        // returns early, cannot leave them in force.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        QVERIFY(!QFileInfo::exists(inFolder(QStringLiteral(".cvignore"))));
        QVERIFY(calls().isEmpty());
        // A second write with the normal limit succeeds, so the failed attempt left nothing behind
        // that blocks it.
        mFolder.writeIgnoredFilesList();
        QCOMPARE(readAll(inFolder(QStringLiteral(".cvignore"))),
                 mConfig->ignoredFilesList.toUtf8());
    }

    void ignoreFileNeedsAFolderAndAConfiguration() {
        mFolder.path = inFolder(QStringLiteral("gone"));
        // With the folder gone, neither call creates the folder nor records anything.
        mFolder.writeIgnoredFilesList();
        mFolder.removeIgnoredFilesList();
        QVERIFY(!QFileInfo::exists(mFolder.path));
        QVERIFY(calls().isEmpty());

        mFolder.path = mPath;
        corvelApp->config = nullptr;
        // Without a configuration the call throws before anything reaches the folder.
        QVERIFY_THROWS_EXCEPTION(NilObjectException, mFolder.writeIgnoredFilesList());
        QVERIFY(QDir(mPath).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    void markerFile() {
        const QString marker = inFolder(QStringLiteral(".cvfolder"));
        // As the delayed call hands it over.
        QTimer::singleShot(0, this, [this] { Folder::createCvFolderFile(QVariant(mPath)); });
        QTRY_VERIFY(QFileInfo::exists(marker));
        // The marker is empty and gets one attribute call.
        QCOMPARE(readAll(marker), QByteArray());
        QCOMPARE(calls(), QStringList{QStringLiteral("set %1 2").arg(marker)});

        calls().clear();
        QVERIFY(TestSupport::WriteFile(marker, "kept"));
        // An existing marker keeps its content.
        Folder::createCvFolderFile(mPath);
        QCOMPARE(readAll(marker), QByteArray("kept"));

        QFile::remove(marker);
        const QString outside = mTemp->filePath(QStringLiteral("outside"));
        QVERIFY(QFile::link(outside, marker));
        // A dangling link in the marker's place is not followed, so its target is never created.
        Folder::createCvFolderFile(mPath);
        QVERIFY(!QFileInfo::exists(outside));

        // A missing folder, a map instead of a path, and a null QVariant are all ignored without
        // calls.
        Folder::createCvFolderFile(inFolder(QStringLiteral("gone")));
        Folder::createCvFolderFile(QVariantMap{{QStringLiteral("path"), mPath}});
        Folder::createCvFolderFile(QVariant());
        QVERIFY(!QFileInfo::exists(inFolder(QStringLiteral("gone"))));
        QVERIFY(calls().isEmpty());
    }

    void folderExistsOnDisk() {
        // True while the folder exists, false once it is removed and for an empty path.
        QVERIFY(mFolder.FolderExistsOnDisk());
        QVERIFY(QDir(mPath).removeRecursively());
        QVERIFY(!mFolder.FolderExistsOnDisk());
        mFolder.path.clear();
        QVERIFY(!mFolder.FolderExistsOnDisk());
    }

    // A parent matches only when the chosen folder sits directly inside a configured one, compared
    // with case mattering and any final slash ignored. A child matches at any depth. Equal paths
    // and name-prefix siblings count as neither, "~" is expanded on either side, and empty or
    // relative choices never match.
    void nestedFolders_data() {
        QTest::addColumn<QStringList>("configured");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("parentConfigured");
        QTest::addColumn<bool>("childConfigured");

        const QString home = QDir::homePath();
        const QStringList photos{QStringLiteral("/data/Photos")};
        QTest::newRow("nothing configured")
            << QStringList() << "/data/Photos/2020" << false << false;
        QTest::newRow("directly inside") << photos << "/data/Photos/2020" << true << false;
        QTest::newRow("two levels inside") << photos << "/data/Photos/2020/May" << false << false;
        QTest::newRow("letter case counts") << photos << "/data/photos/2020" << false << false;
        QTest::newRow("configured with a final slash")
            << QStringList{"/data/Photos/"} << "/data/Photos/2020" << true << false;
        QTest::newRow("holds one at any depth")
            << QStringList{"/elsewhere", "/data/Photos/2020/May"} << "/data" << false << true;
        QTest::newRow("a sibling with a longer name is not inside")
            << QStringList{"/data/Photos2"} << "/data/Photos" << false << false;
        QTest::newRow("itself configured") << photos << "/data/Photos" << false << false;
        // The later, deeper entry is still found after an equal one.
        QTest::newRow("itself configured before one inside it")
            << QStringList{"/data/Photos", "/data/Photos/2020"} << "/data/Photos" << false << true;
        // "/" holds "/data", so a volume root counts as having a configured child.
        QTest::newRow("volume root") << QStringList{"/data"} << "/" << false << true;
        QTest::newRow("configured below home")
            << QStringList{"~/Sync"} << home + "/Sync/Work" << true << false;
        QTest::newRow("chosen below home")
            << QStringList{home + "/Sync/Work"} << "~/Sync" << false << true;
        QTest::newRow("empty") << photos << "" << false << false;
        QTest::newRow("relative") << photos << "Photos/2020" << false << false;
    }

    void nestedFolders() {
        QFETCH(QStringList, configured);
        QFETCH(QString, chosen);
        QFETCH(bool, parentConfigured);
        QFETCH(bool, childConfigured);
        configureFolders(configured);
        QCOMPARE(Folder::ParentIsACorvelFolder(chosen), parentConfigured);
        QCOMPARE(Folder::ChildIsACorvelFolder(chosen), childConfigured);
    }

    // Both checks read the configured folders and throw without a configuration.
    void nestedChecksNeedAConfiguration() {
        corvelApp->config = nullptr;
        QVERIFY_THROWS_EXCEPTION(NilObjectException, Folder::ParentIsACorvelFolder(mPath));
        QVERIFY_THROWS_EXCEPTION(NilObjectException, Folder::ChildIsACorvelFolder(mPath));
    }

    // Each minimum is 1 of the unit. In "%", 1 per cent of 1000 is 10, so 10 bytes free is flagged
    // and 11 is not. An unknown unit, a missing drive, no minimum or a zero total size are never
    // flagged.
    void freeSpace_data() {
        QTest::addColumn<bool>("withDrive");
        QTest::addColumn<qint64>("totalSize");
        QTest::addColumn<qint64>("bytesFree");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("notEnough");

        QTest::newRow("no drive") << false << qint64(100) << qint64(0) << "%" << false;
        QTest::newRow("no minimum") << true << qint64(100) << qint64(0) << "" << false;
        QTest::newRow("at 1 per cent") << true << qint64(1000) << qint64(10) << "%" << true;
        QTest::newRow("above 1 per cent") << true << qint64(1000) << qint64(11) << "%" << false;
        QTest::newRow("at 1 GB") << true << qint64(1e12) << qint64(1e9) << "GB" << true;
        QTest::newRow("unknown unit") << true << qint64(1000) << qint64(0) << "PB" << false;
        QTest::newRow("sizes not known yet") << true << qint64(0) << qint64(0) << "%" << false;
    }

    void freeSpace() {
        QFETCH(bool, withDrive);
        QFETCH(qint64, totalSize);
        QFETCH(qint64, bytesFree);
        QFETCH(QString, unit);
        QFETCH(bool, notEnough);
        if (withDrive) {
            // Drive sizes are set directly, so no real volume is read.
            mFolder.drive = std::make_shared<Drive>();
            mFolder.drive->totalSize = totalSize;
            mFolder.drive->bytesFree = bytesFree;
        }
        if (!unit.isEmpty()) {
            mFolder.minDiskFree = MinDiskFree(unit, 1);
        }
        // The report holds only "sufficient", the negation of NotEnoughFreeDiskSpace.
        QCOMPARE(mFolder.NotEnoughFreeDiskSpace(), notEnough);
        QCOMPARE(mFolder.GetFreeDiskSpaceReport(),
                 QVariantMap({{QStringLiteral("sufficient"), !notEnough}}));
    }
};

CORVEL_TEST_MAIN(FolderDiskTest)
#include "tst_folderdisk.moc"
