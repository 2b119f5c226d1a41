/*
 * Drives the update window from the offer through download, hash check and unpacking to a prepared
 * installation, against a local update server and a copy of the program in a temporary folder.
 * Each test builds update entries as JSON and hands them to an UpdateChecker, whose processing
 * opens the window; it then reads the window's stage, controls and files. initTestCase points the
 * updater at the program copy, replaces the quit hook with a recorder and makes the installer's
 * start step refuse. cleanup cancels any open window, waits for it to go, and clears the
 * preferences file and every recorder, so each test begins with no window.
 */
#include <QBuffer>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <memory>

#include "tests/support/recordingpresenter.h"
#include "tests/support/testfiles.h"
#include "tests/support/testmain.h"
#include "tests/support/updateserver/testcrypto.h"
#include "tests/support/updateserver/updateserver.h"
#include "tests/support/updateserver/zipmaker.h"
#include "ui/common/appicons.h"
#include "ui/common/imagestore.h"
#include "updater/checkentry.h"
#include "updater/fileutils.h"
#include "updater/updatechecker.h"
#include "updater/updateinformation.h"
#include "updater/updateinitiater.h"
#include "updater/zaziupdatewindow.h"

using Stage = ZaziUpdateWindow::Stage;
using UpdateServer::ZipEntry;
using Zazi::UpdateChecker;

// Lets ZipEntry, and so lists of them, be columns in QTest data tables.
Q_DECLARE_METATYPE(UpdateServer::ZipEntry)

namespace {

// The server path where serveArchive puts the archive, and the download address that entry uses by
// default.
const QString kArchivePath = QStringLiteral("/corvel-2.1.zip");
// A shell script that exits 0. Both the program copy and the archive's executable hold it.
const QByteArray kProgram = "#!/bin/sh\nexit 0\n";

// The archive of a good update: a folder holding the runnable program.
QList<ZipEntry> GoodArchive() {
    // The executable needs mode 0755; the "executable not runnable" row fails the same program at
    // 0644.
    return {{"Corvel 2.1/", {}, ZipEntry::Kind::Folder, 0755},
            {"Corvel 2.1/corvel", kProgram, ZipEntry::Kind::File, 0755},
            {"Corvel 2.1/lib.so", "library", ZipEntry::Kind::File, 0644}};
}

// Reduces offered updates to their version strings, so order can be compared.
QStringList Versions(const QList<std::shared_ptr<Zazi::UpdateInformation>>& updates) {
    QStringList versions;
    for (const auto& update : updates) {
        versions << update->Version;
    }
    return versions;
}

// Sorted names of a folder's entries, hidden ones included, so a before-and-after comparison
// catches any file left behind, whatever the directory order.
QStringList Listing(const QString& folder) {
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// A route serving a picture of one colour as PNG.
UpdateServer::Route PictureRoute(QSize size, Qt::GlobalColor colour) {
    // ARGB32 keeps an alpha channel, which the half-transparency test reads back.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    UpdateServer::Route route;
    // The buffer writes straight into route.body, so saving the image fills the route.
    QBuffer buffer(&route.body);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    route.contentType = "image/png";
    return route;
}

}  // namespace

// The update window: offering the updates, skipping one, and the road from the download
// to a prepared installation, every failure on it and a cancel in every stage, against
// the update server on 127.0.0.1 and beside a copy of a program in a folder of the test's.
class TestUpdateWindow : public QObject {
    Q_OBJECT

private:
    UpdateServer::Server mServer;
    TestSupport::RecordingPresenter mPresenter;
    TestSupport::RecordingUrlOpener mOpener;
    // Holds the program folder, the preferences file and the served zip, and is removed with the
    // test object.
    QTemporaryDir mRoot;
    QString mAppFolder;
    // Exit codes the quit hook received. Tests that expect no quit check that it stays empty.
    QList<int> mQuits;

    // The folder the window unpacks into, beside the program.
    QString decompressed() const {
        return QDir(mAppFolder).filePath(QStringLiteral("Corvel- decompressed"));
    }

    // The update entry of a version, whose archive the server keeps under kArchivePath.
    QByteArray entry(const QByteArray& version, const QByteArray& hash,
                     const QByteArray& extra = {}, const QByteArray& url = {}) const {
        // The URL defaults to kArchivePath on mServer. The binary entry for 64-bit Linux names the
        // executable corvel.
        QJsonObject binary{
            {"URL", url.isEmpty() ? mServer.url(kArchivePath) : QString::fromUtf8(url)},
            {"Hash", QString::fromUtf8(hash)},
            {"ExecutableName", "corvel"}};
        QJsonObject object{{"AppName", "Corvel"},
                           {"Security Token", "t"},
                           {"Version", QString::fromUtf8(version)},
                           {"ReleaseNotes", "<p>Faster and <b>safer</b>.</p>"},
                           {"LinuxBinary64bit", binary}};
        QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
        // extra is a JSON fragment such as "MinimumRequiredVersion":"2.1". Chopping the compact
        // object's closing brace and appending ,extra} adds it, so {…} becomes
        // {…,"MinimumRequiredVersion":"2.1"}.
        if (!extra.isEmpty()) {
            json.chop(1);
            json += ',' + extra + '}';
        }
        return json;
    }

