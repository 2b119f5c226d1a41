/*
 * Tests of the device list controller, driven through a ListWindow<DeviceListController> from
 * ListsFixture, with one DaemonFixture started once for the class. Device lists arrive as
 * mDaemon.load(...) maps and connection state as Connections(...) maps, both passed to Update;
 * daemon events go through HandleEvent. init sets this device's ID (Corvel::mMyID) to kMine
 * lowercased and clears the device statuses RecordingApp has recorded, so each test sees only its
 * own status reports. Assertions cover row text, tips, states, search, sorting and the row context
 * menu.
 */
#include <QAction>
#include <QMenu>
#include <QtTest>

#include "core/identifiers.h"
#include "core/texts.h"
#include "polling/connections.h"
#include "tests/support/recordingpresenter.h"
#include "tests/ui/lists/listsfixture.h"
#include "ui/lists/devicelistcontroller.h"

using namespace ListsFixture;

namespace {

using DeviceWindow = ListWindow<DeviceListController>;

// Each ID is 63 characters long, enough that the name tip breaks it after 32; kMine is the ID init
// makes this device's own.
const QString kLaptop =
    QStringLiteral("LAPTOPA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA");
const QString kPhone =
    QStringLiteral("PHONEBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB-BBBBBBB");
const QString kTablet =
    QStringLiteral("TABLETC-CCCCCCC-CCCCCCC-CCCCCCC-CCCCCCC-CCCCCCC-CCCCCCC-CCCCCCC");
const QString kMine =
    QStringLiteral("MINEDDD-DDDDDDD-DDDDDDD-DDDDDDD-DDDDDDD-DDDDDDD-DDDDDDD-DDDDDDD");

QJsonObject Device(const QString& id, const QString& name) {
    return StandIn::Daemon::DeviceEntry(id, name);
}

// Each tuple is (ID, connected, paused); the result is a notification map whose single
// "connections" key holds the list.
QVariantMap Connections(const QList<std::tuple<QString, bool, bool>>& records) {
    Corvel::ConnectionList list;
    for (const auto& [id, connected, paused] : records) {
        auto record = std::make_shared<Corvel::Connection>(id);
        record->connected = connected;
        record->paused = paused;
        list << record;
    }
    return {{"connections", QVariant::fromValue(list)}};
}

// Each ID must have a row, since the looked-up item is dereferenced directly.
QStringList States(const DeviceListController& list, const QStringList& ids) {
    QStringList states;
    for (const QString& id : ids) {
        states << list.ItemLookupDict.value(id)->State;
    }
    return states;
}

}  // namespace

class DeviceListTest : public QObject {
    Q_OBJECT

private:
    // Shared by every test and started once in initTestCase.
    DaemonFixture mDaemon;

    // Laptop, Phone and a device without a name (Tablet), this device among them.
    std::unique_ptr<DeviceWindow> filled() {
        // The two header labels give the window its name and status columns.
        auto window = std::make_unique<DeviceWindow>(QStringList{"Connected Devices", "Status"});
        window->controller->Update(
            mDaemon.load({}, {Device(kLaptop, "Laptop"), Device(kMine, "Me"),
                              Device(kPhone, "Phone"), Device(kTablet, "")}));
        return window;
    }

private slots:
    void initTestCase() { QVERIFY(mDaemon.start()); }

    void init() {
        // Lowercased, while the rows use upper-case IDs; rowsLeaveThisDeviceOut still expects this
        // device to be left out.
        Corvel::mMyID = kMine.toLower();
        RecordingApp::get().deviceStatuses.clear();
    }

