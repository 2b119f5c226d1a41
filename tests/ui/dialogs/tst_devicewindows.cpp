#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "config/configuration.h"
#include "tests/support/recordingpresenter.h"
#include "tests/support/testmain.h"
#include "tests/ui/dialogs/dialogsfixture.h"
#include "ui/common/invites.h"
#include "ui/common/listview.h"
#include "ui/common/okcancelbutton.h"
#include "ui/common/windowhooks.h"
#include "ui/dialogs/devicewindows.h"
#include "ui/dialogs/windowregistration.h"

using namespace DialogsFixture;
using TestSupport::RecordingPresenter;

namespace {

// Returns the folder list's rows as displayed, each a mark and a label, such as "x Documents" for
// a folder shared with the device and "- Music" for one that is not.
QStringList folderRows(const DeviceWindow& window) {
    return shownRows(window.ChooseFoldersContainerControl1()->FolderListbox());
}

// Toggles the rows of these folders, as a click on their boxes does.
void toggle(DeviceWindow& window, const QStringList& labels) {
    // Goes through the window's controller as well as the list, so the toggles reach what Save
    // writes. A label given twice is toggled twice and ends where it began, which
    // editSaveWithoutChangeSendsNothing relies on.
    toggleRows(window.ChooseFoldersContainerControl1()->FolderListbox(), window.controller(),
               labels);
}

// The left half of the combined button is Add or Save; the tests use the right half to cancel.
void pressAction(DeviceWindow& window) {
    window.AddDeviceButton()->LeftButton()->click();
}

// Searches the configuration's device list for a matching deviceID; an unknown ID gives an empty
// map.
QVariantMap deviceDictionary(const QString& deviceID) {
    for (const QVariant& device : config()->GetDevicesDict()) {
        if (device.toMap().value(QStringLiteral("deviceID")) == deviceID) {
            return device.toMap();
        }
    }
    return {};
}

// What a window that refused a Save must show: one warning, the focus in the field at
// fault, and nothing sent or notified.
void checkRefused(const RecordingPresenter& presenter, const QString& message, QLineEdit* field,
                  const ServiceTestSupport::Recorder& recorder) {
    // Exactly one alert: a refusal must not stack a second warning or ask a question.
    QCOMPARE(presenter.shown.size(), 1);
    QCOMPARE(presenter.shown.first().message, message);
    QCOMPARE(presenter.shown.first().type, Corvel::AlertType::Warning);
    // QTRY keeps processing events until the focus has moved. Each caller first puts the focus
    // elsewhere, so this proves the refusal moved it.
    QTRY_VERIFY(field->hasFocus());
    // The warning leaves the window open for the user to correct the field.
    QVERIFY(field->window()->isVisible());
    QCOMPARE(config()->state(), Corvel::States::Idle);  // a post would be under way
    // No observer notification either, so nothing in the configuration changed in place.
    QVERIFY(recorder.received.isEmpty());
}

}  // namespace

class DeviceWindowsTest : public QObject {
    Q_OBJECT

private slots:
    // Every test starts from the same standard configuration, whatever an earlier test posted.
    void init() {
        QVERIFY(mDaemon.readStandard());
        config()->RegisterObserver(&mRecorder);
        // Cleared after registering, so only this test's notifications are counted.
        mRecorder.received.clear();
    }

    void cleanup() {
        config()->RemoveObserver(&mRecorder);
        // addRefusesThePartnerDevice sets initialDevice; resetting it keeps later tests from
        // treating that device as known.
        corvelApp->initialDevice.reset();
    }

    // --- Add Device. ---

