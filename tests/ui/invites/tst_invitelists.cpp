// The invite lists with the program's own application object, so accepts go through the
// application shell and its add windows, against the stand-in daemon over HTTP.

#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include "app/corvelapplication.h"
#include "polling/eventitem.h"
#include "tests/support/dialogtesting.h"
#include "tests/support/recordingpresenter.h"
#include "tests/support/testmain.h"
#include "tests/ui/dialogs/dialogsfixture.h"
#include "ui/common/invites.h"
#include "ui/common/listview.h"
#include "ui/common/okcancelbutton.h"
#include "ui/common/windowhooks.h"
#include "ui/dialogs/devicewindows.h"
#include "ui/dialogs/folderpanels.h"
#include "ui/dialogs/folderwindows.h"
#include "ui/invites/invitelists.h"

using namespace DialogsFixture;

namespace {

// Besides the standard configuration: an ignored device and an ignored folder, and devices
// that are not configured.
const QString kIgnoredDevice =
    QStringLiteral("IGNORED-IGNORED-IGNORED-IGNORED-IGNORED-IGNORED-IGNORED-IGNORED");
// Listed in ignoredFolders by init, so any invite for it is dropped on load.
const QString kIgnoredFolder = QStringLiteral("ignored-5r8t");
// Not in the standard configuration, so its invites pass the device filter.
// acceptingANewFolderThroughItsWindow adds it to the daemon before accepting a folder from it.
const QString kTablet =
    QStringLiteral("TTTTTTT-TTTTTTT-TTTTTTT-TTTTTTT-TTTTTTT-TTTTTTT-TTTTTTT-TTTTTTT");
// A second unconfigured device, giving a second pending device invite and a second inviter of
// kRecipes.
const QString kDesk =
    QStringLiteral("DDDDDDD-DDDDDDD-DDDDDDD-DDDDDDD-DDDDDDD-DDDDDDD-DDDDDDD-DDDDDDD");
// A folder ID absent both from the configured folders and from the ignore lists.
const QString kRecipes = QStringLiteral("recipes-8h2k");

// Only folder and device are required. The label defaults to Recipes, which is why rows read
// Recipes even for invites of kMusic unless a label is passed.
std::shared_ptr<FolderInvite> folderInvite(const QString& folder, const QString& device,
                                           const QString& label = QStringLiteral("Recipes"),
                                           const QString& deviceName = QStringLiteral("Peer")) {
    auto invite = std::make_shared<FolderInvite>();
    invite->id = folder;
    invite->name = label;
    invite->deviceID = device;
    invite->deviceName = deviceName;
    return invite;
}

// The name defaults to Tablet, the text a device invite's row shows.
std::shared_ptr<DeviceInvite> deviceInvite(const QString& device,
                                           const QString& name = QStringLiteral("Tablet")) {
    auto invite = std::make_shared<DeviceInvite>();
    invite->id = device;
    invite->name = name;
    return invite;
}

// Reads column 0 of rows 0 through LastRowIndex inclusive; the tests expect an empty list of texts
// for an empty view.
QStringList rows(const ListView& list) {
    QStringList texts;
    for (int row = 0; row <= list.LastRowIndex(); ++row) {
        texts << list.CellText(row, 0);
    }
    return texts;
}

// "<folder ID> <first letter of the device ID>" per pending folder invite, in array order.
QStringList pendingFolders() {
    QStringList lines;
    for (const auto& invite : std::as_const(corvelApp->FolderInvites)) {
        // The expectations below read Laptop's invites as A and Tablet's as T.
        lines << invite->id + u' ' + invite->deviceID.left(1);
    }
    return lines;
}

// IDs of the pending device invites in array order, which is the order they were appended.
QStringList pendingDevices() {
    QStringList ids;
    for (const auto& invite : std::as_const(corvelApp->DeviceInvites)) {
        ids << invite->id;
    }
    return ids;
}

// The texts of the context menu the list offers over a row.
QStringList menuOf(ListController& controller, int row, int column) {
    QMenu menu;
    controller.ConstructContextMenu(&menu, row, column);
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        texts << action->text();
    }
    return texts;
}

// Chooses a context menu item as the view does.
void choose(ListController& controller, const QString& text, int row) {
    // Only the text is passed, with column 0, so the controller must pick the entry by its text.
    // The action is a local that ends with the call.
    QAction item(text);
    controller.HandleContextMenuSelection(&item, row, 0);
}