    void rowsLeaveThisDeviceOut() {
        const auto window = filled();
        DeviceListController& list = *window->controller;
        // The Tablet entry has an empty name, so its row shows its ID instead.
        QCOMPARE(window->shown(), QStringList({"Laptop", "Phone", kTablet}));
        // The status cell stays empty while the state is still "unknown".
        QCOMPARE(window->list->CellText(0, 1), QString());
        // RowItemAs returns the same item that ItemLookupDict holds for the Phone ID.
        QCOMPARE(window->list->RowItemAs<DeviceListItem>(1), list.ItemLookupDict.value(kPhone));
        QVERIFY(!list.ItemLookupDict.contains(kMine));
        QCOMPARE(States(list, {kLaptop, kPhone}), QStringList({"unknown", "unknown"}));
        // Every row written hands its state to the folder status windows.
        QCOMPARE(RecordingApp::get().deviceStatuses.mid(0, 3),
                 QStringList({kLaptop + " unknown", kPhone + " unknown", kTablet + " unknown"}));
        QCOMPARE(list.GetDeviceDictionaries().size(), 3);

        // Until the daemon tells this device's ID, its row is listed; the next fill drops it.
        Corvel::mMyID.clear();
        // An entry without a deviceID is not listed; with mMyID empty, "Me" is listed like any
        // other device.
        list.Update(mDaemon.load(
            {}, {Device(kMine, "Me"), Device(kLaptop, "Laptop"), QJsonObject{{"name", "No ID"}}}));
        QCOMPARE(window->shown(), QStringList({"Me", "Laptop"}));
        Corvel::mMyID = kMine;
        // The sort rebuilds the rows, and with mMyID set again "Me" drops out of them; the model's
        // items lose it only on the next Update.
        list.HandleSortRequest(0, 1);
        QCOMPARE(window->shown(), QStringList({"Laptop"}));
        list.Update(mDaemon.load({}, {Device(kMine, "Me"), Device(kLaptop, "Laptop")}));
        QCOMPARE(list.Model->Items.size(), 1);
    }

    void rowText_data() {
        QTest::addColumn<QVariantMap>("device");
        QTest::addColumn<QString>("rowText");
        QTest::addColumn<bool>("paused");
        QTest::newRow("full") << QVariantMap{{"deviceID", "ID1"},
                                             {"name", "Laptop"},
                                             {"addresses",
                                              QStringList{"tcp://10.0.0.2", "dynamic"}},
                                             {"paused", true}}
                              << "Laptop (tcp://10.0.0.2) ID:ID1" << true;
        QTest::newRow("no addresses")
            << QVariantMap{{"deviceID", "ID2"}, {"name", "Phone"}, {"addresses", QStringList{}}}
            << "Phone () ID:ID2" << false;
        // An empty map still yields a row: empty name, empty brackets, empty ID, not paused.
        QTest::newRow("nothing") << QVariantMap{} << " () ID:" << false;
    }

    void rowText() {
        QFETCH(QVariantMap, device);
        QFETCH(QString, rowText);
        QFETCH(bool, paused);
        DeviceWindow window({"Connected Devices", "Status"});
        const auto row = window.controller->DeviceDictToItem(device);
        QCOMPARE(row->rowText, rowText);
        QCOMPARE(row->Paused, paused);
        QCOMPARE(row->State, QStringLiteral("unknown"));
        // The row keeps the device map it was built from as its data.
        QCOMPARE(row->data, device);
    }

    void searchFindsIdNameAndAddress() {
        const auto window = filled();
        DeviceListController& list = *window->controller;
        // Lower-case "phonebb" finds the upper-case Phone ID, so the ID search ignores case.
        list.Filter("phonebb");
        QCOMPARE(window->shown(), QStringList({"Phone"}));
        // All three rows match "DYNAMIC", so the search also covers addresses and ignores case
        // there.
        list.Filter("DYNAMIC");
        QCOMPARE(window->shown().size(), 3);
        // A rebuild keeps the search and the sort.
        list.HandleSortRequest(0, -1);
        list.Filter("o");
        list.Update(mDaemon.load(
            {}, {Device(kPhone, "Phone"), Device(kLaptop, "Laptop"), Device(kTablet, "Tablet")}));
        QCOMPARE(window->shown(), QStringList({"Phone", "Laptop"}));
        QCOMPARE(States(list, {kPhone}), QStringList({"unknown"}));
    }