    void addRefusesAndWritesNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("nameAtFault");
        const QString noName = AddDeviceWindow::kValidDeviceNameRequiredLS();
        const QString badId = AddDeviceWindow::kValidMachineIdRequiredLS();
        // Both fields are bad: the name is checked first, so its message appears and the name
        // field takes the focus.
        QTest::newRow("no name, bad ID: the name first") << ""
                                                         << "nonsense" << noName << true;
        QTest::newRow("empty ID") << "Desk"
                                  << "" << badId << false;
        // A lower-cased copy of a valid ID is refused, so the ID check depends on letter case.
        QTest::newRow("lower-case ID") << "Desk" << kNewDevice.toLower() << badId << false;
        // A leading blank is not trimmed away before the check.
        QTest::newRow("blank before the ID") << "Desk" << ' ' + kNewDevice << badId << false;
        QTest::newRow("this device's ID")
            << "Desk" << kMe << AddDeviceWindow::kOwnDeviceIdLS() << false;
        QTest::newRow("a configured device's ID")
            << "Desk" << kPhone << AddDeviceWindow::kDeviceAlreadyAddedLS() << false;
    }

    void addRefusesAndWritesNothing() {
        QFETCH(QString, name);
        QFETCH(QString, id);
        QFETCH(QString, message);
        QFETCH(bool, nameAtFault);
        RecordingPresenter presenter;
        AddDeviceWindow window;
        showActive(window);
        window.AddDeviceNameTextField()->setText(name);
        window.AddDeviceIdTextField()->setText(id);
        // The focus starts elsewhere, so the refusal has to move it.
        (nameAtFault ? window.AddDeviceIdTextField() : window.AddDeviceNameTextField())->setFocus();
        pressAction(window);
        checkRefused(presenter, message,
                     nameAtFault ? window.AddDeviceNameTextField() : window.AddDeviceIdTextField(),
                     mRecorder);
        // A refused window keeps both texts exactly as typed.
        QCOMPARE(window.AddDeviceNameTextField()->text(), name);
        QCOMPARE(window.AddDeviceIdTextField()->text(), id);
    }

    void addRefusesThePartnerDevice() {
        // The partner device joins a configuration that knows only this device, without a
        // lookup entry of its own.
        corvelApp->initialDevice =
            std::make_shared<Corvel::Device>(kNewDevice, QStringLiteral("Partner"));
        // With only this device in the document, HasDeviceWithID confirms that the partner is
        // unlisted, so the refusal can only come from initialDevice.
        QVERIFY(mDaemon.read(ServiceTestSupport::document(
            {}, {StandIn::Daemon::DeviceEntry(kMe, QStringLiteral("This computer"))})));
        QVERIFY(!config()->HasDeviceWithID(kNewDevice));
        RecordingPresenter presenter;
        AddDeviceWindow window;
        showActive(window);
        window.AddDeviceNameTextField()->setText(QStringLiteral("Partner"));
        window.AddDeviceIdTextField()->setText(kNewDevice);
        pressAction(window);
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown.first().message, AddDeviceWindow::kDeviceAlreadyAddedLS());
    }

    void addPostsTheDeviceWithItsShares_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("checked");
        QTest::newRow("two folders") << "Desk PC" << QStringList({"Documents", "Music"});
        // A name made only of blanks is accepted and posted untrimmed; with no folder ticked, the
        // new device joins no share.
        QTest::newRow("a name of blanks, no folder") << "   " << QStringList();
    }

    void addPostsTheDeviceWithItsShares() {
        QFETCH(QString, name);
        QFETCH(QStringList, checked);
        AddDeviceWindow window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Add Device"));
        QCOMPARE(window.AddDeviceButton()->ActionButtonText(), QStringLiteral("Add"));
        // A new device starts with every folder unticked, listed in configuration order.
        QCOMPARE(folderRows(window), QStringList({"- Documents", "- Photos", "- Music"}));
        showActive(window);
        window.AddDeviceNameTextField()->setText(name);
        window.AddDeviceIdTextField()->setText(kNewDevice);
        toggle(window, checked);
        pressAction(window);
        // A successful Add closes the window and reports Accepted.
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Accepted));

        const QJsonObject posted = mDaemon.onlyPost();
        const QJsonObject device =
            entry(posted, QStringLiteral("devices"), QStringLiteral("deviceID"), kNewDevice);
        QCOMPARE(device.value(QStringLiteral("name")).toString(), name);
        // Each folder's share list gains "<id>:", with nothing after the colon, exactly when its
        // label was ticked.
        for (const QString& folder : {kDocuments, kPhotos, kMusic}) {
            const QString label = folder == kDocuments ? QStringLiteral("Documents")
                                  : folder == kPhotos  ? QStringLiteral("Photos")
                                                       : QStringLiteral("Music");
            QCOMPARE(shares(posted, folder).contains(kNewDevice + u':'), checked.contains(label));
        }
    }

    // An invitation fills both fields and fixes the ID. Cancelling leaves the invite unaccepted
    // and writes nothing; only a later Add marks it accepted and posts the invited name.
    void invitationFillsTheFieldsAndIsAcceptedOnlyByAdd() {
        auto invite = std::make_shared<DeviceInvite>();
        invite->id = kNewDevice;
        invite->name = QStringLiteral("<unnamed device>");
        {
            // The inner scope destroys this window before the second one is built from the same
            // invite.
            AddDeviceWindow window(invite);
            QVERIFY(window.thisIsAnInvitation());
            QCOMPARE(window.AddDeviceNameTextField()->text(), QStringLiteral("<unnamed device>"));
            QCOMPARE(window.AddDeviceIdTextField()->text(), kNewDevice);
            // Read-only, yet still enabled.
            QVERIFY(window.AddDeviceIdTextField()->isReadOnly());
            QVERIFY(window.AddDeviceIdTextField()->isEnabled());
            QVERIFY(!window.AddDeviceNameTextField()->isReadOnly());
            showActive(window);
            window.AddDeviceButton()->RightButton()->click();
            QVERIFY(!window.isVisible());
        }
        QVERIFY(!invite->accepted);
        QCOMPARE(config()->state(), Corvel::States::Idle);
        QVERIFY(mRecorder.received.isEmpty());

        AddDeviceWindow window(invite);
        showActive(window);
        pressAction(window);
        QVERIFY(invite->accepted);
        const QJsonObject device = entry(mDaemon.onlyPost(), QStringLiteral("devices"),
                                         QStringLiteral("deviceID"), kNewDevice);
        QCOMPARE(device.value(QStringLiteral("name")).toString(),
                 QStringLiteral("<unnamed device>"));
    }

    void addFromTheDevicesPageStartsEmptyAndCancelSendsNothing() {
        AddDeviceWindow window;
        QVERIFY(!window.thisIsAnInvitation());
        QVERIFY(!window.AddDeviceIdTextField()->isReadOnly());
        QVERIFY(window.AddDeviceNameTextField()->text().isEmpty());
        showActive(window);
        window.AddDeviceNameTextField()->setText(QStringLiteral("Desk"));
        window.AddDeviceIdTextField()->setText(kNewDevice);
        // Escape rejects the dialog, like the cancel half of the button.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QCOMPARE(config()->state(), Corvel::States::Idle);
        QVERIFY(mRecorder.received.isEmpty());
        // The typed device was neither posted nor added to the configuration.
        QVERIFY(!config()->HasDeviceWithID(kNewDevice));
    }

    // --- Edit Device. ---

    void editShowsTheDeviceAndItsFolders() {
        // Edit fills from the stored device map, including introBy, and ticks the folders the
        // laptop already shares.
        EditDeviceWindow window(deviceDictionary(kLaptop));
        QCOMPARE(window.windowTitle(), QStringLiteral("Edit Device"));
        QCOMPARE(window.AddDeviceNameTextField()->text(), QStringLiteral("Laptop"));
        QCOMPARE(window.AddDeviceIdTextField()->text(), kLaptop);
        QVERIFY(window.AddDeviceIdTextField()->isReadOnly());
        QCOMPARE(window.AddDeviceIdTextField()->placeholderText(), QString());
        QCOMPARE(window.AddDeviceButton()->ActionButtonText(), QStringLiteral("Save"));
        QCOMPARE(window.RemoveDeviceButton()->text(), QStringLiteral("Remove Device"));
        QCOMPARE(window.introBy, kIntroducer);
        QCOMPARE(folderRows(window), QStringList({"x Documents", "x Photos", "- Music"}));
        showActive(window);
        // At 900x600 the action button sits at the bottom right with a 20-pixel margin (668 + 212
        // = 880). Remove sits at the bottom left, and the folder list spans the width between
        // 20-pixel margins (20 + 860 = 880). QTRY waits for the resize to lay out.
        window.resize(900, 600);
        QTRY_COMPARE(window.AddDeviceButton()->geometry(), QRect(668, 546, 212, 54));
        QCOMPARE(window.RemoveDeviceButton()->geometry(), QRect(20, 560, 120, 20));
        QCOMPARE(window.ChooseFoldersContainerControl1()->geometry(), QRect(20, 86, 860, 462));
    }

    void editSaveWithoutChangeSendsNothing() {
        EditDeviceWindow window(deviceDictionary(kLaptop));
        showActive(window);
        // Music toggled twice is back where it began, so Save finds nothing changed: it closes the
        // window without posting or notifying.
        toggle(window, {QStringLiteral("Music"), QStringLiteral("Music")});
        pressAction(window);
        QVERIFY(!window.isVisible());
        QCOMPARE(config()->state(), Corvel::States::Idle);
        QVERIFY(mRecorder.received.isEmpty());
    }

    void editWritesWhatChangedInOnePost_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("toggled");
        QTest::addColumn<QStringList>("documents");
        QTest::addColumn<QStringList>("music");
        // Share lists are compared sorted. Each entry is deviceID, a colon, and the introducer,
        // which is empty when no device introduced it.
        const QStringList documentsBefore = sorted({kMe + ':', kLaptop + ':'});
        const QStringList musicBefore = sorted({kMe + ':', kPhone + ':'});
        // New shares carry the device's own introducedBy.
        const QStringList musicAfter =
            sorted({kMe + ':', kPhone + ':', kLaptop + ':' + kIntroducer});
        // Toggling Documents removes the laptop from it, since it was ticked; toggling Music adds
        // the laptop with its introducer, since it was not.
        const QStringList folders{"Documents", "Music"};
        QTest::newRow("rename alone")
            << "Work Laptop" << QStringList() << documentsBefore << musicBefore;
        QTest::newRow("folders alone")
            << "Laptop" << folders << QStringList{kMe + ':'} << musicAfter;
        QTest::newRow("both") << "Work Laptop" << folders << QStringList{kMe + ':'} << musicAfter;
        // A rename that differs only in letter case still counts as a change and is posted.
        QTest::newRow("letter case only")
            << "LAPTOP" << QStringList() << documentsBefore << musicBefore;
    }

    void editWritesWhatChangedInOnePost() {
        QFETCH(QString, name);
        QFETCH(QStringList, toggled);
        QFETCH(QStringList, documents);
        QFETCH(QStringList, music);
        EditDeviceWindow window(deviceDictionary(kLaptop));
        showActive(window);
        window.AddDeviceNameTextField()->setText(name);
        toggle(window, toggled);
        pressAction(window);
        QVERIFY(!window.isVisible());
        // Name and shares together give a single notification and a single post.
        QCOMPARE(mRecorder.received.size(), 1);

        const QJsonObject posted = mDaemon.onlyPost();
        const QJsonObject device =
            entry(posted, QStringLiteral("devices"), QStringLiteral("deviceID"), kLaptop);
        QCOMPARE(device.value(QStringLiteral("name")).toString(), name);
        QCOMPARE(shares(posted, kDocuments), documents);
        QCOMPARE(shares(posted, kMusic), music);
        // Photos is never toggled, so its list, the unnamed device included, passes through
        // unchanged.
        QCOMPARE(shares(posted, kPhotos), sorted({kMe + ':', kLaptop + ':', kUnnamed + ':'}));
    }

    // Photos holds a share spelt "laptop": the laptop's window ticks it and unticking takes it
    // off, unless "laptop" is a listed device of its own, whose share it then is.
    void editTicksTheDevicesShareInAnyLetterCase_data() {
        QTest::addColumn<bool>("bothListed");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("photos");  // once Photos is toggled
        const QString lower = kLaptop.toLower();
        // With only the laptop listed, the lower-case entry counts as the laptop's share: Photos
        // shows ticked, and unticking removes that entry.
        QTest::newRow("only the laptop listed")
            << false << QStringList{"x Documents", "x Photos", "- Music"}
            << sorted({kMe + ':', kUnnamed + ':'});
        // Once a device with the lower-case ID exists too, the entry belongs to that device.
        // Photos shows unticked for the laptop, and ticking adds the laptop's own share with its
        // introducer while the lower-case entry stays.
        QTest::newRow("laptop listed in both letter cases")
            << true << QStringList{"x Documents", "- Photos", "- Music"}
            << sorted({kMe + ':', lower + ':', kUnnamed + ':', kLaptop + ':' + kIntroducer});
    }

    void editTicksTheDevicesShareInAnyLetterCase() {
        QFETCH(bool, bothListed);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, photos);
        const QString lower = kLaptop.toLower();
        QJsonObject doc = standardDocument(mDaemon.folderRoot.path());
        QJsonArray folders = doc.value("folders").toArray();
        // Index 1 is Photos in the standard document; it is replaced by a Photos shared with the
        // lower-cased laptop ID.
        folders.replace(1, StandIn::Daemon::FolderEntry(kPhotos, QStringLiteral("Photos"),
                                                        mDaemon.folderRoot.filePath("Photos"),
                                                        {kMe, lower, kUnnamed}));
        doc.insert("folders", folders);
        if (bothListed) {
            QJsonArray devices = doc.value("devices").toArray();
            devices.append(StandIn::Daemon::DeviceEntry(lower, QStringLiteral("Old laptop")));
            doc.insert("devices", devices);
        }
        QVERIFY(mDaemon.read(doc));

        EditDeviceWindow window(deviceDictionary(kLaptop));
        showActive(window);
        QCOMPARE(folderRows(window), rows);
        toggle(window, {QStringLiteral("Photos")});
        pressAction(window);
        QCOMPARE(shares(mDaemon.onlyPost(), kPhotos), photos);
    }

    void editRefusesAnEmptyNameAndAnInvalidId_data() {
        QTest::addColumn<QVariantMap>("device");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << QVariantMap{{"deviceID", kLaptop}, {"name", "Laptop"}} << ""
                                    << EditDeviceWindow::kValidDeviceNameRequiredLS();
        // This row types a valid name, so only the missing deviceID can cause the refusal, and the
        // focus goes to the ID field.
        QTest::newRow("no device ID") << QVariantMap{{"name", "Laptop"}} << "Laptop 2"
                                      << EditDeviceWindow::kValidMachineIdRequiredLS();
    }

    void editRefusesAnEmptyNameAndAnInvalidId() {
        QFETCH(QVariantMap, device);
        QFETCH(QString, name);
        QFETCH(QString, message);
        RecordingPresenter presenter;
        EditDeviceWindow window(device);
        showActive(window);
        window.AddDeviceNameTextField()->setText(name);
        pressAction(window);
        checkRefused(
            presenter, message,
            name.isEmpty() ? window.AddDeviceNameTextField() : window.AddDeviceIdTextField(),
            mRecorder);
    }

    void removeAsksFirst() {
        RecordingPresenter presenter;
        // The first answer declines the confirmation and the second accepts it.
        presenter.answers = {false, true};
        EditDeviceWindow window(deviceDictionary(kLaptop));
        showActive(window);
        window.AddDeviceNameTextField()->setText(QStringLiteral("Not saved"));
        window.RemoveDeviceButton()->click();
        // Declined: one question was asked, the window stays open, and the device is still
        // configured with nothing posted.
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(window.isVisible());
        QVERIFY(config()->HasDeviceWithID(kLaptop));
        QCOMPARE(config()->state(), Corvel::States::Idle);

        window.RemoveDeviceButton()->click();
        QVERIFY(!window.isVisible());
        // Confirmed: the post drops the laptop's entry and its shares.
        const QJsonObject posted = mDaemon.onlyPost();
        QVERIFY(entry(posted, QStringLiteral("devices"), QStringLiteral("deviceID"), kLaptop)
                    .isEmpty());
        // Documents was shared with this device and the laptop; only this device remains.
        QCOMPARE(shares(posted, kDocuments), QStringList{kMe + ':'});
        // The unsaved rename must not be posted along with the removal.
        for (const QJsonValue& device : posted.value(QStringLiteral("devices")).toArray()) {
            QVERIFY(device.toObject().value(QStringLiteral("name")) != QStringLiteral("Not saved"));
        }
    }

    // --- The window hooks. ---

    void hooksOpenTheWindowsModally_data() {
        QTest::addColumn<QString>("hook");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("add device") << "addDevice"
                                    << "Add Device"
                                    << "";
        QTest::newRow("add device for an invite") << "addDeviceForInvite"
                                                  << "Add Device"
                                                  << "Desk";
        QTest::newRow("edit device") << "editDevice"
                                     << "Edit Device"
                                     << "Laptop";
    }

    void hooksOpenTheWindowsModally() {
        QFETCH(QString, hook);
        QFETCH(QString, title);
        QFETCH(QString, name);
        WindowHooks hooks;
        RegisterDialogWindows(hooks);
        QString seenTitle;
        QString seenName;
        // Polls every 5 ms for the modal window. Once it appears, the timer stops, records what
        // the window shows and cancels it, so the hook call can return.
        QTimer answer;
        answer.setInterval(5);
        connect(&answer, &QTimer::timeout, this, [&] {
            // qobject_cast gives null until a device window is the active modal widget, so earlier
            // ticks do nothing.
            if (auto* window = qobject_cast<DeviceWindow*>(QApplication::activeModalWidget())) {
                answer.stop();
                seenTitle = window->windowTitle();
                seenName = window->AddDeviceNameTextField()->text();
                window->AddDeviceButton()->RightButton()->click();
            }
        });
        answer.start();
        if (hook == u"addDevice") {
            hooks.addDevice();
        } else if (hook == u"addDeviceForInvite") {
            auto invite = std::make_shared<DeviceInvite>();
            invite->id = kNewDevice;
            invite->name = QStringLiteral("Desk");
            hooks.addDeviceForInvite(invite);
            // The window was cancelled, so the invite stays unaccepted.
            QVERIFY(!invite->accepted);
        } else {
            hooks.editDevice(deviceDictionary(kLaptop));
        }
        // If no modal window ever appeared, both strings stay empty and these checks fail.
        QCOMPARE(seenTitle, title);
        QCOMPARE(seenName, name);
    }

private:
    ConfiguredDaemon mDaemon;
    ServiceTestSupport::Recorder mRecorder;
};

CORVEL_TEST_MAIN(DeviceWindowsTest)
#include "tst_devicewindows.moc"