// Builds a rejected-device event stamped with the current time. The tests pass it to
// HandleDeviceInvite while an add window is open.
Corvel::EventItem deviceRejected(const QString& device, const QString& name) {
    Corvel::EventItem event;
    event.type = Corvel::EventTypes::DeviceRejected;
    event.time = QDateTime::currentDateTimeUtc();
    event.data = QJsonObject{{QStringLiteral("device"), device}, {QStringLiteral("name"), name}};
    return event;
}

// The folder counterpart, always from a device named Peer. Its data carries the folder ID, the
// label and the inviting device.
Corvel::EventItem folderRejected(const QString& folder, const QString& label,
                                 const QString& device) {
    Corvel::EventItem event;
    event.type = Corvel::EventTypes::FolderRejected;
    event.time = QDateTime::currentDateTimeUtc();
    event.data = QJsonObject{{QStringLiteral("folder"), folder},
                             {QStringLiteral("folderLabel"), label},
                             {QStringLiteral("device"), device},
                             {QStringLiteral("deviceName"), QStringLiteral("Peer")}};
    return event;
}

// The main window's pair of invite lists, with the shell's reload hooks pointing at them.
struct InviteLists {
    InviteLists() {
        // Both views get two columns before the controllers attach to them.
        folderList.setColumnCount(2);
        deviceList.setColumnCount(2);
        folders = std::make_unique<FoliteListController>(&folderList);
        devices = std::make_unique<DeviteListController>(&deviceList);
        // Linking the folder controller lets ignoring a device reload the folder list as well. The
        // hooks route the shell's reload requests, such as after an incoming invite, to these two
        // lists.
        devices->FolderInvitesController = folders.get();
        WindowHooks::GetInstance().reloadDeviceInvites = [this] { devices->LoadInvites(); };
        WindowHooks::GetInstance().reloadFolderInvites = [this] { folders->LoadInvites(); };
    }
    ~InviteLists() {
        // Clears both hooks before the members are destroyed, so no later call reaches a destroyed
        // list. Tests that build no InviteLists run with both hooks empty.
        WindowHooks::GetInstance().reloadDeviceInvites = nullptr;
        WindowHooks::GetInstance().reloadFolderInvites = nullptr;
    }
    ListView folderList;
    ListView deviceList;
    std::unique_ptr<FoliteListController> folders;
    std::unique_ptr<DeviteListController> devices;
};

}  // namespace

class InviteListsTest : public QObject {
    Q_OBJECT

private slots:
    // Adds one ignored device and one ignored folder to the standard document before every test.
    void init() {
        QJsonObject doc = standardDocument(mDaemon.folderRoot.path());
        doc.insert(QStringLiteral("ignoredDevices"), QJsonArray{kIgnoredDevice});
        doc.insert(QStringLiteral("ignoredFolders"), QJsonArray{kIgnoredFolder});
        QVERIFY(mDaemon.read(doc));
    }

    void cleanup() {
        // The invite arrays and own ID belong to the application, not to a test, so each test's
        // invites and any change to mMyID are undone here. Settling lets queued requests finish.
        corvelApp->FolderInvites.clear();
        corvelApp->DeviceInvites.clear();
        Corvel::mMyID = kMe;
        QVERIFY(ServiceTestSupport::settle());
    }

    // --- Folder invites ---

    void folderInvitesAgainstTheConfiguration_data() {
        // An invite is listed unless its device is ignored, its folder is ignored, or the folder
        // is configured and already shared with the inviting device. A configured folder not yet
        // shared with that device still counts.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("listed");
        QTest::newRow("new folder") << kRecipes << kTablet << true;
        QTest::newRow("configured, not shared with the device") << kMusic << kLaptop << true;
        QTest::newRow("configured and shared with the device") << kDocuments << kLaptop << false;
        QTest::newRow("ignored folder") << kIgnoredFolder << kTablet << false;
        QTest::newRow("ignored device") << kRecipes << kIgnoredDevice << false;
    }

    void folderInvitesAgainstTheConfiguration() {
        QFETCH(QString, folder);
        QFETCH(QString, device);
        QFETCH(bool, listed);
        corvelApp->FolderInvites << folderInvite(folder, device);
        InviteLists lists;
        QCOMPARE(rows(lists.folderList), listed ? QStringList{"Recipes"} : QStringList());
        // Loading removes filtered invites from the application's array too, not just from the
        // view, so the array size follows the row count.
        QCOMPARE(corvelApp->FolderInvites.size(), listed ? 1 : 0);
    }

