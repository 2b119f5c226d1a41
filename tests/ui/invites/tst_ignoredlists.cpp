// The ignored-device and ignored-folder lists in the choosers' panels, as the preferences
// show them, with the configuration read from the stand-in daemon over HTTP.

#include <QJsonArray>
#include <QMenu>
#include <QtTest>

#include "tests/support/testmain.h"
#include "tests/ui/dialogs/dialogsfixture.h"
#include "ui/common/listsearchfield.h"
#include "ui/common/listview.h"
#include "ui/invites/ignoredlists.h"

using namespace DialogsFixture;

namespace {

// Stands at row 1 of the device list, since the rows keep the order of kIgnoredDevices: Laptop at
// rows 0 and 3 and this device at row 2. The toggle and sort tests below pick rows by these
// indexes.
const QString kStranger =
    QStringLiteral("SSSSSSS-SSSSSSS-SSSSSSS-SSSSSSS-SSSSSSS-SSSSSSS-SSSSSSS-SSSSSSS");

// Laptop is configured with a name and ignored as well; this device and Laptop stand twice.
const QStringList kIgnoredDevices = {kLaptop, kStranger, kMe, kLaptop};
// Documents is configured with a label and ignored as well.
const QStringList kIgnoredFolders = {QStringLiteral("zeta-9"), kDocuments,
                                     QStringLiteral("alpha-1")};

// The preferences' Ignored page, as far as the lists go.
struct IgnoredPage {
    // The panels are declared before the controllers, so they are constructed first and their list
    // boxes exist when the initializer list hands them over; reordering the members would pass
    // list boxes of panels not yet built. Each controller is attached to its panel and then loads
    // from the configuration the daemon read in init.
    IgnoredPage() : devices(devicePanel.DeviceListbox()), folders(folderPanel.FolderListbox()) {
        devicePanel.SetController(&devices);
        folderPanel.SetController(&folders);
        devices.LoadDevices();
        folders.LoadFolders();
    }
    ChooseDevicesContainerControl devicePanel;
    ChooseFoldersContainerControl folderPanel;
    IgnoredDeviceListController devices;
    IgnoredFolderListController folders;
};

// Sets the text and then runs the search explicitly, so the filter applies at a known point. An
// empty text clears the filter, which folderMarksSurviveTheFilter relies on.
void search(CheckedListPanel& panel, const QString& text) {
    panel.SearchTextField()->setText(text);
    panel.SearchTextField()->DoSearch();
}

}  // namespace

class IgnoredListsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function. It starts from the fixture's standard document and adds both
    // ignore lists, so every test sees four device rows and three folder rows in the listed order.
    // QVERIFY ends the test at once if the daemon cannot read the document.
    void init() {
        QJsonObject doc = standardDocument(mDaemon.folderRoot.path());
        doc.insert(QStringLiteral("ignoredDevices"), QJsonArray::fromStringList(kIgnoredDevices));
        doc.insert(QStringLiteral("ignoredFolders"), QJsonArray::fromStringList(kIgnoredFolders));
        QVERIFY(mDaemon.read(doc));
    }

    // Runs after each test function. Settling first lets queued requests reach the daemon, so an
    // unexpected post is counted and not missed.
    void cleanup() {
        // The lists never write the configuration, whatever a test did with them.
        QVERIFY(ServiceTestSupport::settle());
        QVERIFY(mDaemon.configPosts().isEmpty());
    }

    // Each ignore-list entry becomes one checked row ("x ") showing the bare ID, in configuration
    // order with duplicates kept. Laptop shows at rows 0 and 3, and Documents shows its ID, not
    // its label. With nothing toggled, neither controller reports an un-ignored item and both ID
    // lists are empty.
    void oneCheckedRowPerIgnoredID() {
        IgnoredPage page;
        QStringList devices;
        for (const QString& id : kIgnoredDevices) {
            devices << "x " + id;
        }
        QCOMPARE(shownRows(page.devicePanel.DeviceListbox()), devices);
        QCOMPARE(shownRows(page.folderPanel.FolderListbox()),
                 QStringList({"x zeta-9", "x " + kDocuments, "x alpha-1"}));
        QVERIFY(!page.devices.ItemsWereUnIgnored());
        QVERIFY(!page.folders.ItemsWereUnIgnored());
        QCOMPARE(page.devices.GetUnIgnoredDeviceIDs(), QStringList());
        QCOMPARE(page.folders.GetUnignoredFolderIDs(), QStringList());
    }

    void emptyIgnoreListsGiveEmptyLists() {
        // Replaces the document init gave the daemon with one whose ignore lists are empty, so
        // both lists load with zero rows and nothing counts as un-ignored.
        QVERIFY(mDaemon.readStandard());
        IgnoredPage page;
        QCOMPARE(page.devicePanel.DeviceListbox()->rowCount(), 0);
        QCOMPARE(page.folderPanel.FolderListbox()->rowCount(), 0);
        QVERIFY(!page.devices.ItemsWereUnIgnored());
    }

    void tipsAndNoMenu() {
        IgnoredPage page;
        // Column 1 carries the device tip. The ID is split after its fourth dash-separated group,
        // so the tip spans two lines, offset 20 across and 20 down.
        const auto deviceTip = page.devices.HandleCellTipRequest(0, 1);
        QCOMPARE(deviceTip->Content,
                 "Device ID: AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-\nAAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA");
        QCOMPARE(deviceTip->XOffset, 20);
        QCOMPARE(deviceTip->YOffset, 20);
        // The folder tip is the bare ID on one line, offset 20 across and 0 down.
        const auto folderTip = page.folders.HandleCellTipRequest(1, 1);
        QCOMPARE(folderTip->Content, kDocuments);
        QCOMPARE(folderTip->XOffset, 20);
        QCOMPARE(folderTip->YOffset, 0);
        // Column 0 gives an empty tip. So does row 3 of the folder list, which has only rows 0 to
        // 2.
        QCOMPARE(page.devices.HandleCellTipRequest(0, 0)->Content, QString());
        QCOMPARE(page.folders.HandleCellTipRequest(3, 1)->Content, QString());

        // Neither list adds any action to its context menu, so one check runs over both through
        // the base class.
        for (ListController* controller : {static_cast<ListController*>(&page.devices),
                                           static_cast<ListController*>(&page.folders)}) {
            QMenu menu;
            controller->ConstructContextMenu(&menu, 0, 1);
            QVERIFY(menu.actions().isEmpty());
        }
    }

    // Rows toggled one after the other, and the IDs marked afterwards.
    void togglingMarksTheUncheckedIDs_data() {
        // Rows index kIgnoredDevices: 0 and 3 are Laptop, 1 the stranger, 2 this device. A row
        // toggled twice ends checked and unmarked, and an ID with two unchecked rows is marked
        // once.
        QTest::addColumn<QList<int>>("toggles");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("none") << QList<int>() << QStringList();
        QTest::newRow("unchecked and checked again") << QList<int>{1, 1} << QStringList();
        // Two different IDs are marked; stranger before this device matches both the toggle order
        // and the row order.
        QTest::newRow("two rows") << QList<int>{1, 2} << QStringList({kStranger, kMe});
        QTest::newRow("both rows of one ID") << QList<int>{0, 3} << QStringList({kLaptop});
        // Row 3 stays unchecked, but the last toggle of the ID (row 0's) took the mark away.
        QTest::newRow("last toggle of an ID decides") << QList<int>{0, 3, 0} << QStringList();
        // After {0, 3, 0} the ID is unmarked while row 3 is unchecked. Checking row 3 again does
        // not bring the mark back, so all rows end checked and nothing is reported.
        QTest::newRow("checking a row whose ID is unmarked")
            << QList<int>{0, 3, 0, 3} << QStringList();
    }

    void togglingMarksTheUncheckedIDs() {
        QFETCH(QList<int>, toggles);
        QFETCH(QStringList, marked);
        IgnoredPage page;
        // Each toggle also selects the row it acted on, which is checked after every step.
        for (const int row : toggles) {
            page.devices.HandleRowActionRequest(row);
            QCOMPARE(page.devicePanel.DeviceListbox()->SelectedRow(), row);
        }
        QCOMPARE(page.devices.GetUnIgnoredDeviceIDs(), marked);
        QCOMPARE(page.devices.GetUnIgnoredDeviceIDs(), marked);  // reading changes nothing
        // UnCheckedDeviceIDs gives the same list, and ItemsWereUnIgnored is true exactly when some
        // ID is marked.
        QCOMPARE(page.devices.UnCheckedDeviceIDs(), marked);
        QCOMPARE(page.devices.ItemsWereUnIgnored(), !marked.isEmpty());
    }

    void folderMarksSurviveTheFilter() {
        IgnoredPage page;
        ListView* list = page.folderPanel.FolderListbox();
        // The upper-case text still matches the lower-case ID, so the match ignores letter case.
        search(page.folderPanel, "ALPHA");
        QCOMPARE(shownRows(list), QStringList({"x alpha-1"}));
        // Row 0 here is alpha-1, the only row the filter leaves, and not zeta-9, which is row 0 of
        // the full list.
        page.folders.HandleRowActionRequest(0);
        search(page.folderPanel, QString());
        // Clearing the search restores load order. The toggled row is still shown unchecked and
        // still marked, and the other two stay checked.
        QCOMPARE(shownRows(list), QStringList({"x zeta-9", "x " + kDocuments, "- alpha-1"}));
        QCOMPARE(page.folders.GetUnignoredFolderIDs(), QStringList({"alpha-1"}));
        QCOMPARE(page.folders.UnCheckedFolderIDs(), QStringList({"alpha-1"}));
        QVERIFY(page.folders.ItemsWereUnIgnored());
    }

    // Rows show the bare IDs, so the search finds an ID and never a name or label.
    void searchFindsIDsOnly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("devices");
        QTest::addColumn<int>("folders");
        // Laptop and Documents are the configured name and label, which these rows never show, so
        // neither matches.
        QTest::newRow("device name") << "Laptop" << 0 << 0;
        QTest::newRow("folder label") << "Documents" << 0 << 0;
        // Lower-case text matches Laptop's upper-case ID once for each of its two rows; no folder
        // ID contains it.
        QTest::newRow("part of a device ID") << "aaaaaaa-" << 2 << 0;
        // Matches exactly one folder ID and no device ID.
        QTest::newRow("part of a folder ID") << "7K2" << 0 << 1;
    }

    void searchFindsIDsOnly() {
        QFETCH(QString, text);
        QFETCH(int, devices);
        QFETCH(int, folders);
        IgnoredPage page;
        search(page.devicePanel, text);
        search(page.folderPanel, text);
        QCOMPARE(page.devicePanel.DeviceListbox()->rowCount(), devices);
        QCOMPARE(page.folderPanel.FolderListbox()->rowCount(), folders);
    }

    void sorting_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("rows");
        // Each row starts with zeta-9 and alpha-1 unchecked and Documents checked. Sorting by
        // check state keeps ties in ascending ID order in both directions, so only the checked row
        // moves.
        QTest::newRow("check state, unchecked first")
            << 0 << 1 << QStringList({"- alpha-1", "- zeta-9", "x " + kDocuments});
        QTest::newRow("check state, checked first")
            << 0 << -1 << QStringList({"x " + kDocuments, "- alpha-1", "- zeta-9"});
        // The expectations put Documents' ID between alpha-1 and zeta-9 in either direction.
        QTest::newRow("ID ascending")
            << 1 << 1 << QStringList({"- alpha-1", "x " + kDocuments, "- zeta-9"});
        QTest::newRow("ID descending")
            << 1 << -1 << QStringList({"- zeta-9", "x " + kDocuments, "- alpha-1"});
        // Column 2 sorts neither by check state nor by ID, so the rows keep their load order.
        QTest::newRow("another column")
            << 2 << 1 << QStringList({"- zeta-9", "x " + kDocuments, "- alpha-1"});
    }

    void sorting() {
        QFETCH(int, column);
        QFETCH(int, direction);
        QFETCH(QStringList, rows);
        IgnoredPage page;
        // Unchecks rows 0 and 2, zeta-9 and alpha-1, so the check-state sort has both kinds of row
        // to order.
        page.folders.HandleRowActionRequest(0);
        page.folders.HandleRowActionRequest(2);
        page.folders.HandleSortRequest(column, direction);
        QCOMPARE(shownRows(page.folderPanel.FolderListbox()), rows);
        // SortDirection holds the requested direction for every column, including one that doesn't
        // reorder.
        QCOMPARE(page.folders.SortDirection, direction);
    }

    // The device list sorts the same way (one shared implementation); its own text is the ID.
    void deviceSortByCheckState() {
        IgnoredPage page;
        page.devices.HandleRowActionRequest(2);  // this device
        // Unchecked first: this device leads, then the checked rows by ID, Laptop's two rows
        // together before the stranger's.
        page.devices.HandleSortRequest(0, 1);
        QCOMPARE(shownRows(page.devicePanel.DeviceListbox()),
                 QStringList({"- " + kMe, "x " + kLaptop, "x " + kLaptop, "x " + kStranger}));
    }

    // Offered for dictionaries, though the preferences load bare IDs.
    void rowsFromDictionaries() {
        ChooseDevicesContainerControl devicePanel;
        // Built with no SetController and no load. Update alone fills the list from the
        // configuration's device dictionaries, every row unchecked and shown by name.
        IgnoredDeviceListController devices(devicePanel.DeviceListbox());
        devices.Update(config()->GetDevicesDict());
        QCOMPARE(shownRows(devicePanel.DeviceListbox()),
                 QStringList({"- Laptop", "- " + kUnnamed, "- Phone"}));
        // A dictionary row's text joins name, address in parentheses and ID.
        QCOMPARE(devices.Model->Items.first()->rowText,
                 "Laptop (" + kLaptopAddress + ") ID:" + kLaptop);
        // Filling from dictionaries still leaves GetDeviceDictionaries empty.
        QVERIFY(devices.GetDeviceDictionaries().isEmpty());

        ChooseFoldersContainerControl folderPanel;
        IgnoredFolderListController folders(folderPanel.FolderListbox());
        folders.Update(config()->GetFoldersDict());
        QCOMPARE(shownRows(folderPanel.FolderListbox()),
                 QStringList({"- Documents", "- Photos", "- Music"}));
        // FolderDictToItem builds one item straight from the first folder dictionary. Its expanded
        // text puts label, ID, path and type on separate lines, and its lookup list holds this
        // device and then Laptop.
        const auto item = folders.FolderDictToItem(config()->GetFoldersDict().first().toMap());
        QCOMPARE(item->expandedText, "Label: Documents\nID: " + kDocuments +
                                         "\nPath: " + mDaemon.folderRoot.path() +
                                         "/Documents\nType: sendreceive");
        QCOMPARE(item->deviceIDLookupDict, QStringList({kMe, kLaptop}));
    }

private:
    // One daemon per test object; init gives it a fresh document before every test, and cleanup
    // inspects the posts it recorded.
    ConfiguredDaemon mDaemon;
};

CORVEL_TEST_MAIN(IgnoredListsTest)
#include "tst_ignoredlists.moc"