    void tips() {
        const auto window = filled();
        DeviceListController& list = *window->controller;
        const auto name = list.HandleCellTipRequest(0, 0);
        // The name tip is "Device ID: " plus the ID broken after 32 characters, shifted 60 px left
        // and 20 px down.
        QCOMPARE(name->Content, "Device ID: " + kLaptop.left(32) + "\n" + kLaptop.mid(32));
        QCOMPARE(name->XOffset, -60);
        QCOMPARE(name->YOffset, 20);
        // The status tip is the state text, shifted 10 px right with no vertical shift.
        const auto status = list.HandleCellTipRequest(1, 1);
        QCOMPARE(status->Content, QStringLiteral("unknown"));
        QCOMPARE(status->XOffset, 10);
        QCOMPARE(status->YOffset, 0);

        // For an ID as short as "SHORT-ID" the tip holds only the label.
        list.Update(mDaemon.load({}, {Device("SHORT-ID", "Short")}));
        QCOMPARE(list.HandleCellTipRequest(0, 0)->Content, QStringLiteral("Device ID: "));
        // Row 1 no longer exists and row -1 never does; both give empty content.
        QCOMPARE(list.HandleCellTipRequest(1, 0)->Content, QString());
        QCOMPARE(list.HandleCellTipRequest(-1, 1)->Content, QString());
    }

    void connections() {
        DeviceWindow window({"Connected Devices", "Status"});
        DeviceListController& list = *window.controller;
        // No rows exist yet, so this connection is not kept: Laptop is still "unknown" after the
        // load below.
        list.Update(Connections({{kLaptop, true, false}}));  // nothing listed yet
        list.Update(mDaemon.load(
            {}, {Device(kLaptop, "Laptop"), Device(kPhone, "Phone"), Device(kTablet, "Tablet")}));
        QCOMPARE(States(list, {kLaptop}), QStringList({"unknown"}));

        RecordingApp::get().deviceStatuses.clear();
        // A connected and paused device becomes "paused", one that is not connected becomes
        // "offline"; this device and STRANGER have no rows, so no status is recorded for them.
        list.Update(Connections({{kLaptop, true, true},
                                 {kPhone, true, false},
                                 {kTablet, false, false},
                                 {kMine, true, false},
                                 {"STRANGER", true, false}}));
        QCOMPARE(States(list, {kLaptop, kPhone, kTablet}),
                 QStringList({"paused", "online", "offline"}));
        QCOMPARE(RecordingApp::get().deviceStatuses,
                 QStringList({kLaptop + " paused", kPhone + " online", kTablet + " offline"}));
        QCOMPARE(list.HandleCellTipRequest(1, 1)->Content, QStringLiteral("online"));

        // A device the notification does not mention keeps its state.
        list.Update(Connections({{kPhone, false, false}}));
        QCOMPARE(States(list, {kLaptop, kPhone}), QStringList({"paused", "offline"}));
        // A notification that holds both applies the connections to the old rows first.
        QVariantMap both = Connections({{kLaptop, true, false}});
        both.insert(mDaemon.load({}, {Device(kLaptop, "Laptop")}));
        list.Update(both);
        QCOMPARE(States(list, {kLaptop}), QStringList({"unknown"}));
    }