    // Whether the folder is shared with the inviting device already follows the rule of device
    // IDs: a share spelled in another letter case is the share of the only device it names,
    // not of another listed device whose ID differs from it in letter case alone.
    void folderInviteFromADeviceInAnotherLetterCase_data() {
        QTest::addColumn<bool>("bothListed");  // the laptop is also listed in lower case
        QTest::addColumn<bool>("listed");
        QTest::newRow("a hand-edited share of the only laptop") << false << false;
        QTest::newRow("the share of the other of two laptops") << true << true;
    }

    void folderInviteFromADeviceInAnotherLetterCase() {
        QFETCH(bool, bothListed);
        QFETCH(bool, listed);
        // Builds the configuration by hand: folder entry 2 becomes a Music entry shared with this
        // device and with Laptop's ID in lower case.
        const QString lower = kLaptop.toLower();
        QJsonObject doc = standardDocument(mDaemon.folderRoot.path());
        QJsonArray folders = doc.value(QStringLiteral("folders")).toArray();
        folders.replace(
            2, StandIn::Daemon::FolderEntry(kMusic, QStringLiteral("Music"),
                                            mDaemon.folderRoot.filePath("Music"), {kMe, lower}));
        doc.insert(QStringLiteral("folders"), folders);
        // Optionally lists a second device whose ID is Laptop's in lower case, so the lower-case
        // share names that device and not Laptop.
        if (bothListed) {
            QJsonArray devices = doc.value(QStringLiteral("devices")).toArray();
            devices.append(StandIn::Daemon::DeviceEntry(lower, QStringLiteral("Old laptop")));
            doc.insert(QStringLiteral("devices"), devices);
        }
        QVERIFY(mDaemon.read(doc));

        // The invite comes from Laptop's upper-case ID. With one laptop, the lower-case share
        // counts as Laptop's and the invite is dropped; with two, the share belongs to the other
        // device and the invite is listed.
        corvelApp->FolderInvites << folderInvite(kMusic, kLaptop);
        InviteLists lists;
        QCOMPARE(rows(lists.folderList), listed ? QStringList{"Recipes"} : QStringList());
    }

    void folderRowsNewestFirstWithTheirTips() {
        InviteLists lists;
        QCOMPARE(rows(lists.folderList), QStringList());
        // An empty list still answers a tip request for row 0, with empty content.
        QCOMPARE(lists.folders->HandleCellTipRequest(0, 0)->Content, QString());

        // Of these four, the Documents invite from Laptop is dropped because Documents is already
        // shared with Laptop. The other three show newest first, so Music, appended last, heads
        // the list while the array keeps append order.
        corvelApp->FolderInvites << folderInvite(kRecipes, kTablet, "Recipes", "Tablet")
                                 << folderInvite(kDocuments, kLaptop, "Documents")
                                 << folderInvite("short-id", QStringLiteral("SHORT"), "Odd")
                                 << folderInvite(kMusic, kLaptop, "Music", "<b>Laptop</b>");
        lists.folders->LoadInvites();
        QCOMPARE(rows(lists.folderList), QStringList({"Music", "Odd", "Recipes"}));
        QCOMPARE(pendingFolders(), QStringList({kRecipes + " T", "short-id S", kMusic + " A"}));

        // The tip gives the device name as stored, markup included, and splits a full device ID
        // after its fourth group.
        QCOMPARE(lists.folders->HandleCellTipRequest(0, 0)->Content,
                 "Folder ID: " + kMusic + "\nDevice: <b>Laptop</b>\nDevice ID: " +
                     "AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-\nAAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA");
        // SHORT is not a full device ID and its Device ID line comes out empty. The name is the
        // helper's default, Peer.
        QCOMPARE(lists.folders->HandleCellTipRequest(1, 0)->Content,
                 "Folder ID: short-id\nDevice: Peer\nDevice ID: ");
        // Only column 0 has tips, and row 3 lies past the three rows.
        QCOMPARE(lists.folders->HandleCellTipRequest(0, 1)->Content, QString());
        QCOMPARE(lists.folders->HandleCellTipRequest(3, 0)->Content, QString());
        QCOMPARE(lists.folderList.CellText(0, 1), QString());
        // Row 0 holds the very invite object at array index 2, the last one once the Documents
        // invite was removed.
        QCOMPARE(lists.folderList.RowItem(0), corvelApp->FolderInvites.at(2));
        // Both entries are offered whichever column the pointer is over.
        QCOMPARE(menuOf(*lists.folders, 1, 1), QStringList({"Accept Invite", "Ignore Invite"}));
    }

