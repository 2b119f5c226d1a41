/*
 * Exercises TidewellSetupWindow offscreen against a DaemonFixture. Before each test, init sets up
 * a fresh daemon folder, an empty desktop folder and a fixed config.xml naming this device, and
 * gives the app the email, the partner device ID and no partner folder. Tests then press the
 * window's buttons, found through findChild, and check what lands in config.xml, regfolderid, the
 * in-memory configuration, registered observers, trace lines and recorded alerts. Together the
 * tests cover layout, the artwork following the appearance, cancel, the default and chosen
 * folders, reuse of a stored folder ID, an already present partner folder and five ways the OK
 * path can fail.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QtTest>

#include "app/tidewellsetupwindow.h"
#include "config/configuration.h"
#include "core/identifiers.h"
#include "platform/userfolders.h"
#include "tests/app/apptestsupport.h"
#include "tests/config/servicetestsupport.h"
#include "tests/support/darkpalette.h"
#include "tests/support/recordingfolderchooser.h"
#include "tests/support/recordingpresenter.h"
#include "tests/support/testmain.h"
#include "ui/common/okcancelbutton.h"

using namespace TestSupport;

namespace {

const QString kEmail = QStringLiteral("trial.user@example.com");
// Baseline config.xml that tests compare byte for byte to prove nothing was written; one test
// splices a folder in front of its <gui element, so that element must stay.
const QByteArray kConfig = "<configuration version=\"37\">\n    <device id=\"" + kMyID.toUtf8() +
                           "\" name=\"desk\"/>\n    <gui><address>127.0.0.1:8384</address></gui>\n"
                           "</configuration>\n";

QString configPath() {
    return DaemonFile(QStringLiteral("config.xml"));
}

// The folder the window creates when OK is pressed without a pick; tests compare its path exactly,
// so its spelling and case must match what the window builds.
QString defaultFolder() {
    return QDir(Platform::DesktopFolder()).filePath(QStringLiteral("Tidewell-delivery"));
}

// Yields an empty string when no label carries that object name, so a renamed label fails the
// comparison instead of crashing.
QString labelText(const QWidget& window, const QString& name) {
    const auto* label = window.findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

// The findChild result is used unchecked, so the window must contain an OKCancelButton; its left
// button is OK, as looksAsTheSetUpShould confirms.
void pressOK(TidewellSetupWindow& window) {
    window.findChild<OKCancelButton*>()->LeftButton()->click();
}

// The right button of the same pair is Cancel.
void pressCancel(TidewellSetupWindow& window) {
    window.findChild<OKCancelButton*>()->RightButton()->click();
}

}  // namespace

// The partner set-up window, offscreen, against the stand-in over HTTP.
class SetupWindowTest : public QObject {
    Q_OBJECT

private slots:
    // The fixture is started once for the whole class; init only loads a new document into it
    // before each test.
    void initTestCase() { QVERIFY(mFixture.start()); }

    // Runs before every test so each one sees the same files and app state; the desktop folder is
    // removed and remade, so the default delivery folder never exists at the start.
    void init() {
        QVERIFY(FreshDaemonFolder());
        QDir(Platform::DesktopFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(Platform::DesktopFolder()));
        QVERIFY(WriteFile(configPath(), kConfig));
        corvelApp->emailAddress = kEmail;
        corvelApp->TidewellDeviceID = kPartnerID;
        corvelApp->TidewellFolderExists = false;
        Corvel::mMyID = kMyID;
        // The partner is among the daemon's devices, as start-up puts it into config.xml.
        mFixture.load(ServiceTestSupport::document(
            {}, {ServiceTestSupport::device(kMyID), ServiceTestSupport::device(kPartnerID)}));
    }

    void looksAsTheSetUpShould() {
        TidewellSetupWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Tidewell Setup"));
        // Fixed 600 by 378 size, and minimum equal to maximum means the window cannot be resized.
        QCOMPARE(window.size(), QSize(600, 378));
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QVERIFY(window.isModal());
        // Neither a close button nor minimize and maximize buttons may be shown, leaving OK and
        // Cancel as the ways out.
        QVERIFY(
            !(window.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
        QCOMPARE(labelText(window, QStringLiteral("Label1")),
                 QStringLiteral("You are about to share a folder and its entire contents with "
                                "Tidewell. By default, a new folder called \"Tidewell-Delivery\" "
                                "will be created on your desktop. If you would like to create the "
                                "folder somewhere other than your desktop, or if you would like to "
                                "use an existing folder instead, click the \"Select Folder\" "
                                "button below."));
        QCOMPARE(labelText(window, QStringLiteral("Label2")),
                 QStringLiteral("After you click the \"OK\" button, you will receive an email "
                                "confirming that your folder has been successfully connected to "
                                "Tidewell. Once the folder connection is complete, any files "
                                "placed in the folder will automatically transfer directly to "
                                "Tidewell."));
        QCOMPARE(labelText(window, QStringLiteral("Label3")),
                 QStringLiteral("(Please do not move or rename your designated Tidewell folder "
                                "unless you first read the instructions in the FAQ/Tutorial in the "
                                "Help menu.)"));
        // The parenthesised note in Label3 must use a smaller font than the main text in Label1.
        QVERIFY(window.findChild<QLabel*>(QStringLiteral("Label3"))->font().pointSizeF() <
                window.findChild<QLabel*>(QStringLiteral("Label1"))->font().pointSizeF());
        QCOMPARE(window.findChild<QPushButton*>(QStringLiteral("selectFolderButton"))->text(),
                 QStringLiteral("Select Folder"));
        const auto* pair = window.findChild<OKCancelButton*>();
        QCOMPARE(pair->LeftButton()->text(), QStringLiteral("OK"));
        QCOMPARE(pair->RightButton()->text(), QStringLiteral("Cancel"));
        const auto* field = window.findChild<QLineEdit*>(QStringLiteral("TextField2"));
        QVERIFY(field->isReadOnly());
        // The field stays empty until a folder is picked; the default path appears only as
        // placeholder text.
        QVERIFY(field->text().isEmpty());
        // The default folder's path, though it does not exist yet.
        QCOMPARE(field->placeholderText(), QDir::toNativeSeparators(defaultFolder()));
        QVERIFY(!QFileInfo::exists(defaultFolder()));

        // Every control inside the window, none clipped by its edge.
        for (const QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QVERIFY2(window.rect().contains(child->geometry()), qPrintable(child->objectName()));
        }
        // A screenshot is saved only when CORVEL_SHOTS_DIR is set; otherwise the checks run alone.
        const QString shots = qEnvironmentVariable("CORVEL_SHOTS_DIR");
        if (!shots.isEmpty()) {
            QVERIFY(window.grab().save(shots + QStringLiteral("/tidewell-setup-light.png")));
        }
    }

    // The artwork follows the appearance while the window is open.
    void theArtworkFollowsTheAppearance() {
        // The starting palette is kept so it can be set again at the end, returning the app to
        // light mode.
        const QPalette light = QApplication::palette();
        // The appearance is first evaluated against the current palette, so InDarkMode starts
        // false before the window opens.
        corvelApp->Event_AppearanceChanged();
        QVERIFY(!corvelApp->InDarkMode);
        TidewellSetupWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.ArtworkShown(), QStringLiteral("mainwindowtidewelllt"));

        // Setting the application palette alone must flip InDarkMode and swap the artwork while
        // the window is open; no appearance event is sent by the test here.
        QApplication::setPalette(TestSupport::DarkPalette());
        QVERIFY(corvelApp->InDarkMode);
        QCOMPARE(window.ArtworkShown(), QStringLiteral("mainwindowtidewelldk"));
        // QTRY_COMPARE polls, giving the window's own palette time to reach the dark window
        // colour.
        QTRY_COMPARE(window.palette().color(QPalette::Window), QColor(0x2b, 0x2b, 0x2b));
        const QString shots = qEnvironmentVariable("CORVEL_SHOTS_DIR");
        if (!shots.isEmpty()) {
            QVERIFY(window.grab().save(shots + QStringLiteral("/tidewell-setup-dark.png")));
        }

        QApplication::setPalette(light);
        QVERIFY(!corvelApp->InDarkMode);
        QCOMPARE(window.ArtworkShown(), QStringLiteral("mainwindowtidewelllt"));
    }

    void cancelWritesNothing() {
        // The observer is registered before the window exists and removed right after the click,
        // so it sees only what this one interaction changes.
        ServiceTestSupport::Recorder observer;
        corvelApp->config->RegisterObserver(&observer);
        TidewellSetupWindow window;
        window.show();
        pressCancel(window);
        corvelApp->config->RemoveObserver(&observer);

        QCOMPARE(window.result(), int(QDialog::Rejected));
        QVERIFY(window.isHidden());
        // Cancel must leave no trace: no regfolderid, no default folder, config.xml
        // byte-identical, no in-memory folder and no observer notification.
        QVERIFY(!QFileInfo::exists(DaemonFile(QStringLiteral("regfolderid"))));
        QVERIFY(!QFileInfo::exists(defaultFolder()));
        QCOMPARE(ReadFile(configPath()), kConfig);
        QVERIFY(corvelApp->config->folders.isEmpty());
        QVERIFY(observer.received.isEmpty());
    }

    // OK without a pick: the desktop folder, this device and the partner, in the file and in
    // memory, the observers told and nothing posted.
    void okWithoutAPickAddsTheDefaultFolder() {
        ServiceTestSupport::Recorder observer;
        corvelApp->config->RegisterObserver(&observer);
        TidewellSetupWindow window;
        window.show();
        pressOK(window);
        corvelApp->config->RemoveObserver(&observer);

        QCOMPARE(window.result(), int(QDialog::Accepted));
        QVERIFY(QFileInfo(defaultFolder()).isDir());
        // The folder ID is whatever the window wrote to regfolderid; it must be non-empty and then
        // appear both in config.xml and in memory.
        const QString folderID =
            QString::fromUtf8(ReadFile(DaemonFile(QStringLiteral("regfolderid"))));
        QVERIFY(!folderID.isEmpty());
        const QString written = QString::fromUtf8(ReadFile(configPath()));
        // The folder element's attributes in this order: the ID, the email as label, the default
        // path and the readwrite type; the written config must contain this exact text.
        const QString entry =
            QStringLiteral("<folder id=\"%1\" label=\"%2\" path=\"%3\" type=\"readwrite\"")
                .arg(folderID, kEmail, defaultFolder());
        QVERIFY2(written.contains(entry), qPrintable(written));
        // The partner's ID must first occur before this device's own <device element in the
        // written file.
        QVERIFY(written.indexOf(kPartnerID) <
                written.indexOf(QStringLiteral("<device id=\"") + kMyID));

        QCOMPARE(corvelApp->config->folders.size(), 1);
        const auto& folder = corvelApp->config->folders.first();
        QCOMPARE(folder->id, folderID);
        QCOMPARE(folder->label, kEmail);
        QCOMPARE(folder->path, defaultFolder());
        // The folder lists this device first and the partner second.
        QCOMPARE(folder->devices.size(), 2);
        QCOMPARE(folder->devices.at(0).deviceID, kMyID);
        QCOMPARE(folder->devices.at(1).deviceID, kPartnerID);
        // The whole save produces exactly one observer notification.
        QCOMPARE(observer.received.size(), 1);
        // The fixture records no config posts; the folder is saved only to the file and to memory.
        QCOMPARE(mFixture.configPosts().size(), 0);
        // Adding the folder leaves TidewellFolderExists false; only finding one already there sets
        // it.
        QVERIFY(!corvelApp->TidewellFolderExists);
        QCOMPARE(TraceTexts().last(), QStringLiteral("Saving new Tidewell folder to config.xml"));
    }

    void anEarlierFolderIDIsReused() {
        // The stored ID ends with a newline, and the reused ID is compared without it, so the
        // window must strip the line end.
        QVERIFY(WriteFile(DaemonFile(QStringLiteral("regfolderid")), "kept123-folder1-ID\n"));
        TidewellSetupWindow window;
        window.show();
        pressOK(window);
        QCOMPARE(corvelApp->config->folders.first()->id, QStringLiteral("kept123-folder1-ID"));
        QVERIFY(ReadFile(configPath()).contains("<folder id=\"kept123-folder1-ID\""));
    }

    void theChosenFolderReplacesTheDefault() {
        // The chooser answers successive clicks from answers in turn: a folder, an empty string
        // for a cancelled dialog, a second folder, then a path that is never created.
        RecordingFolderChooser chooser;
        const QString first = QDir(Platform::DesktopFolder()).filePath(QStringLiteral("first"));
        const QString second = QDir(Platform::DocumentsFolder()).filePath(QStringLiteral("second"));
        QVERIFY(QDir().mkpath(first));
        QVERIFY(QDir().mkpath(second));
        chooser.answers = {first, QString(), second,
                           QDir(Platform::DesktopFolder()).filePath(QStringLiteral("gone"))};
        TidewellSetupWindow window;
        window.show();
        auto* button = window.findChild<QPushButton*>(QStringLiteral("selectFolderButton"));
        auto* field = window.findChild<QLineEdit*>(QStringLiteral("TextField2"));

        button->click();
        QCOMPARE(chooser.requests.size(), 1);
        const FolderRequest& request = chooser.requests.first();
        QCOMPARE(request.title, QStringLiteral("Select or create Tidewell folder"));
        QCOMPARE(request.prompt, QStringLiteral("Select or create Tidewell folder"));
        QCOMPARE(request.actionText, QStringLiteral("Select"));
        QCOMPARE(request.startFolder, Platform::DesktopFolder());
        QCOMPARE(request.suggestedName, QStringLiteral("Tidewell-Delivery"));
        QCOMPARE(field->text(), QDir::toNativeSeparators(first));
        QVERIFY(window.userChoseFolder);

        button->click();  // cancelled: the pick stays
        QCOMPARE(window.folder, first);
        button->click();  // a later pick replaces it
        QCOMPARE(window.folder, second);
        // The gone folder was never made, so this answer is ignored and the field still shows
        // second.
        button->click();  // a folder that is not there changes nothing
        QCOMPARE(field->text(), QDir::toNativeSeparators(second));

        pressOK(window);
        QCOMPARE(corvelApp->config->folders.first()->path, second);
        // With a pick, the default desktop folder is never created.
        QVERIFY(!QFileInfo::exists(defaultFolder()));
    }

    void thePartnerFolderFoundNeedsNothing() {
        // The folder's label differs from kEmail only in case, so the window must match labels
        // regardless of case; finding it sets TidewellFolderExists and OK writes nothing.
        const QByteArray xml = QByteArray(kConfig).replace(
            "<gui", "<folder id=\"t\" label=\"TRIAL.user@example.com\" path=\"/t\"/>\n    <gui");
        QVERIFY(WriteFile(configPath(), xml));
        TidewellSetupWindow window;
        window.show();
        pressOK(window);
        QVERIFY(corvelApp->TidewellFolderExists);
        QCOMPARE(ReadFile(configPath()), xml);
        // The in-memory folder list stays empty as well.
        QVERIFY(corvelApp->config->folders.isEmpty());
    }

    void okThatCannotAddWarnsOnceAndCloses_data() {
        QTest::addColumn<QString>("breakage");
        QTest::newRow("no daemon folder") << QStringLiteral("folder");
        QTest::newRow("regfolderid cannot be written") << QStringLiteral("regfolderid");
        QTest::newRow("no config.xml") << QStringLiteral("missing");
        QTest::newRow("config.xml malformed") << QStringLiteral("malformed");
        QTest::newRow("no address to label it with") << QStringLiteral("address");
    }
    // Each row breaks one thing the OK path needs; in every case the window must close, show
    // exactly one Warning alert, log one entry of severity 3 and leave config.xml and the folder
    // list as they were.
    void okThatCannotAddWarnsOnceAndCloses() {
        QFETCH(QString, breakage);
        if (breakage == u"folder") {
            QVERIFY(QDir(Platform::DaemonFolder()).removeRecursively());
        } else if (breakage == u"regfolderid") {
            // A directory created at the regfolderid path makes writing the file there fail.
            QVERIFY(QDir().mkpath(DaemonFile(QStringLiteral("regfolderid"))));
        } else if (breakage == u"missing") {
            QVERIFY(QFile::remove(configPath()));
        } else if (breakage == u"malformed") {
            // The first 40 bytes stop inside the <device element, leaving the XML cut off and
            // unclosed.
            QVERIFY(WriteFile(configPath(), kConfig.left(40)));
        } else {
            corvelApp->emailAddress.clear();
        }
        // Read after the breakage, so the comparison shows that OK changed nothing relative to the
        // broken state.
        const QByteArray before = ReadFile(configPath());
        // presenter.shown collects the alerts the window raises, so the test can count them.
        RecordingPresenter presenter;
        ServiceTestSupport::Recorder log;
        corvelApp->logging->RegisterObserver(&log);
        TidewellSetupWindow window;
        window.show();
        pressOK(window);
        corvelApp->logging->RemoveObserver(&log);

        QVERIFY(window.isHidden());
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown.first().type, Corvel::AlertType::Warning);
        QCOMPARE(log.received.size(), 1);
        QCOMPARE(log.received.first().value(QStringLiteral("severity")).toInt(), 3);
        QCOMPARE(ReadFile(configPath()), before);
        QVERIFY(corvelApp->config->folders.isEmpty());
    }

private:
    // One fixture for the class: started in initTestCase and given a new document in init.
    ServiceTestSupport::DaemonFixture mFixture;
};

CORVEL_TEST_MAIN(SetupWindowTest)
#include "tst_setupwindow.moc"