    // Serves the archive; its MD5 digest in lower-case hexadecimal.
    QByteArray serveArchive(const QList<ZipEntry>& entries) {
        const QString path = mRoot.filePath(QStringLiteral("served.zip"));
        // Removed first so WriteZip starts from nothing. If writing fails, the hash is empty and
        // the route stays as it was.
        QFile::remove(path);
        if (!UpdateServer::WriteZip(path, entries)) {
            return {};
        }
        UpdateServer::Route route;
        route.body = TestSupport::ReadFile(path);
        mServer.setRoute(kArchivePath, route);
        // toHex gives lower case; goodRoad passes it upper-cased and still succeeds.
        return QCryptographicHash::hash(route.body, QCryptographicHash::Md5).toHex();
    }

    // The window as a check that found these entries opens it.
    ZaziUpdateWindow* offer(const QByteArray& entries,
                            const std::function<void(UpdateChecker&)>& prepare = {}) {
        // A fresh checker using mRoot and the preferences file Zazi_Preferences. ProcessUpdateData
        // gets the entries wrapped in a JSON array and opens the window that Existing returns.
        auto checker =
            std::make_shared<UpdateChecker>(mRoot.path(), QStringLiteral("Zazi_Preferences"));
        // As the application's check sets them.
        AppIcons::RegisterPictures();
        checker->DefaultImage = ImageStore::Picture(QStringLiteral("appicon256"));
        checker->DefaultUseTransparency = false;
        // prepare runs after the defaults, so it can replace them; lateNotesAndPicture sets a blue
        // 8 by 8 picture this way.
        if (prepare) {
            prepare(*checker);
        }
        checker->ProcessUpdateData("[" + entries + "]");
        return ZaziUpdateWindow::Existing();
    }

    template <typename T>
    static T* control(ZaziUpdateWindow* window, const char* name) {
        // Looks a control up by the object name the window gives it, such as btnOK or
        // lblInstallMessage.
        return window->findChild<T*>(QString::fromLatin1(name));
    }

    static void shoot(QWidget* window, const QString& name) {
        // Saves a screenshot only when CORVEL_SHOTS_DIR is set; otherwise it does nothing.
        const QString shots = qEnvironmentVariable("CORVEL_SHOTS_DIR");
        if (!shots.isEmpty()) {
            window->grab().save(shots + u'/' + name);
        }
    }

    // Install Update, and the stage the road ends in.
    static bool download(ZaziUpdateWindow* window, Stage end) {
        control<QPushButton>(window, "btnOK")->click();
        // The wait keeps the event loop running, so download and unpacking proceed. It returns
        // false if the stage is not reached within 20 seconds.
        return QTest::qWaitFor([&] { return window->CurrentStage() == end; }, 20000);
    }

private slots:
    void initTestCase() {
        QVERIFY(mServer.listen());
        mAppFolder = mRoot.filePath(QStringLiteral("Program Folder"));
        QVERIFY(QDir().mkpath(mAppFolder));
        QVERIFY(
            TestSupport::WriteFile(QDir(mAppFolder).filePath(QStringLiteral("corvel")), kProgram));
        // The updater treats this copy as the running program, so unpacking and the install script
        // land in mAppFolder.
        Zazi::OverrideExecutableFile(QDir(mAppFolder).filePath(QStringLiteral("corvel")));
        // Records exit codes instead of ending the test process.
        ZaziUpdateWindow::QuitHook() = [this](int code) { mQuits << code; };
        // Nothing is started, whatever a test leaves pending.
        Zazi::UpdateInitiater::TestSettings().start = [](const QString&, const QStringList&) {
            return false;
        };
    }

    void cleanup() {
        if (ZaziUpdateWindow* window = ZaziUpdateWindow::Existing()) {
            // A window already cancelled is not cancelled again; its removal is awaited below.
            if (window->CurrentStage() != Stage::Cancelled) {
                window->Cancel();
            }
        }
        QTRY_VERIFY(!ZaziUpdateWindow::Existing());
        Zazi::CancelUpdate();
        // Removing the preferences file forgets skipped versions, so one skipping row does not
        // affect the next.
        QFile::remove(mRoot.filePath(QStringLiteral("Zazi_Preferences")));
        mQuits.clear();
        mPresenter.shown.clear();
        mOpener.opened.clear();
        mServer.requests.clear();
    }

    // An empty path lifts the override set in initTestCase.
    void cleanupTestCase() { Zazi::OverrideExecutableFile(QString()); }