    void ignoringAFolderDropsEveryInviteOfIt() {
        corvelApp->FolderInvites << folderInvite(kRecipes, kTablet)
                                 << folderInvite(kMusic, kLaptop, "Music")
                                 << folderInvite(kRecipes, kDesk);
        InviteLists lists;
        // Rows are the array reversed, so row 2 is the first invite, Recipes from Tablet.
        QCOMPARE(rows(lists.folderList), QStringList({"Recipes", "Music", "Recipes"}));
        // Ignoring that row's folder removes every invite for it, the one from Desk too. The
        // single post appends kRecipes after the folder already ignored.
        choose(*lists.folders, "Ignore Invite", 2);
        QCOMPARE(rows(lists.folderList), QStringList({"Music"}));
        QCOMPARE(pendingFolders(), QStringList({kMusic + " A"}));
        const QJsonObject posted = mDaemon.onlyPost();
        QCOMPARE(posted.value("ignoredFolders").toArray(), QJsonArray({kIgnoredFolder, kRecipes}));
    }

    void acceptingAConfiguredFolderSharesItAtOnce() {
        TestSupport::RecordingPresenter presenter;
        corvelApp->FolderInvites << folderInvite(kMusic, kLaptop, "Music", "Laptop");
        InviteLists lists;
        // Music is configured but not shared with Laptop. Accepting adds Laptop to its shares at
        // once with no window, presents one notice and removes the invite.
        lists.folders->DoRowAction(0);
        QCOMPARE(presenter.shown.size(), 1);  // the information that the folder is shared
        QCOMPARE(rows(lists.folderList), QStringList());
        QCOMPARE(corvelApp->FolderInvites.size(), 0);
        // The posted Music entry lists Laptop, Phone and this device, in that order.
        QCOMPARE(shares(mDaemon.onlyPost(), kMusic),
                 QStringList({kLaptop + ":", kPhone + ":", kMe + ":"}));
    }

