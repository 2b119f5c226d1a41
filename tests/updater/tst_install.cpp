/*
 * Tests the pending installation end to end. Each test builds, under a temporary root, an
 * installed program folder and an unpacked new-program folder whose names hold quotes, dollars,
 * backticks and blanks. It then drives UpdateInitiater, whose script is started through the
 * TestSettings().start hook as a child QProcess, so the test can wait for it to end. A /bin/sleep
 * process stands in for the running program, and its process id goes into the settings. The fake
 * program written into folders records the arguments it was launched with, which shows which
 * program the script started and how. init and cleanup set and clear the settings and the
 * executable override around every test.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "tests/support/recordingpresenter.h"
#include "tests/support/testfiles.h"
#include "tests/support/testmain.h"
#include "updater/checkentry.h"
#include "updater/fileutils.h"
#include "updater/updateinitiater.h"
#include "updater/versions.h"

using TestSupport::ReadFile;
using TestSupport::WriteFile;
using Zazi::UpdateInitiater;

namespace {

// A program for the script to start: it writes the arguments it got, one a line, beside
// itself into "<its name>.started".
const QByteArray kFakeProgram = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.started\"\n";

// Writes the fake program and makes it owner-executable so /bin/sh can run it through its first
// line. The && means permissions are not touched if the write fails, and either failure gives
// false.
bool WriteProgram(const QString& path) {
    return WriteFile(path, kFakeProgram) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Every entry below the folder with its content ("name/" for a folder).
QStringList Tree(const QString& folder, const QString& prefix = {}) {
    // Folders are listed as "name/" and followed by their own entries with the folder name as
    // prefix. Files are listed as "name=content". For a folder "App Libs" holding lib.so with "new
    // lib" the result is "App Libs/", "App Libs/lib.so=new lib".
    QStringList items;
    // Sorting by name within each folder lets two snapshots of an unchanged tree compare equal
    // item by item. Hidden is included so dot files count too.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            items << prefix + entry.fileName() + u'/';
            items << Tree(entry.filePath(), prefix + entry.fileName() + u'/');
        } else {
            items << prefix + entry.fileName() + u'=' +
                         QString::fromUtf8(ReadFile(entry.filePath()));
        }
    }
    return items;
}

}  // namespace

// The pending installation: what its release writes, and the replacement script run by
// /bin/sh on a copy of an installed program in a folder of the test's own.
class TestInstall : public QObject {
    Q_OBJECT

private:
    // Resetting this deletes the whole temporary tree, including both program folders and the temp
    // folder.
    std::unique_ptr<QTemporaryDir> mRoot;
    QString mAppFolder;  // the installed program's folder
    QString mExecutable;
    QString mNewFolder;  // the unpacked new program
    // The program the script waits for, and the script's run.
    std::unique_ptr<QProcess> mStandIn;
    std::unique_ptr<QProcess> mScript;

    // Starts the script as the program would, but as a child of the test's, so the test
    // sees it end.
    void startScriptsHere() {
        // The lambda captures this, so it is only valid while the test object lives; cleanup
        // clears the settings to drop it. Each call replaces mScript, and the result tells the
        // initiator whether the process started. ForwardedChannels sends the script's output to
        // the test's own output.
        UpdateInitiater::TestSettings().start = [this](const QString& program,
                                                       const QStringList& arguments) {
            mScript = std::make_unique<QProcess>();
            mScript->setProcessChannelMode(QProcess::ForwardedChannels);
            mScript->start(program, arguments);
            return mScript->waitForStarted();
        };
    }

    // A release of an initiator for the new folder, with a stand-in for the running
    // program that the script outlives once it has ended.
    void release(const QString& executableName, bool endStandIn) {
        auto initiator = std::make_unique<UpdateInitiater>();
        initiator->ReplacementAppFolder = mNewFolder;
        initiator->ReplacementExecutableName = executableName;
        // Destroying the initiator is the release: the check right after expects the script to
        // have been started through the hook by then.
        initiator.reset();
        QVERIFY(mScript);
        // With endStandIn false the sleep keeps running, so the script can only end by giving up
        // on its own.
        if (endStandIn) {
            mStandIn->kill();
            QVERIFY(mStandIn->waitForFinished());
        }
        QVERIFY(mScript->waitForFinished(30000));
    }

    QString logText(const QString& executableName) const {
        // The log sits beside the installed program and is named after the executable passed in,
        // e.g. "corvel Update Log.txt".
        return QString::fromUtf8(ReadFile(
            QDir(mAppFolder).filePath(executableName + QStringLiteral(" Update Log.txt"))));
    }

    // Derived from the executable's full path, so the temp folder lies inside the app folder next
    // to it.
    QString tempFolder() const { return mExecutable + QStringLiteral("-tempfolder"); }

private slots:
    void init() {
        mRoot = std::make_unique<QTemporaryDir>();
        QVERIFY(mRoot->isValid());
        // Names the shell would take apart if they were not quoted.
        mAppFolder = mRoot->filePath(QStringLiteral("App's $HOME folder"));
        mExecutable = QDir(mAppFolder).filePath(QStringLiteral("corvel `x`"));
        const QString decompressed = mRoot->filePath(QStringLiteral("Corvel- decompressed"));
        mNewFolder = QDir(decompressed).filePath(QStringLiteral("Corvel 2.1 'new' $1"));
        QVERIFY(QDir().mkpath(mAppFolder));
        QVERIFY(QDir().mkpath(mNewFolder));
        QVERIFY(WriteProgram(mExecutable));
        QVERIFY(WriteFile(QDir(mAppFolder).filePath(QStringLiteral("Resources.dat")), "old"));
        // From here on the initiator treats mExecutable as the running program's file.
        Zazi::OverrideExecutableFile(mExecutable);

        mStandIn = std::make_unique<QProcess>();
        mStandIn->start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
        QVERIFY(mStandIn->waitForStarted());
        auto& settings = UpdateInitiater::TestSettings();
        // Clearing first drops any values from a previous test before the process id and a zero
        // start wait are set.
        settings = {};
        settings.processId = mStandIn->processId();
        settings.startWaitMs = 0;
        startScriptsHere();
    }

    void cleanup() {
        if (mScript) {
            mScript->kill();
            mScript->waitForFinished();
            mScript.reset();
        }
        mStandIn->kill();
        mStandIn->waitForFinished();
        // Clearing the settings also drops the start hook, which captures this.
        UpdateInitiater::TestSettings() = {};
        Zazi::OverrideExecutableFile(QString());
        mRoot.reset();
    }

    void scriptText() {
        QVERIFY(QDir().mkpath(QDir(mNewFolder).filePath(QStringLiteral("App Libs"))));
        QVERIFY(WriteFile(QDir(mNewFolder).filePath(QStringLiteral("Resources.dat")), "new"));
        QVERIFY(WriteFile(QDir(mNewFolder).filePath(QStringLiteral(".DS_Store")), ""));
        // "CORVEL" differs from the executable name only in case; the expected manifest shows it
        // is left out along with .DS_Store, while "a$b" stays.
        QVERIFY(WriteFile(QDir(mNewFolder).filePath(QStringLiteral("CORVEL")), ""));
        QVERIFY(WriteFile(QDir(mNewFolder).filePath(QStringLiteral("a$b")), ""));
        UpdateInitiater initiator;
        // The trailing slash is given on purpose: the expected NEW_APP_PARENT line has none, so
        // ScriptText drops it.
        initiator.ReplacementAppFolder = mNewFolder + u'/';
        initiator.ReplacementExecutableName = QStringLiteral("corvel");
        QStringList manifest = UpdateInitiater::GetManifest(mNewFolder, QStringLiteral("corvel"));
        manifest.sort();
        QCOMPARE(manifest, (QStringList{"App Libs", "Resources.dat", "a$b"}));

        const QString script =
            initiator.ScriptText(mExecutable, tempFolder(), QStringLiteral("/tmp/p'id"));
        // Cancelling keeps the initiator's destruction at the end of this scope from starting a
        // script, as cancelledOrGoneStartsNothing shows.
        initiator.Cancel();
        QVERIFY(script.startsWith(u"#!/bin/sh\n"));
        QVERIFY(!script.contains(u'\r'));
        QVERIFY(!script.contains(QStringLiteral("@@")));
        // Each value must appear as a whole line in single quotes. A quote inside is written as
        // '\'' (close, escaped quote, reopen), so "/tmp/p'id" becomes '/tmp/p'\''id', while $ and
        // backticks stay literal.
        for (const QString& line : {
                 QStringLiteral("APP_NAME='corvel `x`'"),
                 QStringLiteral("APP_PARENT='") + mRoot->path() +
                     QStringLiteral("/App'\\''s $HOME folder'"),
                 QStringLiteral("APP_VERSION='2.0 (598)_64-bit'"),
                 QStringLiteral("NEW_APP_NAME='corvel'"),
                 QStringLiteral("NEW_APP_PARENT='") + mRoot->path() +
                     QStringLiteral("/Corvel- decompressed/Corvel 2.1 '\\''new'\\'' $1'"),
                 QStringLiteral("DECOMPRESSED_FOLDER_PATH='") + mRoot->path() +
                     QStringLiteral("/Corvel- decompressed'"),
                 QStringLiteral("PID_FILE='/tmp/p'\\''id'"),
                 QStringLiteral("[ \"$PROCEED\" = 1 ] && backup_item 'App Libs'"),
                 QStringLiteral("[ \"$PROCEED\" = 1 ] && backup_item 'a$b'"),
             }) {
            QVERIFY2(script.contains(u'\n' + line + u'\n'), qPrintable(line));
        }
        QCOMPARE(UpdateInitiater::GetAppVersionForScript(), QStringLiteral("2.0 (598)_64-bit"));
        // The root path quotes to an empty string.
        QCOMPARE(UpdateInitiater::ShellPathQuote(QStringLiteral("/")), QString());
    }

    // A name that could not be one file name stops the script before anything is written.
    void unsafeNamesStopTheInstallation_data() {
        // An empty entry means no extra file is written into the new folder for that row.
        QTest::addColumn<QString>("executableName");
        QTest::addColumn<QString>("entry");
        QTest::newRow("path as executable") << "../corvel" << QString();
        QTest::newRow("line end in executable") << "corvel\nrm -rf ~" << QString();
        QTest::newRow("line end in an entry") << "corvel"
                                              << "lib\nx";
    }
    void unsafeNamesStopTheInstallation() {
        QFETCH(QString, executableName);
        QFETCH(QString, entry);
        if (!entry.isEmpty()) {
            QVERIFY(WriteFile(QDir(mNewFolder).filePath(entry), ""));
        }
        TestSupport::RecordingPresenter presenter;
        auto initiator = std::make_unique<UpdateInitiater>();
        initiator->ReplacementAppFolder = mNewFolder;
        initiator->ReplacementExecutableName = executableName;
        // The release attempt: any script would be started during this destruction.
        initiator.reset();
        QVERIFY(!mScript);
        // Exactly one message is shown, and no script file is written into the temp folder.
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(presenter.shown.constFirst().message.startsWith(
            QStringLiteral("Could not complete update - ")));
        QVERIFY(!QFileInfo::exists(tempFolder() + QStringLiteral("/zazi_updater.sh")));
    }

    void cancelledOrGoneStartsNothing_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << true;
        QTest::newRow("folder gone") << false;
    }
    // Both rows end with no script, no message and no temp folder. Only the cancelled row checks
    // that nothing on disk changed, because the other row removes the new folder itself.
    void cancelledOrGoneStartsNothing() {
        QFETCH(bool, cancel);
        TestSupport::RecordingPresenter presenter;
        const QStringList before = Tree(mRoot->path());
        auto initiator = std::make_unique<UpdateInitiater>();
        initiator->ReplacementAppFolder = mNewFolder;
        initiator->ReplacementExecutableName = QStringLiteral("corvel");
        if (cancel) {
            initiator->Cancel();
        } else {
            QVERIFY(QDir(mNewFolder).removeRecursively());
        }
        // Running by hand clears ReplacementAppFolder, so the later destruction finds nothing to
        // run.
        initiator->RunScript();
        QCOMPARE(initiator->ReplacementAppFolder, QString());
        initiator.reset();
        QVERIFY(!mScript);
        QCOMPARE(presenter.shown.size(), 0);
        QVERIFY(!QFileInfo::exists(tempFolder()));
        if (cancel) {
            QCOMPARE(Tree(mRoot->path()), before);
        }
    }

    // The road through the application: handed over, then released when the program closes.
    void installsAndStartsTheNewProgram() {
        const QString newName = QStringLiteral("corvel 2 'b'");
        QVERIFY(WriteProgram(QDir(mNewFolder).filePath(newName)));
        QVERIFY(QDir().mkpath(QDir(mNewFolder).filePath(QStringLiteral("App Libs"))));
        QVERIFY(WriteFile(QDir(mNewFolder).filePath(QStringLiteral("App Libs/lib.so")), "new lib"));
        QVERIFY(WriteFile(QDir(mNewFolder).filePath(QStringLiteral("Resources.dat")), "new"));
        // A folder an earlier attempt left behind goes first.
        QVERIFY(QDir().mkpath(tempFolder()));
        QVERIFY(WriteFile(tempFolder() + QStringLiteral("/left.txt"), "old attempt"));

        auto initiator = std::make_shared<UpdateInitiater>();
        initiator->ReplacementAppFolder = mNewFolder;
        initiator->ReplacementExecutableName = newName;
        // The shared initiator is handed to the application, which holds it after the local
        // reference is dropped; closing the application is what starts the script.
        Zazi::StartUpdate(initiator);
        initiator.reset();
        corvelApp->Event_Close();
        QVERIFY(mScript);
        mStandIn->kill();
        QVERIFY(mStandIn->waitForFinished());
        QVERIFY(mScript->waitForFinished(30000));
        QCOMPARE(mScript->exitCode(), 0);

        const QString started = QDir(mAppFolder).filePath(newName + QStringLiteral(".started"));
        // The new program is launched by the script and may write its file after the script has
        // exited, hence the retrying checks.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(started), 10000);
        // A successful install passes --zazi-success and the old version text to the new program.
        QTRY_COMPARE_WITH_TIMEOUT(ReadFile(started),
                                  QByteArray("--zazi-success\n2.0 (598)_64-bit\n"), 10000);
        QVERIFY(!QFileInfo::exists(tempFolder()));
        // The parent of mNewFolder, the decompressed folder, is removed along with the leftover
        // temp folder.
        QVERIFY(!QFileInfo::exists(QFileInfo(mNewFolder).absolutePath()));
        // The negative lookahead drops every entry containing " Update Log.txt=", keeping all
        // others. The old "corvel `x`" executable is absent from the expected list, and
        // Resources.dat carries the new content.
        QStringList installed =
            Tree(mAppFolder)
                .filter(QRegularExpression(QStringLiteral("^(?!.* Update Log\\.txt=)")));
        QStringList expected{
            "App Libs/", "App Libs/lib.so=new lib", "Resources.dat=new",
            newName + u'=' + QString::fromUtf8(kFakeProgram),
            newName + QStringLiteral(".started=--zazi-success\n2.0 (598)_64-bit\n")};
        installed.sort();
        expected.sort();
        QCOMPARE(installed, expected);
        const QStringList log = logText(newName).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(log.value(0).startsWith(QStringLiteral("\"STARTED ON ")));
        // "App Libs" did not exist in the old folder, so the backup lookup tries it as a file,
        // then as a directory, and logs it as not found before going on.
        for (const QString& line :
             {QStringLiteral("\"Looking for item ") + mAppFolder + QStringLiteral("/App Libs\""),
              QStringLiteral("\"...not found as file, trying as directory\""),
              QStringLiteral("\"...NOT FOUND!\""),
              QStringLiteral("\"Moving the executable corvel `x` to backup\""),
              QStringLiteral("\"All items moved to backup\""),
              QStringLiteral("\"Removing backup\""), QStringLiteral("\"Launching new app\"")}) {
            QVERIFY2(log.contains(line), qPrintable(line));
        }
        QCOMPARE(log.constLast(), QStringLiteral("\"Removing temp folder\""));
    }

    // A failed copy of the new files restores the old program and starts it.
    void aFailedCopyRestoresTheOldProgram() {
        // The old program keeps a file where the new one brings a folder.
        QVERIFY(WriteFile(QDir(mAppFolder).filePath(QStringLiteral("lib")), "old lib"));
        // A folder named "lib" cannot be copied over the old file "lib", which makes the copy step
        // fail.
        QVERIFY(QDir().mkpath(QDir(mNewFolder).filePath(QStringLiteral("lib"))));
        QVERIFY(WriteProgram(QDir(mNewFolder).filePath(QStringLiteral("corvel `x`"))));
        release(QStringLiteral("corvel `x`"), true);
        const QString started = mExecutable + QStringLiteral(".started");
        // After restoring, the old program is launched with --zazi-fail as its only argument.
        QTRY_COMPARE_WITH_TIMEOUT(ReadFile(started), QByteArray("--zazi-fail\n"), 10000);
        QCOMPARE(ReadFile(QDir(mAppFolder).filePath(QStringLiteral("lib"))), QByteArray("old lib"));
        QCOMPARE(ReadFile(mExecutable), kFakeProgram);
        const QString log = logText(QStringLiteral("corvel `x`"));
        // The error number in the log must be a positive integer.
        QVERIFY(log.contains(
            QRegularExpression(QStringLiteral("\"\\.\\.\\.FAILED! \\(Error [1-9]\\d*\\)\""))));
        QVERIFY(log.contains(QStringLiteral("\"Attempting to restore old application\"")));
        QVERIFY(log.contains(QStringLiteral("\"Launching old app\"")));
        // The unpacked update stays for another try; the backup went once it was restored.
        QVERIFY(QFileInfo::exists(mNewFolder));
        // No folder matching "corvel `x`-2*" remains in the app folder.
        QCOMPARE(QDir(mAppFolder).entryList({QStringLiteral("corvel `x`-2*")}, QDir::Dirs),
                 QStringList());
    }

    // A program that never ends: the script gives up after its passes and moves nothing.
    void aProgramThatNeverEndsKeepsEverything() {
        UpdateInitiater::TestSettings().waitPasses = 2;
        QVERIFY(WriteProgram(QDir(mNewFolder).filePath(QStringLiteral("corvel"))));
        const QStringList before = Tree(mAppFolder);
        release(QStringLiteral("corvel"), false);
        QCOMPARE(mScript->exitCode(), 1);
        const QStringList log = logText(QStringLiteral("corvel")).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(log.constLast(), QStringLiteral("ERROR: Could not update app, it never quit"));
        // The before snapshot is compared after dropping the new log and the temp folder with its
        // contents, whose entries share the "corvel `x`-tempfolder" prefix.
        QCOMPARE(Tree(mAppFolder)
                     .filter(QRegularExpression(
                         QStringLiteral("^(?!corvel Update Log|corvel `x`-tempfolder)"))),
                 before);
        // The script stays in the temp folder and keeps its owner execute bit.
        QVERIFY(QFileInfo::exists(tempFolder() + QStringLiteral("/zazi_updater.sh")));
        QVERIFY(QFileInfo(tempFolder() + QStringLiteral("/zazi_updater.sh")).permissions() &
                QFile::ExeOwner);
    }
};

CORVEL_TEST_MAIN(TestInstall)
#include "tst_install.moc"