    void layoutOfOneUpdate() {
        ZaziUpdateWindow* window = offer(entry("2.1", "00"));
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Update Available"));
        // A fixed 732 by 134: minimum equals maximum, and the title bar has no close, minimize or
        // maximize button.
        QCOMPARE(window->size(), QSize(732, 134));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(
            !(window->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                                       Qt::WindowMaximizeButtonHint)));
        auto* ok = control<QPushButton>(window, "btnOK");
        auto* cancel = control<QPushButton>(window, "btnCancel");
        auto* skip = control<QPushButton>(window, "btnSkipVersion");
        // 150-wide buttons 12 apart: 404 + 150 = 554 and 566 − 554 = 12; Cancel ends at 716, 16
        // short of the width of 732.
        QCOMPARE(ok->geometry(), QRect(404, 81, 150, 30));
        QCOMPARE(cancel->geometry(), QRect(566, 81, 150, 30));
        QCOMPARE(ok->text(), QStringLiteral("Install Update"));
        QCOMPARE(cancel->text(), QStringLiteral("Remind Me Later"));
        QCOMPARE(skip->text(), QStringLiteral("Skip Version"));
        QVERIFY(ok->isDefault());
        QCOMPARE(control<QLabel>(window, "lblMain")->text(),
                 QStringLiteral("A new version of Corvel is available!"));
        QCOMPARE(
            control<QLabel>(window, "lblSecondary")->text(),
            QStringLiteral("You have version 2.0 (598). Would you like to install version 2.1?"));
        // Controls of later stages, and the update list and notes, start hidden.
        for (const char* hidden : {"lblInstallMessage", "pbProgress", "Label1", "lblVersions",
                                   "pumUpdates", "hvNotes"}) {
            QVERIFY2(!control<QWidget>(window, hidden)->isVisible(), hidden);
        }
        QCOMPARE(window->CurrentStage(), Stage::ChoosingUpdate);
        QVERIFY(!window->BackgroundImage().isNull());  // the checker's default picture
        QTRY_VERIFY(!window->Loading());               // the notes page went through
        shoot(window, QStringLiteral("issue-29-offer.png"));

