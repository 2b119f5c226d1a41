/*
 * Drives the Add Folder and Edit Folder dialogs against the StandIn::Daemon held by the
 * ConfiguredDaemon fixture, and checks what each press of OK, Cancel or Remove sends to the
 * daemon, what the client configuration's observer hears and what is left on disk. Before each
 * test, init reads the standard configuration and registers a recorder as the configuration's
 * observer; cleanup unregisters it. The helpers in the anonymous namespace press a window's
 * buttons, tick device rows through its controller, and find one folder in either the client
 * configuration or a posted document. Each test builds a window, works its controls, then inspects
 * mDaemon.onlyPost(), mDaemon.configPosts() and mRecorder.received.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "config/configuration.h"
#include "tests/support/dialogtesting.h"
#include "tests/support/recordingfolderchooser.h"
#include "tests/support/recordingpresenter.h"
#include "tests/support/testmain.h"
#include "tests/ui/dialogs/dialogsfixture.h"
#include "ui/common/invites.h"
#include "ui/common/listview.h"
#include "ui/common/okcancelbutton.h"
#include "ui/common/windowhooks.h"
#include "ui/dialogs/folderwindows.h"
#include "ui/dialogs/windowregistration.h"

using namespace DialogsFixture;
using TestSupport::RecordingPresenter;

namespace {

// Rows as the tests compare them: a mark, 'x' when the device shares the folder and '-' when it
// does not, then the device name.
QStringList deviceRows(const FolderWindow& window) {
    return shownRows(window.ChooseDevicesContainer()->DeviceListbox());
}

// Toggles the rows of these devices, as a click on their boxes does.
void toggle(FolderWindow& window, const QStringList& names) {
    // The window's controller goes along with the rows; for an invite window it is null (see
    // addForAnInvite), and the device list is hidden there.
    toggleRows(window.ChooseDevicesContainer()->DeviceListbox(), window.controller(), names);
}

// The left button of the pair is OK: pressing it leads to QDialog::Accepted, while the right one
// leads to Rejected.
void pressOK(FolderWindow& window) {
    window.AddFolderOKCancelButton()->LeftButton()->click();
}

void pressCancel(FolderWindow& window) {
    window.AddFolderOKCancelButton()->RightButton()->click();
}

// Linear search of the client configuration by the "id" key; when no folder matches it returns an
// empty map, and a test passing that to EditFolderWindow would edit nothing.
QVariantMap folderDictionary(const QString& folderID) {
    for (const QVariant& folder : config()->GetFoldersDict()) {
        if (folder.toMap().value(QStringLiteral("id")) == folderID) {
            return folder.toMap();
        }
    }
    return {};
}

// Compares key by key, so a failure names the key.
void compareObjects(const QJsonObject& actual, const QJsonObject& expected) {
    // The union of both key sets, so a key present on one side only is reported too:
    // QJsonObject::value gives Undefined for a missing key, which differs from any real value.
    QStringList keys = actual.keys() + expected.keys();
    keys.removeDuplicates();
    for (const QString& key : keys) {
        QVERIFY2(actual.value(key) == expected.value(key),
                 qPrintable(key + QStringLiteral(": ") +
                            QString::fromUtf8(QJsonDocument(QJsonObject{{key, actual.value(key)}})
                                                  .toJson(QJsonDocument::Compact)) +
                            QStringLiteral(" instead of ") +
                            QString::fromUtf8(QJsonDocument(QJsonObject{{key, expected.value(key)}})
                                                  .toJson(QJsonDocument::Compact))));
    }
}

// Picks, from a posted configuration document, the entry of its "folders" array whose "id" equals
// folderID.
QJsonObject postedFolder(const QJsonObject& post, const QString& folderID) {
    return entry(post, QStringLiteral("folders"), QStringLiteral("id"), folderID);
}

// Photos as a newer daemon writes it: a fractional minimum, a type and an order the popups
// cannot show, versioning parameters and keys beyond the panel's, a key this client does
// not know, and shares introduced by someone.
QJsonObject newerPhotos(const QString& root) {
    // The base entry, which the inserts below then override key by key.
    QJsonObject folder = StandIn::Daemon::FolderEntry(kPhotos, QStringLiteral("Photos"),
                                                      root + QStringLiteral("/Photos"));
    // Laptop keeps kIntroducer as its introducer, so an edit must carry each share's introducedBy
    // through to the post.
    folder.insert("devices",
                  QJsonArray{QJsonObject{{"deviceID", kMe}, {"introducedBy", ""}},
                             QJsonObject{{"deviceID", kLaptop}, {"introducedBy", kIntroducer}},
                             QJsonObject{{"deviceID", kUnnamed}, {"introducedBy", ""}}});
    // Neither the type nor the order is among the popups' choices; an untouched window must still
    // post them back unchanged.
    folder.insert("type", "receiveencrypted");
    folder.insert("order", "fancyFirst");
    folder.insert("rescanIntervalS", 3600);
    // A fractional value, which the edit window shows as "2.5" in MinimumDiskFreeField.
    folder.insert("minDiskFree", QJsonObject{{"value", 2.5}, {"unit", "kb"}});
    folder.insert("versioning", QJsonObject{{"type", "staggered"},
                                            {"params", QJsonObject{{"maxAge", "365"},
                                                                   {"cleanInterval", "3600"},
                                                                   {"versionsPath", ""},
                                                                   {"newParameter", "x"}}},
                                            {"cleanupIntervalS", 3600},
                                            {"fsType", "basic"}});
    // An unknown nested key; editUntouchedPostsTheFolderAsItCame expects it in the post exactly as
    // it came.
    folder.insert("newSetting", QJsonObject{{"nested", true}});
    // Every other setting the daemon writes, none at the record's default.
    const QJsonObject settings{{"autoNormalize", false},
                               {"copiers", 2},
                               {"disableSparseFiles", true},
                               {"disableTempIndexes", true},
                               {"hashers", 3},
                               {"ignoreDelete", true},
                               {"ignorePerms", true},
                               {"maxConflicts", 7},
                               {"paused", true},
                               {"pullerPauseS", 4},
                               {"pullerSleepS", 5},
                               {"pullers", 6},
                               {"scanProgressIntervalS", 8},
                               {"weakHashThresholdPct", 30}};
    // Inserting replaces any value FolderEntry already gave the same key.
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        folder.insert(it.key(), it.value());
    }
    return folder;
}

}  // namespace

// QtTest runs init before and cleanup after each slot, so every test starts from the standard
// configuration with an empty recorder. Edit windows are made with new and, as guard.isNull()
// checks show, delete themselves once closed.
class FolderWindowsTest : public QObject {
    Q_OBJECT

private slots:
    // Fails the test at once if the standard configuration cannot be read into the client.
    void init() {
        QVERIFY(mDaemon.readStandard());
        // Registered before clearing, so received holds only what this test causes.
        config()->RegisterObserver(&mRecorder);
        mRecorder.received.clear();
        // Makes root/New, the folder the Add tests choose or accept.
        QVERIFY(QDir(root()).mkpath(QStringLiteral("New/Pictures")));
    }

    // Undoes init's registration.
    void cleanup() { config()->RemoveObserver(&mRecorder); }

    // --- Add Folder. ---

    void addWritesTheFolderInOnePost() {
        AddFolderWindow window;
        // Width is fixed at 1012 while height may grow to 9999, and the window has no close
        // button.
        QCOMPARE(window.size(), QSize(1012, 516));
        QCOMPARE(window.minimumSize(), QSize(1012, 516));
        QCOMPARE(window.maximumSize(), QSize(1012, 9999));
        QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
        showActive(window);
        QCOMPARE(window.SelectFolderContainer()->height(), 132);
        QVERIFY(!window.SelectFolderContainer()->InviteFromLabel()->isVisible());
        // Every other configured device is listed, none ticked; this device (kMe) has no row.
        QCOMPARE(deviceRows(window), (QStringList{"- Laptop", "- " + kUnnamed, "- Phone"}));

        // The chooser answers the folder dialog that the select button opens with root/New.
        TestSupport::RecordingFolderChooser chooser;
        chooser.answers = {root() + QStringLiteral("/New")};
        window.SelectFolderContainer()->SelectFolderButton()->click();
        // The ID is filled in once a folder is chosen; it is read before OK so the posted entry
        // can be found.
        const QString id = window.SelectFolderContainer()->FolderIDField()->text();
        toggle(window, {"Laptop", "Phone"});
        // Index 1 is simple versioning, posted as type "simple", and it needs the number to keep.
        window.FolderVersioningContainerControl1()->FolderTypePopupMenu()->setCurrentIndex(1);
        window.FolderVersioningContainerControl1()->KeepTextField()->setText(QStringLiteral("5"));
        pressOK(window);

        QCOMPARE(window.result(), int(QDialog::Accepted));
        // onlyPost is the single configuration post the window made.
        const QJsonObject folder = postedFolder(mDaemon.onlyPost(), id);
        // The path goes out with native separators, while the label defaults to the folder's base
        // name.
        QCOMPARE(folder.value("path").toString(), QDir::toNativeSeparators(root() + "/New"));
        QCOMPARE(folder.value("label").toString(), QStringLiteral("New"));
        // Untouched settings go out with the defaults checked here: sendreceive, random order, 60
        // s rescan, 1 % disk free, not paused.
        QCOMPARE(folder.value("type").toString(), QStringLiteral("sendreceive"));
        QCOMPARE(folder.value("order").toString(), QStringLiteral("random"));
        QCOMPARE(folder.value("rescanIntervalS").toInt(), 60);
        QCOMPARE(folder.value("minDiskFree").toObject(),
                 (QJsonObject{{"value", 1}, {"unit", "%"}}));
        QCOMPARE(folder.value("paused").toBool(), false);
        QCOMPARE(folder.value("versioning").toObject().value("type").toString(), "simple");
        QCOMPARE(folder.value("versioning").toObject().value("params").toObject(),
                 (QJsonObject{{"keep", "5"}}));
        // Each share is written "deviceID:introducedBy"; this device is always among the shares,
        // ticked rows follow with no introducer.
        QCOMPARE(shares(mDaemon.onlyPost(), id), sorted({kMe + ':', kLaptop + ':', kPhone + ':'}));
        // OK also creates .cvignore inside the chosen folder.
        QVERIFY(QFileInfo::exists(root() + QStringLiteral("/New/.cvignore")));
        QVERIFY(!mRecorder.received.isEmpty());
        // The recorder heard the configuration change that carries the new folder.
        QVERIFY(mRecorder.lastIDs("folders", "id").contains(id));
    }

    void addWithoutDevicesSharesWithThisDeviceAlone() {
        AddFolderWindow window;
        window.SelectFolderContainer()->AcceptFolder(root() + QStringLiteral("/New"), false);
        // A label of spaces counts as given: it is posted verbatim, not trimmed.
        window.SelectFolderContainer()->SelectFolderField()->setText(QStringLiteral("   "));
        const QString id = window.SelectFolderContainer()->FolderIDField()->text();
        pressOK(window);
        // With no row ticked, the folder is shared with this device alone.
        QCOMPARE(shares(mDaemon.onlyPost(), id), QStringList{kMe + ':'});
        const QJsonObject folder = postedFolder(mDaemon.onlyPost(), id);
        QCOMPARE(folder.value("label").toString(), QStringLiteral("   "));
        // No versioning chosen: the daemon gets none.
        QCOMPARE(folder.value("versioning").toObject().value("type").toString(), QString());
    }

    // Two ways OK refuses: no folder chosen, or simple versioning chosen with the number to keep
    // left empty.
    void addRefusesAndWritesNothing_data() {
        QTest::addColumn<bool>("withPath");
        QTest::addColumn<QString>("message");
        QTest::newRow("no path") << false << FolderWindow::kSelectFolderRequiredLS();
        QTest::newRow("no number to keep")
            << true << FolderVersioningContainerControl::kValidNumberLS();
    }

    void addRefusesAndWritesNothing() {
        QFETCH(bool, withPath);
        QFETCH(QString, message);
        AddFolderWindow window;
        showActive(window);
        if (withPath) {
            window.SelectFolderContainer()->AcceptFolder(root() + QStringLiteral("/New"), false);
            window.FolderVersioningContainerControl1()->FolderTypePopupMenu()->setCurrentIndex(1);
        }
        // Made after showActive, so chooser and presenter record only what OK triggers.
        TestSupport::RecordingFolderChooser chooser;
        RecordingPresenter presenter;
        pressOK(window);
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown.first().message, message);
        QCOMPARE(presenter.shown.first().type, Corvel::AlertType::Warning);
        // Without a path the chooser opens at once.
        QCOMPARE(chooser.requests.size(), withPath ? 0 : 1);
        QVERIFY(window.isVisible());
        // Lets any request still in flight finish before the checks that nothing was posted or
        // heard.
        QVERIFY(ServiceTestSupport::settle());
        QVERIFY(mDaemon.configPosts().isEmpty());
        QVERIFY(mRecorder.received.isEmpty());
        // The client still has the standard document's three folders.
        QCOMPARE(config()->folderCount(), 3);
    }

    void addTakesADroppedFolderWithoutAsking() {
        // Trips lies inside Photos, an existing folder; the dropped path is taken with no alert
        // shown.
        QVERIFY(QDir(root()).mkpath(QStringLiteral("Photos/Trips")));
        RecordingPresenter presenter;
        AddFolderWindow window(root() + QStringLiteral("/Photos/Trips"), nullptr);
        QVERIFY(presenter.shown.isEmpty());
        // The label is the dropped folder's last path component, and an ID is generated at once.
        QCOMPARE(window.SelectFolderContainer()->SelectFolderField()->text(),
                 QStringLiteral("Trips"));
        QVERIFY(!window.SelectFolderContainer()->FolderIDField()->text().isEmpty());
        QCOMPARE(deviceRows(window), (QStringList{"- Laptop", "- " + kUnnamed, "- Phone"}));
    }

    // The offering device is added to the daemon's configuration and read back first, since the
    // client hears offers only from devices it has.
    void addForAnInvite() {
        // A daemon hears folders offered only by the devices it has.
        mDaemon.daemon.addDevice(
            StandIn::Daemon::DeviceEntry(kNewDevice, QStringLiteral("Tablet")));
        QVERIFY(mDaemon.read(mDaemon.daemon.config()));
        auto invite = std::make_shared<FolderInvite>();
        invite->id = QStringLiteral("offered-folder");
        invite->name = QStringLiteral("Holiday");
        invite->deviceID = kNewDevice;
        invite->deviceName = QStringLiteral("Tablet");
        AddFolderWindow window(invite);
        showActive(window);
        // An invite window is narrower (600 × 564), hides the device chooser and has no
        // controller; its controls are laid out at the offsets checked below.
        QCOMPARE(window.size(), QSize(600, 564));
        QCOMPARE(window.maximumWidth(), 600);
        QVERIFY(!window.ChooseDevicesContainer()->isVisible());
        QCOMPARE(window.controller(), nullptr);
        QCOMPARE(window.AddFolderOKCancelButton()->x(), 388);
        QCOMPARE(window.FolderSharingContainer()->y(), 218);
        QCOMPARE(window.FolderVersioningContainerControl1()->y(), 402);
        SelectFolderContainerControl* location = window.SelectFolderContainer();
        // The location box is 180 high, 48 more than in Add or Edit, to fit the invite's sender
        // labels.
        QCOMPARE(location->height(), 180);
        QVERIFY(location->InviteFromLabel()->isVisible());
        QCOMPARE(location->DeviceNameLabel()->text(), QStringLiteral("Tablet"));
        QCOMPARE(location->DeviceIDLabel()->text(), kNewDevice);
        QCOMPARE(location->SelectFolderField()->text(), QStringLiteral("Holiday"));
        QCOMPARE(location->SelectFolderPathField()->placeholderText(),
                 AddFolderWindow::kFolderPathInviteHint());

        location->AcceptFolder(root() + QStringLiteral("/New"), false);
        // The folder ID comes from the invite, not from a generated one.
        QCOMPARE(location->FolderIDField()->text(), QStringLiteral("offered-folder"));
        // Typing over the ID changes nothing: the post below still uses "offered-folder".
        location->FolderIDField()->setText(QStringLiteral("typed over"));
        QVERIFY(!invite->accepted);
        pressOK(window);
        // Only OK marks the invite accepted; the folder is shared with the offering device and
        // keeps the offered name as its label.
        QVERIFY(invite->accepted);
        QCOMPARE(shares(mDaemon.onlyPost(), "offered-folder"), QStringList{kNewDevice + ':'});
        QCOMPARE(postedFolder(mDaemon.onlyPost(), "offered-folder").value("label").toString(),
                 QStringLiteral("Holiday"));
    }

    void cancelWritesNothing() {
        auto invite = std::make_shared<FolderInvite>();
        invite->id = QStringLiteral("offered-folder");
        invite->deviceID = kNewDevice;
        QVERIFY(QDir(root()).mkpath(QStringLiteral("Untouched")));
        // Runs the same checks on a plain and an invite window; each is made on the heap and
        // deleted by hand after Cancel.
        for (auto* window : {new AddFolderWindow(), new AddFolderWindow(invite)}) {
            showActive(*window);
            window->SelectFolderContainer()->AcceptFolder(root() + QStringLiteral("/Untouched"),
                                                          false);
            pressCancel(*window);
            QCOMPARE(window->result(), int(QDialog::Rejected));
            QVERIFY(!window->isVisible());
            delete window;
        }
        // Cancel leaves the invite unaccepted, posts nothing, notifies no observer and creates no
        // .cvignore.
        QVERIFY(!invite->accepted);
        QVERIFY(ServiceTestSupport::settle());
        QVERIFY(mDaemon.configPosts().isEmpty());
        QVERIFY(mRecorder.received.isEmpty());
        QVERIFY(!QFileInfo::exists(root() + QStringLiteral("/Untouched/.cvignore")));
    }

    // --- Edit Folder. ---

    void editShowsTheFolder() {
        // The daemon's value is changed and read back so the window opens showing 3600.
        mDaemon.daemon.setFolderValue(kPhotos, "rescanIntervalS", 3600);
        QVERIFY(mDaemon.read(mDaemon.daemon.config()));
        auto* window = new EditFolderWindow(folderDictionary(kPhotos));
        // QPointer turns null when the window is deleted, which is how the test sees it went away
        // after closing.
        QPointer<EditFolderWindow> guard(window);
        QVERIFY(!window->isModal());
        QCOMPARE(window->windowTitle(), QStringLiteral("Edit Folder"));
        showActive(*window);
        SelectFolderContainerControl* location = window->SelectFolderContainer();
        QCOMPARE(location->SelectFolderField()->text(), QStringLiteral("Photos"));
        QCOMPARE(location->SelectFolderPathField()->text(), root() + QStringLiteral("/Photos"));
        QCOMPARE(location->FolderIDField()->text(), kPhotos);
        // In Edit the folder ID is kept, never regenerated.
        QVERIFY(location->PreserveFolderID);
        QCOMPARE(location->height(), 132);
        QCOMPARE(window->FolderSharingContainer()->RescanIntervalField()->text(),
                 QStringLiteral("3600"));
        // Ticks come from the shares Photos has in the standard configuration: Laptop and the
        // unnamed device, not Phone.
        QCOMPARE(deviceRows(*window), (QStringList{"x Laptop", "x " + kUnnamed, "- Phone"}));
        QCOMPARE(window->RemoveFolderButton()->geometry(), QRect(20, 476, 110, 20));
        pressCancel(*window);
        QTRY_VERIFY(guard.isNull());  // deleted once closed
        QVERIFY(ServiceTestSupport::settle());
        QVERIFY(mDaemon.configPosts().isEmpty());
    }

    void editUntouchedPostsTheFolderAsItCame() {
        // Slot 1 of the standard folders is replaced with the newer Photos entry, which
        // folderDictionary(kPhotos) then finds.
        const QJsonObject sent = newerPhotos(root());
        QJsonObject doc = standardDocument(root());
        QJsonArray folders = doc.value("folders").toArray();
        folders.replace(1, sent);
        doc.insert("folders", folders);
        QVERIFY(mDaemon.read(doc));
        auto* window = new EditFolderWindow(folderDictionary(kPhotos));
        showActive(*window);
        // The versioning popup stays at index 0 for "staggered", a type it cannot show; since the
        // popup is left alone, the post still carries the original versioning.
        QCOMPARE(window->FolderVersioningContainerControl1()->FolderTypePopupMenu()->currentIndex(),
                 0);
        QCOMPARE(window->FolderSharingContainer()->MinimumDiskFreeField()->text(), "2.5");
        // Typed-over IDs are ignored in Edit as well; the post must equal what came in, key for
        // key.
        window->SelectFolderContainer()->FolderIDField()->setText(QStringLiteral("typed over"));
        pressOK(*window);
        compareObjects(postedFolder(mDaemon.onlyPost(), kPhotos), sent);
        QVERIFY(!mRecorder.received.isEmpty());
    }

    void editWritesWhatChanged() {
        // Photos is shared with this device, Laptop (introduced by kIntroducer) and the
        // unnamed device, and with a device the configuration does not list.
        const QString stranger =
            QStringLiteral("SSSSSSS-SSSSSSS-SSSSSSS-SSSSSSS-SSSSSSS-SSSSSSS-SSSSSSS-SSSSSSS");
        QJsonObject doc = standardDocument(root());
        QJsonArray folders = doc.value("folders").toArray();
        QJsonObject photos = newerPhotos(root());
        QJsonArray devices = photos.value("devices").toArray();
        // A share with a device the configuration does not list, so no row shows it; it must still
        // be posted with its introducer.
        devices.append(QJsonObject{{"deviceID", stranger}, {"introducedBy", kLaptop}});
        photos.insert("devices", devices);
        folders.replace(1, photos);
        doc.insert("folders", folders);
        QVERIFY(mDaemon.read(doc));

        auto* window = new EditFolderWindow(folderDictionary(kPhotos));
        showActive(*window);
        // Unticks the unnamed device and ticks Phone.
        toggle(*window, {kUnnamed, "Phone"});
        window->SelectFolderContainer()->SelectFolderField()->setText(QString());
        window->FolderSharingContainer()->PauseCheckbox()->setChecked(false);
        // Index 2 is trashcan versioning, posted with only cleanoutDays as its parameter.
        window->FolderVersioningContainerControl1()->FolderTypePopupMenu()->setCurrentIndex(2);
        window->FolderVersioningContainerControl1()->CleanOutTextField()->setText("30");
        pressOK(*window);

        const QJsonObject posted = postedFolder(mDaemon.onlyPost(), kPhotos);
        QCOMPARE(posted.value("label").toString(), QString());
        QCOMPARE(posted.value("paused").toBool(), false);
        // Settings without a control keep the daemon's values, here the unshowable type.
        QCOMPARE(posted.value("type").toString(), QStringLiteral("receiveencrypted"));
        QCOMPARE(posted.value("versioning").toObject().value("type").toString(), "trashcan");
        QCOMPARE(posted.value("versioning").toObject().value("params").toObject(),
                 (QJsonObject{{"cleanoutDays", "30"}}));
        // Laptop keeps kIntroducer and the unlisted device keeps Laptop as introducer; Phone joins
        // with none and the unnamed device is dropped.
        QCOMPARE(shares(mDaemon.onlyPost(), kPhotos),
                 sorted({kMe + ':', kLaptop + ':' + kIntroducer, kPhone + ':',
                         stranger + ':' + kLaptop}));
        // The client configuration itself reflects the change once the post lands.
        QVERIFY(!config()->GetFolderByID(kPhotos)->paused);
    }

    void editTurnsVersioningOff() {
        // "SIMPLE" in upper case still selects index 1 below, so matching the versioning type
        // ignores letter case.
        mDaemon.daemon.setFolderValue(
            kMusic, "versioning",
            QJsonObject{{"type", "SIMPLE"}, {"params", QJsonObject{{"keep", "5"}}}});
        QVERIFY(mDaemon.read(mDaemon.daemon.config()));
        auto* window = new EditFolderWindow(folderDictionary(kMusic));
        showActive(*window);
        QCOMPARE(window->FolderVersioningContainerControl1()->FolderTypePopupMenu()->currentIndex(),
                 1);
        window->FolderVersioningContainerControl1()->FolderTypePopupMenu()->setCurrentIndex(0);
        pressOK(*window);
        const QJsonObject versioning =
            postedFolder(mDaemon.onlyPost(), kMusic).value("versioning").toObject();
        // Turning versioning off posts an empty type and empty params.
        QCOMPARE(versioning.value("type").toString(), QString());
        QCOMPARE(versioning.value("params").toObject(), QJsonObject());
    }

    // A hand-edited configuration shares Photos with the laptop in lower case: the row shows
    // ticked, OK keeps the share as it was spelled, and unticking the row drops it.
    void editShareInOtherLetterCase_data() {
        QTest::addColumn<bool>("untick");
        QTest::addColumn<QStringList>("expected");
        // The same laptop ID in lower case, as a hand-edited file might hold it.
        const QString laptop = kLaptop.toLower();
        QTest::newRow("untouched") << false << sorted({kMe + ':', laptop + ':', kUnnamed + ':'});
        QTest::newRow("unticked") << true << sorted({kMe + ':', kUnnamed + ':'});
    }

    void editShareInOtherLetterCase() {
        QFETCH(bool, untick);
        QFETCH(QStringList, expected);
        QJsonObject doc = standardDocument(root());
        QJsonArray folders = doc.value("folders").toArray();
        folders.replace(1, StandIn::Daemon::FolderEntry(kPhotos, QStringLiteral("Photos"),
                                                        root() + QStringLiteral("/Photos"),
                                                        {kMe, kLaptop.toLower(), kUnnamed}));
        doc.insert("folders", folders);
        QVERIFY(mDaemon.read(doc));

        auto* window = new EditFolderWindow(folderDictionary(kPhotos));
        showActive(*window);
        QCOMPARE(deviceRows(*window), (QStringList{"x Laptop", "x " + kUnnamed, "- Phone"}));
        if (untick) {
            toggle(*window, {"Laptop"});
        }
        pressOK(*window);
        QCOMPARE(shares(mDaemon.onlyPost(), kPhotos), expected);
    }

    // The daemon lists the laptop twice, its ID in either letter case, and Photos is shared
    // with the lower-case one alone: only its row shows ticked, and each row's box acts on
    // that device's share only.
    void editSharesOfDevicesApartInLetterCase_data() {
        // "toggled" names the row whose box is clicked; empty means no click.
        QTest::addColumn<QString>("toggled");
        QTest::addColumn<QStringList>("expected");
        const QString lower = kLaptop.toLower();
        QTest::newRow("untouched") << "" << sorted({kMe + ':', lower + ':', kUnnamed + ':'});
        QTest::newRow("the other laptop ticked")
            << "Laptop" << sorted({kMe + ':', lower + ':', kLaptop + ':', kUnnamed + ':'});
        QTest::newRow("its own row unticked")
            << "Old laptop" << sorted({kMe + ':', kUnnamed + ':'});
    }

    void editSharesOfDevicesApartInLetterCase() {
        QFETCH(QString, toggled);
        QFETCH(QStringList, expected);
        const QString lower = kLaptop.toLower();
        QJsonObject doc = standardDocument(root());
        QJsonArray folders = doc.value("folders").toArray();
        folders.replace(1, StandIn::Daemon::FolderEntry(kPhotos, QStringLiteral("Photos"),
                                                        root() + QStringLiteral("/Photos"),
                                                        {kMe, lower, kUnnamed}));
        doc.insert("folders", folders);
        QJsonArray devices = doc.value("devices").toArray();
        // A second device whose ID differs from the laptop's only in letter case; it gets its own
        // row, last.
        devices.append(StandIn::Daemon::DeviceEntry(lower, QStringLiteral("Old laptop")));
        doc.insert("devices", devices);
        QVERIFY(mDaemon.read(doc));

        auto* window = new EditFolderWindow(folderDictionary(kPhotos));
        showActive(*window);
        // Only "Old laptop", whose ID matches the share exactly, is ticked; "Laptop" is not.
        QCOMPARE(deviceRows(*window),
                 (QStringList{"- Laptop", "x " + kUnnamed, "- Phone", "x Old laptop"}));
        if (!toggled.isEmpty()) {
            toggle(*window, {toggled});
        }
        pressOK(*window);
        QCOMPARE(shares(mDaemon.onlyPost(), kPhotos), expected);
    }

    void editUncheckingEveryDeviceLeavesThisOne() {
        auto* window = new EditFolderWindow(folderDictionary(kPhotos));
        showActive(*window);
        // Unticks both devices Photos is shared with, leaving no row ticked.
        toggle(*window, {"Laptop", kUnnamed});
        pressOK(*window);
        QCOMPARE(shares(mDaemon.onlyPost(), kPhotos), QStringList{kMe + ':'});
    }

    // The daemon changes the folder while the user edits its label, and announces it: the
    // daemon ends with both changes, whether its reading comes while the window is open,
    // while OK's post waits for it, or after OK's post was lost.
    void editKeepsWhatTheDaemonChanged_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("when");
        // Photos' devices as FolderEntry writes them with Phone added; only the devices array is
        // kept.
        const QJsonArray sharedWithPhone =
            StandIn::Daemon::FolderEntry(kPhotos, {}, {}, {kMe, kLaptop, kUnnamed, kPhone})
                .value("devices")
                .toArray();
        const QList<std::pair<const char*, std::pair<const char*, QJsonValue>>> changes{
            {"shared", {"devices", sharedWithPhone}},
            {"paused", {"paused", true}},
            {"rescan interval", {"rescanIntervalS", 120}}};
        // Three changes times three timings give nine rows, named like "paused, post lost".
        for (const auto& [name, change] : changes) {
            for (const char* when : {"window open", "reading delayed", "post lost"}) {
                QTest::addRow("%s, %s", name, when)
                    << QString::fromLatin1(change.first) << change.second << when;
            }
        }
    }

    void editKeepsWhatTheDaemonChanged() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, when);
        StandIn::Daemon& daemon = mDaemon.daemon;
        const QString configPath = QStringLiteral("/rest/system/config");
        auto* window = new EditFolderWindow(folderDictionary(kPhotos));
        showActive(*window);
        window->SelectFolderContainer()->SelectFolderField()->setText(QStringLiteral("Pictures"));
        // Changes the daemon's stored folder, then calls HandleConfigSaved to tell the client the
        // daemon saved, so it reads the configuration again.
        const auto daemonChanges = [&] {
            daemon.setFolderValue(kPhotos, key, value);
            config()->HandleConfigSaved();
        };

        // The client has read the daemon's change before OK is pressed.
        if (when == u"window open") {
            daemonChanges();
            QVERIFY(ServiceTestSupport::settle());
            pressOK(*window);
        } else if (when == u"reading delayed") {
            // The daemon holds back its answer to the configuration GET, so the reading the change
            // starts is still outstanding when OK is pressed.
            daemon.script("GET", configPath, StandIn::Script::Delayed(200));
            daemonChanges();
            pressOK(*window);
        } else {
            // The daemon closes the connection on the configuration POST, so OK's post is lost;
            // the test waits until the failure is handled.
            StandIn::Script drop;
            drop.closeConnection = true;
            daemon.script("POST", configPath, drop, -1);
            QSignalSpy failures(config(), &Corvel::DaemonSocket::failureHandled);
            pressOK(*window);
            QVERIFY(failures.wait());
            // Scripts are cleared before the change, so the requests that follow go through
            // normally.
            daemon.clearScripts();
            daemonChanges();
        }
        QVERIFY(ServiceTestSupport::settle());

        // The daemon's own configuration must end with both the user's label and the daemon's
        // change.
        const QJsonObject held = entry(daemon.config(), "folders", "id", kPhotos);
        QCOMPARE(held.value("label").toString(), QStringLiteral("Pictures"));
        QCOMPARE(held.value(key), value);
        QCOMPARE(config()->GetFolderByID(kPhotos)->label, QStringLiteral("Pictures"));
    }

    void editOfAFolderThatLeft_data() {
        QTest::addColumn<bool>("remove");
        QTest::newRow("OK") << false;
        QTest::newRow("Remove Folder") << true;
    }

    void editOfAFolderThatLeft() {
        QFETCH(bool, remove);
        auto* window = new EditFolderWindow(folderDictionary(kMusic));
        QPointer<EditFolderWindow> guard(window);
        showActive(*window);
        QJsonObject doc = standardDocument(root());
        QJsonArray folders = doc.value("folders").toArray();
        // Drops the last folder, Music, from the daemon's configuration while the window is open.
        folders.removeLast();
        doc.insert("folders", folders);
        QVERIFY(mDaemon.read(doc));
        // Clears what the reading caused, so only what follows counts.
        mRecorder.received.clear();

        RecordingPresenter presenter;
        if (remove) {
            // Remove for a folder already gone closes the window without asking.
            window->RemoveFolderButton()->click();
            QVERIFY(presenter.shown.isEmpty());
        } else {
            // OK instead shows one alert saying the folder is gone; either way the window closes
            // and nothing is posted.
            pressOK(*window);
            QCOMPARE(presenter.shown.size(), 1);
            QCOMPARE(presenter.shown.first().message, EditFolderWindow::kFolderGoneLS());
        }
        QTRY_VERIFY(guard.isNull());
        QVERIFY(ServiceTestSupport::settle());
        QVERIFY(mDaemon.configPosts().isEmpty());
        QVERIFY(mRecorder.received.isEmpty());
    }

    void editRemove_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("declined") << false;
        QTest::newRow("confirmed") << true;
    }

    void editRemove() {
        QFETCH(bool, confirmed);
        auto* window = new EditFolderWindow(folderDictionary(kMusic));
        QPointer<EditFolderWindow> guard(window);
        showActive(*window);
        RecordingPresenter presenter;
        // The presenter answers the removal prompt with yes or no.
        presenter.answers = {confirmed};
        window->RemoveFolderButton()->click();
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(ServiceTestSupport::settle());
        // A yes removes Music with one post and the window deletes itself; a no keeps both, and
        // the test deletes the window.
        QCOMPARE(config()->HasFolderWithID(kMusic), !confirmed);
        QCOMPARE(mDaemon.configPosts().size(), confirmed ? 1 : 0);
        if (confirmed) {
            QTRY_VERIFY(guard.isNull());
        } else {
            QVERIFY(window->isVisible());
            delete window;
        }
    }

    void editCancelLeavesEverything() {
        const QVariantMap before = folderDictionary(kDocuments);
        QVariantMap row = before;
        // The map given to the window must compare equal to its earlier value after Escape, as
        // must the configuration's own copy.
        auto* window = new EditFolderWindow(row);
        showActive(*window);
        window->SelectFolderContainer()->SelectFolderField()->setText(QStringLiteral("Renamed"));
        window->FolderSharingContainer()->FolderTypePopupMenu()->setCurrentIndex(2);
        toggle(*window, {"Phone"});
        // Escape closes the window as Cancel does.
        TestSupport::press(window, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        QCOMPARE(row, before);
        QCOMPARE(folderDictionary(kDocuments), before);
        QVERIFY(ServiceTestSupport::settle());
        QVERIFY(mDaemon.configPosts().isEmpty());
    }

    // --- The hooks. ---

    void hooksOpenTheWindows() {
        WindowHooks hooks;
        // Registers the dialog windows on these hooks; each call below opens one.
        RegisterDialogWindows(hooks);
        QString opened;
        // Records the path the add window shows, then rejects it so the modal call returns.
        const auto answer = [&opened](QDialog* dialog) {
            auto* window = qobject_cast<AddFolderWindow*>(dialog);
            opened = window ? window->SelectFolderContainer()->SelectFolderPathField()->text()
                            : QStringLiteral("not the add window");
            dialog->reject();
        };
        {
            TestSupport::ModalAnswer modal(answer);
            hooks.addFolder();
            QVERIFY(modal.answered());
            // A plain add opens with no path.
            QCOMPARE(opened, QString());
        }
        {
            TestSupport::ModalAnswer modal(answer);
            hooks.addDroppedFolder(root() + QStringLiteral("/New"));
            QVERIFY(modal.answered());
            QCOMPARE(opened, root() + QStringLiteral("/New"));
        }
        {
            auto invite = std::make_shared<FolderInvite>();
            invite->id = QStringLiteral("offered-folder");
            invite->deviceID = kNewDevice;
            // This answer accepts root/New and presses OK, so the hook returns true, marks the
            // invite accepted and adds the folder.
            TestSupport::ModalAnswer modal([this](QDialog* dialog) {
                auto* window = qobject_cast<AddFolderWindow*>(dialog);
                window->SelectFolderContainer()->AcceptFolder(root() + QStringLiteral("/New"),
                                                              true);
                pressOK(*window);
            });
            QVERIFY(hooks.addFolderForInvite(invite));
            QVERIFY(modal.answered());
            QVERIFY(invite->accepted);
            QVERIFY(config()->HasFolderWithID(QStringLiteral("offered-folder")));
        }

        // The edit window is not modal, so the call returns at once and the window is found among
        // the visible top-level widgets.
        hooks.editFolder(folderDictionary(kMusic));
        QPointer<EditFolderWindow> edit;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<EditFolderWindow*>(widget);
                window && window->isVisible()) {
                edit = window;
            }
        }
        QVERIFY(edit);
        QVERIFY(!edit->isModal());
        // Closing deletes the edit window, which nulls the QPointer.
        edit->close();
        QTRY_VERIFY(edit.isNull());
    }

private:
    // The fixture's folder root, under which every test path lies.
    QString root() const { return mDaemon.folderRoot.path(); }

    // Holds the daemon and reads its configuration into the client.
    ConfiguredDaemon mDaemon;
    // The configuration's observer; received keeps what it hears and lastIDs lists the IDs in the
    // last notification.
    ServiceTestSupport::Recorder mRecorder;
};

// Expands to the test program's main function for this class.
CORVEL_TEST_MAIN(FolderWindowsTest)
#include "tst_folderwindows.moc"