    void events_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("state");
        // Connect and disconnect events carry the device under "id", pause and resume under
        // "device"; the wrong key or another event type leaves the state "unknown".
        QTest::newRow("connected") << "DeviceConnected"
                                   << "id"
                                   << "online";
        QTest::newRow("disconnected") << "DeviceDisconnected"
                                      << "id"
                                      << "offline";
        QTest::newRow("paused") << "DevicePaused"
                                << "device"
                                << "paused";
        QTest::newRow("resumed") << "DeviceResumed"
                                 << "device"
                                 << "online";
        QTest::newRow("the wrong key") << "DevicePaused"
                                       << "id"
                                       << "unknown";
        QTest::newRow("another type") << "DeviceDiscovered"
                                      << "device"
                                      << "unknown";
    }

    void events() {
        QFETCH(QString, type);
        QFETCH(QString, key);
        QFETCH(QString, state);
        const auto window = filled();
        DeviceListController& list = *window->controller;
        RecordingApp::get().deviceStatuses.clear();
        // Beside the Phone event, an event naming a device with no row and one with no data must
        // leave every state as it was.
        list.HandleEvent(Event(type, {{key, kPhone}, {"addr", "10.0.0.3:22000"}}));
        list.HandleEvent(Event(type, {{key, "STRANGER"}}));
        list.HandleEvent(EventWithoutData(type));
        QCOMPARE(States(list, {kLaptop, kPhone}), QStringList({"unknown", state}));
        const bool changed = state != "unknown";
        // A changed state is also written to the config entry; otherwise that entry's state stays
        // empty.
        QCOMPARE(config()->GetDeviceByID(kPhone)->state, changed ? state : QString());
        QCOMPARE(RecordingApp::get().deviceStatuses,
                 changed ? QStringList{kPhone + u' ' + state} : QStringList());
        // A resumed device that is not connected turns offline with the next poll.
        list.Update(Connections({{kPhone, false, false}}));
        QCOMPARE(States(list, {kPhone}), QStringList({"offline"}));
    }

    void sorting_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("order");
        // The name sort ignores case ("alpha" before "Beta"), and the unnamed Tablet sorts by the
        // ID it shows.
        QTest::newRow("by name") << 0 << 1 << QStringList{"alpha", "Beta", "Delta", kTablet};
        QTest::newRow("by name, descending")
            << 0 << -1 << QStringList{kTablet, "Delta", "Beta", "alpha"};
        // Ties in status fall back to the name: Beta and Delta are both offline, alpha is online,
        // Tablet is unknown.
        QTest::newRow("by status") << 1 << 1 << QStringList{"Beta", "Delta", "alpha", kTablet};
        QTest::newRow("by status, descending")
            << 1 << -1 << QStringList{kTablet, "alpha", "Beta", "Delta"};
        // Column 5 does not exist, so the rows keep the order they were loaded in.
        QTest::newRow("another column") << 5 << 1 << QStringList{"Delta", kTablet, "Beta", "alpha"};
    }

    void sorting() {
        QFETCH(int, column);
        QFETCH(int, direction);
        QFETCH(QStringList, order);
        DeviceWindow window({"Connected Devices", "Status"});
        DeviceListController& list = *window.controller;
        // This device is not among these entries, so all four are listed.
        list.Update(mDaemon.load({}, {Device("D", "Delta"), Device(kTablet, ""),
                                      Device("B", "Beta"), Device("A", "alpha")}));
        // offline < online < unknown
        list.Update(Connections({{"D", false, false}, {"B", false, false}, {"A", true, false}}));
        list.HandleSortRequest(column, direction);
        QCOMPARE(window.shown(), order);
    }

    void menuAndRowAction() {
        const auto window = filled();
        DeviceListController& list = *window->controller;
        RecordingHooks hooks;
        TestSupport::RecordingPresenter presenter;
        QMenu menu;
        // Row 1 is Phone, so both menu actions act on that device.
        list.ConstructContextMenu(&menu, 1, 1);
        QStringList captions;
        for (const QAction* action : menu.actions()) {
            captions << action->text();
        }
        QCOMPARE(captions, QStringList({"Edit Device", "Remove Device"}));

        // Edit Device passes the device's map to the editDevice hook.
        list.HandleContextMenuSelection(menu.actions().at(0), 1, 1);
        QCOMPARE(hooks.editDevice.size(), 1);
        QCOMPARE(hooks.editDevice.at(0).value("deviceID").toString(), kPhone);

        // A false answer declines the removal: the warning is shown once and Phone stays in the
        // config.
        presenter.answers = {false};
        list.HandleContextMenuSelection(menu.actions().at(1), 1, 1);
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown.at(0).message, Corvel::kDeleteDeviceWarningText());
        QVERIFY(config()->GetDeviceByID(kPhone));

        // The row action, and an action that is not one of the menu's, record no hook call and
        // show no message.
        list.HandleRowActionRequest(1);
        QAction other(QStringLiteral("Forget Device"));
        list.HandleContextMenuSelection(&other, 1, 1);
        QCOMPARE(hooks.editDevice.size(), 1);
        QCOMPARE(hooks.folderStatus.size(), 0);
        QCOMPARE(presenter.shown.size(), 1);
    }
};

CORVEL_TEST_MAIN_WITH(ListsFixture::RecordingApp, DeviceListTest)
#include "tst_devicelist.moc"