        // Enter presses Install Update, Escape the postpone button.
        QSignalSpy pressed(ok, &QPushButton::clicked);
        // Disabling the default button shows that Enter goes through the button, since a disabled
        // button does not click.
        ok->setEnabled(false);
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(pressed.count(), 0);
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!ZaziUpdateWindow::Existing());
    }

    void noticesAndOrder_data() {
        QTest::addColumn<QList<QByteArray>>("versions");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("secondary");
        QTest::newRow("one")
            << QList<QByteArray>{"2.1"} << QStringList{"2.1"}
            << "You have version 2.0 (598). Would you like to install version 2.1?";
        // Entries arrive as 2.0.1, 2.2, 2.1 and are offered newest first, with the newest as the
        // current update.
        QTest::newRow("several, newest first")
            << QList<QByteArray>{"2.0.1", "2.2", "2.1"} << QStringList{"2.2", "2.1", "2.0.1"}
            << "You have version 2.0 (598) and there are multiple updates available. Install one?";
    }
    void noticesAndOrder() {
        QFETCH(QList<QByteArray>, versions);
        QFETCH(QStringList, rows);
        QFETCH(QString, secondary);
        QByteArrayList entries;
        for (const QByteArray& version : versions) {
            entries << entry(version, "00");
        }
        ZaziUpdateWindow* window = offer(entries.join(','));
        QCOMPARE(Versions(window->OfferedUpdates()), rows);
        QCOMPARE(window->CurrentUpdate()->Version, rows.constFirst());
        QCOMPARE(control<QLabel>(window, "lblSecondary")->text(), secondary);
        // The list stays hidden: only the newest update is offered.
        QVERIFY(!control<QComboBox>(window, "pumUpdates")->isVisible());
    }

    void skipping_data() {
        QTest::addColumn<QList<QByteArray>>("versions");
        QTest::addColumn<QByteArray>("minimum");
        QTest::addColumn<QStringList>("rowsLeft");  // empty: the window closed
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("ignored");
        // With two offered, the skip ignores the current, newest 2.2, and 2.1 stays offered.
        QTest::newRow("one of several") << QList<QByteArray>{"2.1", "2.2"} << QByteArray()
                                        << QStringList{"2.1"} << QString() << QStringList{"2.2"};
        QTest::newRow("the last") << QList<QByteArray>{"2.1"} << QByteArray() << QStringList()
                                  << QString() << QStringList{"2.1"};
        // A minimum equal to the running version 2.0 (598) does not block the skip.
        QTest::newRow("equal minimum") << QList<QByteArray>{"2.1"} << QByteArray("2.0 (598)")
                                       << QStringList() << QString() << QStringList{"2.1"};
        // A minimum of 2.1, above the running version, refuses the skip with a message: nothing is
        // ignored and the update stays offered.
        QTest::newRow("required")
            << QList<QByteArray>{"2.1"} << QByteArray("2.1") << QStringList{"2.1"}
            << "You cannot skip versions until you have updated to version 2.1 or beyond."
            << QStringList();
    }
    void skipping() {
        QFETCH(QList<QByteArray>, versions);
        QFETCH(QByteArray, minimum);
        QFETCH(QStringList, rowsLeft);
        QFETCH(QString, message);
        QFETCH(QStringList, ignored);
        QByteArrayList entries;
        for (const QByteArray& version : versions) {
            entries << entry(version, "00",
                             minimum.isEmpty() ? QByteArray()
                                               : "\"MinimumRequiredVersion\":\"" + minimum + "\"");
        }
        ZaziUpdateWindow* window = offer(entries.join(','));
        // A file that exists while the window is open; the rows that close the window check that
        // it is removed.
        const QString notesBase = window->RelativeToFolderItem;
        QVERIFY(QFileInfo::exists(notesBase));
        control<QPushButton>(window, "btnSkipVersion")->click();
        // The presenter shows a message only when the skip is refused.
        QCOMPARE(mPresenter.shown.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(mPresenter.shown.constFirst().message, message);
        }
        if (rowsLeft.isEmpty()) {
            QTRY_VERIFY(!ZaziUpdateWindow::Existing());
            QVERIFY(!QFileInfo::exists(notesBase));
        } else {
            QCOMPARE(Versions(window->OfferedUpdates()), rowsLeft);
            QCOMPARE(window->CurrentUpdate()->Version, rowsLeft.constFirst());
            QCOMPARE(window->Checker->IgnoredVersions(), ignored);
            // With one update left, the text goes back to the single-update wording.
            if (rowsLeft.size() == 1 && message.isEmpty()) {
                QVERIFY(control<QLabel>(window, "lblSecondary")
                            ->text()
                            .endsWith(QStringLiteral("install version 2.1?")));
            }
            window->Cancel();
            QTRY_VERIFY(!ZaziUpdateWindow::Existing());
        }
        // The checker wrote what was skipped once the window let it go.
        const QByteArray preferences =
            TestSupport::ReadFile(mRoot.filePath(QStringLiteral("Zazi_Preferences")));
        // Each ignored version must appear quoted in the preferences file, which is written once
        // the window lets the checker go.
        for (const QString& version : ignored) {
            QVERIFY(preferences.contains('"' + version.toUtf8() + '"'));
        }
    }

    void goodRoad() {
        const QByteArray hash = serveArchive(GoodArchive());
        // An upper-case hash is accepted against the lower-case digest.
        ZaziUpdateWindow* window = offer(entry("2.1", hash.toUpper()));
        // A stale folder in the unpack target; the listing below shows it was cleared before
        // unpacking.
        QVERIFY(QDir().mkpath(decompressed() + QStringLiteral("/left over")));
        QVERIFY(download(window, Stage::ReadyToInstall));
        auto* ok = control<QPushButton>(window, "btnOK");
        auto* cancel = control<QPushButton>(window, "btnCancel");
        // && shows a literal & on the button.
        QCOMPARE(ok->text(), QStringLiteral("Quit && Install"));
        QVERIFY(ok->isEnabled());
        QCOMPARE(cancel->text(), QStringLiteral("&Cancel"));
        QCOMPARE(control<QLabel>(window, "lblInstallMessage")->text(),
                 QStringLiteral("Ready to install"));
        QVERIFY(!control<QProgressBar>(window, "pbProgress")->isVisible());
        QVERIFY(!control<QPushButton>(window, "btnSkipVersion")->isVisible());
        QVERIFY(window->Initiater);
        // The replacement is the archive's top folder inside the unpack target, and the downloaded
        // zip is already deleted.
        QCOMPARE(window->Initiater->ReplacementAppFolder,
                 decompressed() + QStringLiteral("/Corvel 2.1"));
        QCOMPARE(window->Initiater->ReplacementExecutableName, QStringLiteral("corvel"));
        QVERIFY(!QFileInfo::exists(window->DownloadFile));
        QCOMPARE(Listing(decompressed()), QStringList{"Corvel 2.1"});
        shoot(window, QStringLiteral("issue-29-ready.png"));

        // Quit && Install hands the update to the application and quits.
        const std::weak_ptr<Zazi::UpdateInitiater> handed = window->Initiater;
        // The click quits with code 0 and moves the initiater from the window to the application.
        ok->click();
        QCOMPARE(mQuits, QList<int>{0});
        QVERIFY(!window->Initiater);
        QCOMPARE(corvelApp->UpdateInitiater, handed.lock());
        window->Cancel();  // disarms it again
        QVERIFY(!corvelApp->UpdateInitiater);
        // Expired means nothing else held the initiater after the cancel.
        QVERIFY(handed.expired());
        QTRY_VERIFY(!ZaziUpdateWindow::Existing());
        // The cancel also removes the unpacked folder.
        QVERIFY(!QFileInfo::exists(decompressed()));
    }

    // A quit the user asks for while the update is ready installs it: the window hands the
    // update to the application, whose release at close writes and starts the script.
    void aQuitWhileReadyInstalls() {
        ZaziUpdateWindow* window = offer(entry("2.1", serveArchive(GoodArchive())));
        QVERIFY(download(window, Stage::ReadyToInstall));
        QStringList started;
        auto& settings = Zazi::UpdateInitiater::TestSettings();
        // No wait after starting, and start records the program and arguments and reports success.
        settings.startWaitMs = 0;
        settings.start = [&](const QString& program, const QStringList& arguments) {
            started << program << arguments;
            return true;
        };
        // False means the close goes ahead; the checks below show that the window has handed its
        // initiater to the application at this point.
        QVERIFY(!corvelApp->Event_CancelClose());  // the window does not refuse
        corvelApp->IsClosing = false;
        QVERIFY(!window->Initiater);
        QVERIFY(corvelApp->UpdateInitiater);
        // Releasing the initiater at close writes zazi_updater.sh in corvel-tempfolder beside the
        // program and starts it with /bin/sh.
        corvelApp->Event_Close();
        QVERIFY(!corvelApp->UpdateInitiater);
        const QString script =
            QDir(mAppFolder).filePath(QStringLiteral("corvel-tempfolder/zazi_updater.sh"));
        QCOMPARE(started, (QStringList{QStringLiteral("/bin/sh"), script}));
        // NEW_APP_PARENT holds the unpacked Corvel 2.1 folder in single quotes.
        QVERIFY(TestSupport::ReadFile(script).contains(
            "NEW_APP_PARENT='" + QFile::encodeName(decompressed()) + "/Corvel 2.1'\n"));
        QVERIFY(QDir(QFileInfo(script).absolutePath()).removeRecursively());
        // Resets the settings and makes start refuse again, as initTestCase set it.
        settings = {};
        settings.start = [](const QString&, const QStringList&) { return false; };
    }

    void failures_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<ZipEntry>>("archive");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("unpacked");  // the decompressed folder stays until a cancel
        const QString generic = QStringLiteral("An error has occurred.");
        const QString corrupted = QStringLiteral("The downloaded file appears to be corrupted.");
        const QList<ZipEntry> good = GoodArchive();
        // Download failures: a 404 page, a mismatched or empty hash, a stall and a dropped
        // connection. None of them leaves an unpacked folder.
        QTest::newRow("404") << "404" << good << generic << false;
        QTest::newRow("MD5 differs") << "wrong hash" << good << corrupted << false;
        // An empty hash counts as corrupted rather than as no check.
        QTest::newRow("no MD5") << "empty hash" << good << corrupted << false;
        QTest::newRow("stall") << "stall" << good << "The operation has timed out." << false;
        // An empty message means the window shows the socket's own message and code, and the test
        // checks only that form.
        QTest::newRow("dropped") << "drop" << good << "" << false;
        // Entries that would land outside the unpack folder, absolute paths and symbolic links
        // fail before any unpacked folder remains.
        QTest::newRow("zip slip") << "" << QList<ZipEntry>{{"Corvel 2.1/../../evil", "x"}}
                                  << generic << false;
        QTest::newRow("absolute") << "" << QList<ZipEntry>{{"/tmp/zazi-evil", "x"}} << generic
                                  << false;
        QTest::newRow("symbolic link")
            << ""
            << QList<ZipEntry>{{"Corvel 2.1/", {}, ZipEntry::Kind::Folder, 0755},
                               {"Corvel 2.1/corvel", "/bin/sh", ZipEntry::Kind::SymbolicLink}}
            << generic << false;
        // These archives unpack but hold no usable program folder, so the decompressed folder
        // stays until the cancel.
        QTest::newRow("empty") << "" << QList<ZipEntry>{} << generic << true;
        QTest::newRow(".DS_Store only")
            << "" << QList<ZipEntry>{{".DS_Store", "x"}} << generic << true;
        // Only a __MACOSX folder and an entry whose name begins with an underscore.
        QTest::newRow("_ only") << ""
                                << QList<ZipEntry>{{"__MACOSX/", {}, ZipEntry::Kind::Folder, 0755},
                                                   {"_x", "x"}}
                                << generic << true;
        QTest::newRow("executable missing")
            << ""
            << QList<ZipEntry>{{"Corvel 2.1/", {}, ZipEntry::Kind::Folder, 0755},
                               {"Corvel 2.1/other", kProgram, ZipEntry::Kind::File, 0755}}
            << generic << true;
        QTest::newRow("executable not runnable")
            << ""
            << QList<ZipEntry>{{"Corvel 2.1/", {}, ZipEntry::Kind::Folder, 0755},
                               {"Corvel 2.1/corvel", kProgram, ZipEntry::Kind::File, 0644}}
            << generic << true;
        // The executable sits at the top level, not inside a folder.
        QTest::newRow("program is a file")
            << "" << QList<ZipEntry>{{"corvel", kProgram, ZipEntry::Kind::File, 0755}} << generic
            << true;
    }
    void failures() {
        QFETCH(QString, kind);
        QFETCH(QList<ZipEntry>, archive);
        QFETCH(QString, message);
        QFETCH(bool, unpacked);
        // Served first so the archive route exists; the 404, stall and drop rows then replace that
        // route.
        QByteArray hash = serveArchive(archive);
        UpdateServer::Route route;
        if (kind == u"404") {
            route.status = 404;
            route.body = "missing";
            mServer.setRoute(kArchivePath, route);
        } else if (kind == u"stall" || kind == u"drop") {
            (kind == u"stall" ? route.stall : route.drop) = true;
            mServer.setRoute(kArchivePath, route);
        } else if (kind == u"wrong hash") {
            // 32 characters, the length of an MD5 hex digest, that do not match the archive.
            hash = QByteArray(32, 'a');
        } else if (kind == u"empty hash") {
            hash.clear();
        }
        const QStringList before = Listing(mAppFolder);
        ZaziUpdateWindow* window = offer(entry("2.1", hash));
        // At 300 ms the timeout timer fails the stall row quickly, with the timed-out message.
        control<QTimer>(window, "tmrTimeout")->setInterval(300);
        QVERIFY(download(window, Stage::Failed));
        auto* label = control<QLabel>(window, "lblInstallMessage");
        if (message.isEmpty()) {  // a socket's own message and its number
            // The socket's text, two blanks, then a code in parentheses that may be negative, e.g.
            // "Remote closed  (-2)".
            QVERIFY2(
                label->text().contains(QRegularExpression(QStringLiteral("^.+  \\(-?\\d+\\)$"))),
                qPrintable(label->text()));
        } else {
            QCOMPARE(label->text(), message);
        }
        QVERIFY(label->isVisible());
        QVERIFY(!control<QPushButton>(window, "btnOK")->isEnabled());
        QCOMPARE(control<QPushButton>(window, "btnCancel")->text(), QStringLiteral("Try Later"));
        QVERIFY(!control<QPushButton>(window, "btnSkipVersion")->isVisible());
        QVERIFY(!control<QProgressBar>(window, "pbProgress")->isVisible());
        QVERIFY(!window->Initiater);
        QVERIFY(!corvelApp->UpdateInitiater);
        QStringList expected = before;
        if (unpacked) {
            expected << QStringLiteral("Corvel- decompressed");
            expected.sort();
        }
        QCOMPARE(Listing(mAppFolder), expected);
        // Where the absolute row's entry would have landed.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/zazi-evil")));

        // Captured before the cancel, which deletes the download folder.
        const QString downloadFolder = QFileInfo(window->DownloadFile).absolutePath();
        window->Cancel();
        QTRY_VERIFY(!ZaziUpdateWindow::Existing());
        QCOMPARE(Listing(mAppFolder), before);
        QVERIFY(!QFileInfo::exists(downloadFolder));
        QVERIFY(mQuits.isEmpty());
    }

    // Names from the packet that could not be one file name stop the road before anything
    // is asked for or written.
    void unsafeNames_data() {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        // %2E%2E is the percent escape of .., so the archive's last path part would decode to a
        // parent reference.
        QTest::newRow("archive name") << QByteArray("/corvel-2.1.zip") << QByteArray("/%2E%2E");
        QTest::newRow("application name")
            << QByteArray(R"("AppName":"Corvel")") << QByteArray(R"("AppName":"../Corvel")");
        QTest::newRow("line end in the application name")
            << QByteArray(R"("AppName":"Corvel")") << QByteArray(R"("AppName":"Cor\nvel")");
        QTest::newRow("executable name") << QByteArray(R"("ExecutableName":"corvel")")
                                         << QByteArray(R"("ExecutableName":"bin/corvel")");
    }
    void unsafeNames() {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QByteArray json = entry("2.1", serveArchive(GoodArchive()));
        QVERIFY(json.contains(from));
        // Swaps one field's safe value for the unsafe one in the otherwise good entry.
        json.replace(from, to);
        const QStringList before = Listing(mAppFolder);
        ZaziUpdateWindow* window = offer(json);
        QVERIFY(window);
        // The failure comes at once: the stage is read right after the click, with no wait and no
        // request sent.
        control<QPushButton>(window, "btnOK")->click();
        QCOMPARE(window->CurrentStage(), Stage::Failed);
        QCOMPARE(control<QLabel>(window, "lblInstallMessage")->text(),
                 QStringLiteral("An error has occurred."));
        QVERIFY(window->DownloadFile.isEmpty());
        QVERIFY(mServer.requests.isEmpty());
        QCOMPARE(Listing(mAppFolder), before);
    }

    void cancelInEveryStage_data() {
        QTest::addColumn<Stage>("stage");
        QTest::newRow("choosing") << Stage::ChoosingUpdate;
        QTest::newRow("downloading") << Stage::Downloading;
        QTest::newRow("ready") << Stage::ReadyToInstall;
        QTest::newRow("failed") << Stage::Failed;
    }
    void cancelInEveryStage() {
        QFETCH(Stage, stage);
        QByteArray hash = serveArchive(GoodArchive());
        // A stalled archive keeps the window in Downloading.
        if (stage == Stage::Downloading) {
            UpdateServer::Route stall;
            stall.stall = true;
            mServer.setRoute(kArchivePath, stall);
        } else if (stage == Stage::Failed) {
            // A wrong hash of 32 characters sends the window to Failed.
            hash = QByteArray(32, 'b');
        }
        const QStringList before = Listing(mAppFolder);
        ZaziUpdateWindow* window = offer(entry("2.1", hash));
        if (stage == Stage::Downloading) {
            control<QPushButton>(window, "btnOK")->click();
            // Waits until the download request reaches the server, so the cancel hits a transfer
            // in progress.
            QTRY_COMPARE(mServer.requests.size(), 1);
            QCOMPARE(control<QPushButton>(window, "btnCancel")->text(), QStringLiteral("Stop"));
        } else if (stage != Stage::ChoosingUpdate) {
            QVERIFY(download(window, stage));
        }
        QCOMPARE(window->CurrentStage(), stage);
        // Only stages that began a download have a download folder to check.
        const QString downloadFolder = window->DownloadFile.isEmpty()
                                           ? QString()
                                           : QFileInfo(window->DownloadFile).absolutePath();
        const std::weak_ptr<Zazi::UpdateInitiater> prepared = window->Initiater;
        control<QPushButton>(window, "btnCancel")->click();
        // The stage changes during the click itself, and the timeout timer is stopped with it.
        QCOMPARE(window->CurrentStage(), Stage::Cancelled);
        QVERIFY(!control<QTimer>(window, "tmrTimeout")->isActive());
        QTRY_VERIFY(!ZaziUpdateWindow::Existing());
        // The prepared initiater, if there was one, is freed rather than handed to the
        // application.
        QVERIFY(prepared.expired());
        QVERIFY(!corvelApp->UpdateInitiater);
        QCOMPARE(Listing(mAppFolder), before);
        if (!downloadFolder.isEmpty()) {
            QVERIFY(!QFileInfo::exists(downloadFolder));
        }
        QVERIFY(mQuits.isEmpty());
    }

    // Putting off a required update quits the program, unless the check was a dry run.
    void cancellingARequiredUpdate_data() {
        QTest::addColumn<bool>("required");
        QTest::addColumn<bool>("quitOnCancel");
        QTest::addColumn<bool>("dryRun");
        QTest::addColumn<bool>("quits");
        QTest::newRow("required") << true << true << false << true;
        QTest::newRow("not required") << false << true << false << false;
        QTest::newRow("quit switched off") << true << false << false << false;
        QTest::newRow("dry run") << true << true << true << false;
    }
    void cancellingARequiredUpdate() {
        QFETCH(bool, required);
        QFETCH(bool, quitOnCancel);
        QFETCH(bool, dryRun);
        QFETCH(bool, quits);
        const QByteArray json =
            "[" + entry("2.1", "00", required ? R"("MinimumRequiredVersion":"2.1")" : "") + "]";
        auto checker =
            std::make_shared<UpdateChecker>(mRoot.path(), QStringLiteral("Zazi_Preferences"));
        // Off means a cancel never quits, even for a required update.
        checker->QuitOnCancelIfRequired = quitOnCancel;
        if (dryRun) {
            // TestUpdate takes the JSON as text and is the dry run; ProcessUpdateData takes the
            // bytes.
            checker->TestUpdate(QString::fromUtf8(json));
        } else {
            checker->ProcessUpdateData(json);
        }
        // The checker is released before the cancel, and the window stays open on its own.
        checker.reset();
        ZaziUpdateWindow* window = ZaziUpdateWindow::Existing();
        QVERIFY(window);
        control<QPushButton>(window, "btnCancel")->click();
        QTRY_VERIFY(!ZaziUpdateWindow::Existing());
        QCOMPARE(mQuits, quits ? QList<int>{0} : QList<int>());
    }

    // The rows fit dividing both numbers by total / 1000 in whole numbers when that is at least 2:
    // 3000 of 3999 divides by 3 to 1000 of 1333, and 1000 of 2000 by 2 to 500 of 1000. Totals
    // below 2000 and the unknown total −1 pass through unchanged.
    void progressSteps_data() {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("maximum");
        QTest::newRow("1000") << qint64(500) << qint64(1000) << qint64(500) << qint64(1000);
        QTest::newRow("1001") << qint64(1) << qint64(1001) << qint64(1) << qint64(1001);
        QTest::newRow("1999") << qint64(1998) << qint64(1999) << qint64(1998) << qint64(1999);
        QTest::newRow("2000") << qint64(1000) << qint64(2000) << qint64(500) << qint64(1000);
        QTest::newRow("5,000,000")
            << qint64(2500000) << qint64(5000000) << qint64(500) << qint64(1000);
        QTest::newRow("unknown") << qint64(300) << qint64(-1) << qint64(300) << qint64(-1);
        QTest::newRow("3999") << qint64(3000) << qint64(3999) << qint64(1000) << qint64(1333);
    }
    void progressSteps() {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(qint64, value);
        QFETCH(qint64, maximum);
        QCOMPARE(ZaziUpdateWindow::ProgressSteps(received, total), std::make_pair(value, maximum));
    }

    // The notes load once, when the window shows them; nothing else loads there, and a page
    // the notes open in a new window goes to the browser, web addresses only.
    void notesViewer() {
        ZaziUpdateWindow* window = offer(entry("2.1", "00"));
        QTRY_VERIFY(!window->Loading());
        auto* view = control<QWebEngineView>(window, "hvNotes");
        // JavaScript is off in the notes view.
        QVERIFY(!view->page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
        const QUrl elsewhere = mServer.url(QStringLiteral("/elsewhere"));
        // Loading another address sends no request within a second, and the view keeps its own
        // address.
        view->load(elsewhere);
        QVERIFY(!QTest::qWaitFor([&] { return !mServer.requests.isEmpty(); }, 1000));
        QVERIFY(view->url() != elsewhere);
        // True means the load of an outside address is cancelled.
        QVERIFY(window->hvNotes_CancelLoad(QUrl(QStringLiteral("https://example.com/"))));

        QWebEnginePage* popup = window->hvNotes_NewWindow();
        QVERIFY(popup);
        QCOMPARE(popup->objectName(), QStringLiteral("hvNewWindow"));
        // All four loads are cancelled in the popup; only the https and http ones go to the
        // opener.
        for (const char* address : {"https://example.com/notes", "http://example.com/a",
                                    "file:///etc/passwd", "javascript:alert(1)"}) {
            QVERIFY(window->hvNewWindow_CancelLoad(QUrl(QString::fromLatin1(address))));
        }
        QCOMPARE(mOpener.opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.com/notes")),
                                              QUrl(QStringLiteral("http://example.com/a"))}));
    }

    // Notes and a picture the entry fetches arrive later: the window shows them while the
    // update is shown, and ignores them afterwards.
    void lateNotesAndPicture() {
        UpdateServer::Route notes;
        notes.body = "<html><body>Fetched notes</body></html>";
        notes.contentType = "text/html";
        // The notes and the picture arrive 200 and 300 ms late, so the window first shows its
        // default picture.
        notes.delayMs = 200;
        mServer.setRoute(QStringLiteral("/notes.html"), notes);
        UpdateServer::Route picture = PictureRoute(QSize(40, 20), Qt::red);
        picture.delayMs = 300;
        mServer.setRoute(QStringLiteral("/picture.png"), picture);
        const QByteArray extra = "\"ImageURL\":\"" +
                                 mServer.url(QStringLiteral("/picture.png")).toUtf8() +
                                 "\",\"UseTransparency\":false";
        QByteArray json = entry("2.1", "00", extra);
        // The release notes become the notes URL followed by an escaped line end; the checks below
        // show the checker fetches that page as the notes.
        json.replace("<p>Faster and <b>safer</b>.</p>",
                     mServer.url(QStringLiteral("/notes.html")).toUtf8() + "\\n");

        const auto blueDefault = [](UpdateChecker& checker) {
            checker.DefaultImage = QPixmap(8, 8);
            checker.DefaultImage.fill(Qt::blue);
            checker.DefaultUseTransparency = false;
        };

        // A window gone before its picture came: the late reply reaches no one.
        ZaziUpdateWindow* window = offer(json, blueDefault);
        // Holds the update so it outlives the window; its ImageReceived still fires, with no
        // window left to receive it.
        const auto gone = window->CurrentUpdate();
        window->Cancel();
        QTRY_VERIFY(!ZaziUpdateWindow::Existing());
        QSignalSpy late(gone.get(), &Zazi::UpdateInformation::ImageReceived);
        QVERIFY(late.wait(5000));

        window = offer(json, blueDefault);
        // The blue 8 by 8 default until the red 40 by 20 picture arrives.
        QCOMPARE(window->BackgroundImage().size(), QSize(8, 8));  // the default until it comes
        const auto update = window->CurrentUpdate();
        QTRY_COMPARE(update->DisplayReleaseNotes(), QString::fromUtf8(notes.body));
        QTRY_VERIFY(!window->Loading());  // the fetched page loaded too
        QTRY_COMPARE(window->BackgroundImage().size(), QSize(40, 20));
        QCOMPARE(window->BackgroundImage().toImage().pixelColor(5, 5), QColor(Qt::red));
    }

    // A scaled picture drawn half transparent keeps its size in whole points: 401 by 201
    // pixels at a scale of 2 are 200 by 100 points.
    void aScaledPictureHalfTransparent() {
        const UpdateServer::Route picture = PictureRoute(QSize(401, 201), Qt::green);
        mServer.setRoute(QStringLiteral("/scaled.png"), picture);
        ZaziUpdateWindow* window =
            offer(entry("2.1", "00",
                        "\"ImageURL\":\"" + mServer.url(QStringLiteral("/scaled.png")).toUtf8() +
                            "\",\"ImageScale\":2,\"UseTransparency\":true"));
        // Waits until the scaled picture replaces the default.
        QTRY_COMPARE(window->BackgroundImage().deviceIndependentSize(), QSizeF(200, 100));
        QCOMPARE(window->BackgroundImage().devicePixelRatio(), 2.0);
        // A pixel inside the picture. Green stays 255 while an alpha near 128, allowing 1 for
        // rounding, shows it is drawn half transparent.
        const QColor drawn = window->BackgroundImage().toImage().pixelColor(399, 199);
        QCOMPARE(drawn.green(), 255);
        QVERIFY(qAbs(drawn.alpha() - 128) <= 1);
    }

    // A packet whose signature verifies cannot vouch for an archive that was changed on the
    // way: nothing beside the program changes and nothing is started.
    void aTamperedArchiveChangesNothing() {
        UpdateServer::SigningKey key;
        // The digest of the good archive goes into the signed packet.
        const QByteArray hash = serveArchive(GoodArchive());
        QList<ZipEntry> tampered = GoodArchive();
        tampered[1].content = "#!/bin/sh\nrm -rf ~\n";
        // The changed archive then replaces it on the same route, so the download no longer
        // matches the signed hash.
        serveArchive(tampered);
        UpdateServer::Route packet;
        // The key signs the entry, and the checker verifies it with the public key set below.
        packet.body = key.packet("[" + entry("2.1", hash) + "]");
        mServer.setRoute(QStringLiteral("/update.json"), packet);
        auto checker =
            std::make_shared<UpdateChecker>(mRoot.path(), QStringLiteral("Zazi_Preferences"));
        checker->ServerPublicRSAKey = key.publicKeyHex();
        checker->UpdateURL = mServer.url(QStringLiteral("/update.json"));
        // Waits up to 10 seconds for the fetch and check to finish; the window must exist
        // afterwards.
        QSignalSpy done(checker.get(), &UpdateChecker::ExecuteAsyncComplete);
        checker->ExecuteAsync();
        QVERIFY(done.wait(10000));
        checker.reset();
        ZaziUpdateWindow* window = ZaziUpdateWindow::Existing();
        QVERIFY(window);
        const QStringList before = Listing(mAppFolder);
        bool started = false;
        // Records any start instead of running it.
        Zazi::UpdateInitiater::TestSettings().start = [&](const QString&, const QStringList&) {
            started = true;
            return false;
        };
        QVERIFY(download(window, Stage::Failed));
        QCOMPARE(control<QLabel>(window, "lblInstallMessage")->text(),
                 QStringLiteral("The downloaded file appears to be corrupted."));
        window->Cancel();
        QTRY_VERIFY(!ZaziUpdateWindow::Existing());
        // No initiater was handed over, so closing writes nothing and starts nothing.
        corvelApp->Event_Close();
        QCOMPARE(Listing(mAppFolder), before);
        QVERIFY(!started);
        // Back to the refusing start that initTestCase set.
        Zazi::UpdateInitiater::TestSettings().start = [](const QString&, const QStringList&) {
            return false;
        };
    }
};

CORVEL_TEST_MAIN(TestUpdateWindow)
#include "tst_window.moc"