    // The add-folder window is open while another invite arrives and rebuilds the list: the
    // accept still goes by the invite it started with, and only a saved folder settles it.
    void acceptingANewFolderThroughItsWindow_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("cancel") << false;
        QTest::newRow("save") << true;
    }

    void acceptingANewFolderThroughItsWindow() {
        QFETCH(bool, save);
        // A daemon hears folders offered only by the devices it has.
        mDaemon.daemon.addDevice(StandIn::Daemon::DeviceEntry(kTablet, QStringLiteral("Tablet")));
        // Rereading the daemon's own configuration makes the application see Tablet as a
        // configured device.
        QVERIFY(mDaemon.read(mDaemon.daemon.config()));
        corvelApp->FolderInvites << folderInvite(kRecipes, kTablet);
        InviteLists lists;
        const QString path = mDaemon.folderRoot.path() + QStringLiteral("/Recipes");
        QString shownLabel;
        // Runs while the add-folder window is open. It checks the window type and records the
        // prefilled label. A rejected Music invite then arrives, and the reload hook rebuilds the
        // list with Music newest first. Finally it chooses the path and presses save (left button)
        // or cancel (right).
        TestSupport::ModalAnswer answer([&](QDialog* dialog) {
            auto* window = qobject_cast<AddFolderWindow*>(dialog);
            QVERIFY(window);
            shownLabel = window->SelectFolderContainer()->SelectFolderField()->text();
            corvelApp->HandleFolderInvite(folderRejected(kMusic, QStringLiteral("Music"), kLaptop));
            QCOMPARE(rows(lists.folderList), QStringList({"Music", "Recipes"}));
            window->SelectFolderContainer()->AcceptFolder(path, true);
            OKCancelButton* buttons = window->AddFolderOKCancelButton();
            (save ? buttons->LeftButton() : buttons->RightButton())->click();
        });
        // Opens the window; the answer above runs inside it and closes it.
        lists.folders->DoRowAction(0);
        QVERIFY(answer.answered());
        QCOMPARE(shownLabel, QStringLiteral("Recipes"));
        // Saving settles only the Recipes invite. The array keeps Music, the list shows Music
        // after its reload, and the single post shares the new folder with Tablet alone at the
        // chosen path.
        if (save) {
            QCOMPARE(pendingFolders(), QStringList({kMusic + " A"}));
            lists.folders->LoadInvites();
            QCOMPARE(rows(lists.folderList), QStringList({"Music"}));
            const QJsonObject posted = mDaemon.onlyPost();
            QCOMPARE(shares(posted, kRecipes), QStringList({kTablet + ':'}));
            QCOMPARE(
                entry(posted, QStringLiteral("folders"), "id", kRecipes).value("path").toString(),
                path);
        } else {
            // Cancelling leaves both invites pending, Recipes first because it was appended first,
            // and posts nothing.
            QCOMPARE(rows(lists.folderList), QStringList({"Music", "Recipes"}));
            QCOMPARE(pendingFolders(), QStringList({kRecipes + " T", kMusic + " A"}));
            QVERIFY(ServiceTestSupport::settle());
            QVERIFY(mDaemon.configPosts().isEmpty());
        }
    }

    void rowsOutsideTheListDoNothing() {
        corvelApp->FolderInvites << folderInvite(kRecipes, kTablet);
        corvelApp->DeviceInvites << deviceInvite(kTablet);
        InviteLists lists;
        // Rows -1 and 1 both fall outside one-row lists. Accepting, ignoring and asking for tips
        // there change no list and post nothing.
        for (const int row : {-1, 1}) {
            lists.folders->DoRowAction(row);
            lists.devices->DoRowAction(row);
            choose(*lists.folders, "Ignore Invite", row);
            choose(*lists.devices, "Ignore Invite", row);
            QCOMPARE(lists.devices->HandleCellTipRequest(row, 0)->Content, QString());
        }
        QCOMPARE(rows(lists.folderList), QStringList({"Recipes"}));
        QCOMPARE(rows(lists.deviceList), QStringList({"Tablet"}));
        QVERIFY(ServiceTestSupport::settle());
        QVERIFY(mDaemon.configPosts().isEmpty());
    }

    // --- Device invites ---

    void deviceInvitesAgainstTheConfiguration_data() {
        QTest::addColumn<QString>("myID");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("listed");
        // A device invite is listed only for a device that is not configured, not ignored and not
        // this device; each comparison ignores letter case.
        QTest::newRow("stranger") << kMe << kTablet << true;
        QTest::newRow("configured device") << kMe << kLaptop << false;
        QTest::newRow("configured device in another letter case")
            << kMe << kLaptop.toLower() << false;
        QTest::newRow("ignored device") << kMe << kIgnoredDevice << false;
        QTest::newRow("this device") << kMe << kMe << false;
        QTest::newRow("this device in lower case") << kMe << kMe.toLower() << false;
        // Not this device yet, but a listed device all the same.
        QTest::newRow("own ID not known yet") << "" << kMe.toLower() << false;
    }

    void deviceInvitesAgainstTheConfiguration() {
        QFETCH(QString, myID);
        QFETCH(QString, device);
        QFETCH(bool, listed);
        // mMyID belongs to the application; cleanup sets it back to kMe.
        Corvel::mMyID = myID;
        corvelApp->DeviceInvites << deviceInvite(device);
        InviteLists lists;
        QCOMPARE(rows(lists.deviceList), listed ? QStringList{"Tablet"} : QStringList());
        QCOMPARE(corvelApp->DeviceInvites.size(), listed ? 1 : 0);
    }

    void deviceRowsNewestFirstWithTheirTips() {
        // Desk, appended last, shows first. Row 1 is Tablet, whose tip splits the ID like the
        // folder tips, and only column 0 has a tip.
        corvelApp->DeviceInvites << deviceInvite(kTablet) << deviceInvite(kDesk, "Desk");
        InviteLists lists;
        QCOMPARE(rows(lists.deviceList), QStringList({"Desk", "Tablet"}));
        QCOMPARE(lists.devices->HandleCellTipRequest(1, 0)->Content,
                 "Device ID: TTTTTTT-TTTTTTT-TTTTTTT-TTTTTTT-\nTTTTTTT-TTTTTTT-TTTTTTT-TTTTTTT");
        QCOMPARE(lists.devices->HandleCellTipRequest(1, 1)->Content, QString());
        QCOMPARE(menuOf(*lists.devices, 0, 0), QStringList({"Accept Invite", "Ignore Invite"}));
    }

    void ignoringADeviceDropsItsFolderInvitesToo() {
        corvelApp->DeviceInvites << deviceInvite(kTablet) << deviceInvite(kDesk, "Desk");
        corvelApp->FolderInvites << folderInvite(kRecipes, kTablet)
                                 << folderInvite(kMusic, kLaptop, "Music")
                                 << folderInvite("cakes-2", kTablet, "Cakes");
        InviteLists lists;
        // Row 1 is the Tablet invite. Ignoring it drops that device invite and, through the linked
        // folder controller, both folder invites from Tablet, leaving Music from Laptop. The post
        // appends Tablet after the device already ignored.
        choose(*lists.devices, "Ignore Invite", 1);
        QCOMPARE(rows(lists.deviceList), QStringList({"Desk"}));
        QCOMPARE(pendingDevices(), QStringList({kDesk}));
        QCOMPARE(rows(lists.folderList), QStringList({"Music"}));
        QCOMPARE(pendingFolders(), QStringList({kMusic + " A"}));
        QCOMPARE(mDaemon.onlyPost().value("ignoredDevices").toArray(),
                 QJsonArray({kIgnoredDevice, kTablet}));
    }

    void ignoringADeviceWithoutAFolderListReloadsOnlyItsOwn() {
        corvelApp->DeviceInvites << deviceInvite(kTablet);
        corvelApp->FolderInvites << folderInvite(kRecipes, kTablet);
        ListView list;
        list.setColumnCount(2);
        // A device controller on its own, with no linked folder controller and no InviteLists
        // setting the reload hooks.
        DeviteListController devices(&list);
        // IgnoreInvite takes the invite object itself rather than a row index.
        devices.IgnoreInvite(corvelApp->DeviceInvites.first());
        QCOMPARE(rows(list), QStringList());
        QCOMPARE(pendingFolders(), QStringList({kRecipes + " T"}));  // until its list reloads
    }

    // The add-device window is open while another invite arrives and rebuilds the list: the
    // accept still goes by the invite it started with.
    void acceptingADeviceThroughItsWindow_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("cancel") << false;
        QTest::newRow("save") << true;
    }

    void acceptingADeviceThroughItsWindow() {
        QFETCH(bool, save);
        corvelApp->DeviceInvites << deviceInvite(kTablet);
        InviteLists lists;
        QString shownName;
        // Runs while the add-device window is open. It checks the window type and records the name
        // it was prefilled with. A rejected Desk invite then arrives and rebuilds the list with
        // Desk first, and the answer saves or cancels.
        TestSupport::ModalAnswer answer([&](QDialog* dialog) {
            auto* window = qobject_cast<AddDeviceWindow*>(dialog);
            QVERIFY(window);
            shownName = window->AddDeviceNameTextField()->text();
            corvelApp->HandleDeviceInvite(deviceRejected(kDesk, QStringLiteral("Desk")));
            QCOMPARE(rows(lists.deviceList), QStringList({"Desk", "Tablet"}));
            OKCancelButton* buttons = window->AddDeviceButton();
            (save ? buttons->LeftButton() : buttons->RightButton())->click();
        });
        // Row 0 is Tablet here, the only invite until Desk arrives inside the window.
        lists.devices->DoRowAction(0);
        QVERIFY(answer.answered());
        QCOMPARE(shownName, QStringLiteral("Tablet"));
        // Saving removes only the Tablet invite and posts Tablet as a device named Tablet.
        // Cancelling keeps both, Tablet first as appended first, and posts nothing.
        if (save) {
            QCOMPARE(rows(lists.deviceList), QStringList({"Desk"}));
            QCOMPARE(pendingDevices(), QStringList({kDesk}));
            const QJsonObject device =
                entry(mDaemon.onlyPost(), QStringLiteral("devices"), "deviceID", kTablet);
            QCOMPARE(device.value("name").toString(), QStringLiteral("Tablet"));
        } else {
            QCOMPARE(rows(lists.deviceList), QStringList({"Desk", "Tablet"}));
            QCOMPARE(pendingDevices(), QStringList({kTablet, kDesk}));
            QVERIFY(ServiceTestSupport::settle());
            QVERIFY(mDaemon.configPosts().isEmpty());
        }
    }

private:
    ConfiguredDaemon mDaemon;
};

CORVEL_TEST_MAIN_WITH(CorvelApplication, InviteListsTest)
#include "tst_invitelists.moc"
