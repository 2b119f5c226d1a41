/*
 * Tests the device and folder check-box choosers against the standard configuration that init has
 * the daemon fixture serve and the client read before each test. Each chooser fixture builds the
 * panel, passes its list to the controller, connects them with SetController and fills the
 * controller from the configuration's dictionaries. The tests read rows through shownRows, change
 * checks through HandleRowActionRequest and filter through the panel's search field, then compare
 * shown rows, row texts, tips, checked IDs and the added and removed ID lists. Checks on rows
 * hidden by a search must still count.
 */
#include <QDir>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include "tests/support/testmain.h"
#include "tests/ui/dialogs/dialogsfixture.h"
#include "ui/common/listsearchfield.h"
#include "ui/common/listview.h"
#include "ui/dialogs/choosedevices.h"
#include "ui/dialogs/choosefolders.h"

using namespace DialogsFixture;

namespace {

void search(CheckedListPanel& panel, const QString& text) {
    // DoSearch is called explicitly so the list is filtered before the caller reads it.
    panel.SearchTextField()->setText(text);
    panel.SearchTextField()->DoSearch();
}

// The device chooser as a folder window sets it up, filled from the configuration.
struct DeviceChooserFixture {
    // panel is declared before controller, so it is built first and its list exists when the
    // controller's initializer asks for it.
    DeviceChooserFixture() : controller(panel.DeviceListbox()) {
        panel.SetController(&controller);
        controller.Update(config()->GetDevicesDict());
    }
    int rowOf(const QString& name) const {
        // Finds only an unchecked row showing this name; a checked or absent row gives -1.
        return shownRows(panel.DeviceListbox()).indexOf(QStringLiteral("- ") + name);
    }
    ChooseDevicesContainerControl panel;
    CheckedDeviceListController controller;
};

struct FolderChooserFixture {
    FolderChooserFixture() : controller(panel.FolderListbox()) {
        panel.SetController(&controller);
        controller.Update(config()->GetFoldersDict());
    }
    ChooseFoldersContainerControl panel;
    CheckedFolderListController controller;
};

QVariantMap folderDictionary(const QString& id, const QVariant& label, const QString& path) {
    // An invalid label leaves the key out entirely, while a valid empty QString keeps an empty
    // label; a default path is an empty string.
    QVariantMap folder{{QStringLiteral("id"), id}, {QStringLiteral("path"), path}};
    if (label.isValid()) {
        folder.insert(QStringLiteral("label"), label);
    }
    return folder;
}

}  // namespace

class ChoosersTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Runs before every test: the configuration is read again and the email and dark mode that
        // some tests change are reset.
        QVERIFY(mDaemon.readStandard());
        corvelApp->emailAddress.clear();
        corvelApp->InDarkMode = false;
    }

    // --- Device chooser. ---

    void deviceRowsForEveryDeviceButThisOne() {
        DeviceChooserFixture chooser;
        // This device has no row; the unnamed device is shown by its ID.
        QCOMPARE(shownRows(chooser.panel.DeviceListbox()),
                 QStringList({"- Laptop", "- " + kUnnamed, "- Phone"}));
        QStringList rowTexts;
        for (const ListItemPtr& item : chooser.controller.Model->Items) {
            rowTexts << item->rowText;
        }
        // rowText joins name, first address in parentheses and "ID:" with the ID; the phone has no
        // addresses key and shows empty parentheses.
        QCOMPARE(rowTexts, QStringList({"Laptop (" + kLaptopAddress + ") ID:" + kLaptop,
                                        " (dynamic) ID:" + kUnnamed, "Phone () ID:" + kPhone}));
        // The tip splits the device ID with a newline after its fourth dash-separated group.
        QCOMPARE(chooser.controller.HandleCellTipRequest(0, 1)->Content,
                 "Device ID: AAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA-\nAAAAAAA-AAAAAAA-AAAAAAA-AAAAAAA");
        // Device tips are moved 20 down; column 0, the check box, has an empty tip.
        QCOMPARE(chooser.controller.HandleCellTipRequest(0, 1)->YOffset, 20);
        QCOMPARE(chooser.controller.HandleCellTipRequest(0, 0)->Content, QString());

        // A controller without a list still turns a dictionary into an item; a dictionary holding
        // only deviceID gives an empty name and empty addresses.
        CheckedDeviceListController loaded(nullptr);
        const auto item =
            loaded.DeviceDictToItem({{QStringLiteral("deviceID"), QStringLiteral("X")}});
        QCOMPARE(item->rowText, QStringLiteral(" () ID:X"));
        QCOMPARE(item->expandedText, QStringLiteral("Device ID: "));
        QVERIFY(loaded.GetDeviceDictionaries().isEmpty());
    }

    void loadDevicesListsTheConfiguredDevicesButThisOne() {
        ChooseDevicesContainerControl panel;
        CheckedDeviceListController controller(panel.DeviceListbox());
        // LoadDevices reads the configuration itself, without an Update call.
        controller.LoadDevices();
        QCOMPARE(shownRows(panel.DeviceListbox()),
                 QStringList({"- Laptop", "- " + kUnnamed, "- Phone"}));
        QCOMPARE(controller.Model->Items.size(), 4);  // this device's item, without a row
    }

    void deviceSearch_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        // Search matches the row text, so an address or the "ID:" present in every row also
        // matches.
        QTest::newRow("name") << "lap" << QStringList({"- Laptop"});
        QTest::newRow("first address") << "192.168.1" << QStringList({"- Laptop"});
        QTest::newRow("ID") << "cccCCCC" << QStringList({"- Phone"});
        QTest::newRow("every row")
            << "ID:" << QStringList({"- Laptop", "- " + kUnnamed, "- Phone"});
        // This device has an item but no row, so even its ID finds nothing.
        QTest::newRow("this device") << "MMMMMMM" << QStringList();
    }

    void deviceSearch() {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        DeviceChooserFixture chooser;
        search(chooser.panel, text);
        QCOMPARE(shownRows(chooser.panel.DeviceListbox()), rows);
    }

    void checkedDevicesHoldThisDeviceAndHiddenChecks() {
        DeviceChooserFixture chooser;
        // This device's ID is always among the checked IDs although it has no row.
        QCOMPARE(chooser.controller.GetCheckedDeviceIDs(), QStringList{kMe});
        chooser.controller.HandleRowActionRequest(chooser.rowOf(QStringLiteral("Phone")));
        // The search hides the phone's row, but its check still counts.
        search(chooser.panel, QStringLiteral("Laptop"));
        QCOMPARE(sorted(chooser.controller.GetCheckedDeviceIDs()), sorted({kMe, kPhone}));
        search(chooser.panel, QString());
        QCOMPARE(shownRows(chooser.panel.DeviceListbox()),
                 QStringList({"- Laptop", "- " + kUnnamed, "x Phone"}));

        // Before the daemon has told this device's ID, no empty ID is entered.
        Corvel::mMyID.clear();
        CheckedDeviceListController early(nullptr);
        QCOMPARE(early.GetCheckedDeviceIDs(), QStringList());
    }

    void presetsOfAFolder() {
        DeviceChooserFixture chooser;
        const QString unknown = QString(kNewDevice);
        // An ID with no configured device is ignored, and this device's ID checks no row.
        chooser.controller.SetCheckedDevicesForFolder({kMe, kLaptop, kUnnamed, unknown});
        QCOMPARE(shownRows(chooser.panel.DeviceListbox()),
                 QStringList({"x Laptop", "x " + kUnnamed, "- Phone"}));
        QCOMPARE(sorted(chooser.controller.GetCheckedDeviceIDs()),
                 sorted({kMe, kLaptop, kUnnamed}));

        chooser.controller.HandleRowActionRequest(0);  // unchecks the laptop
        QVERIFY(chooser.controller.CheckedDevicesChanged());
        // Only the laptop, the one row unchecked, counts as removed.
        QCOMPARE(chooser.controller.RemovedDeviceIDs, QStringList{kLaptop});
        QCOMPARE(chooser.controller.AddedDeviceIDs, QStringList{kMe});
        QCOMPARE(sorted(chooser.controller.GetCheckedDeviceIDs()), sorted({kMe, kUnnamed}));
    }

    void theListSelectsItsFirstRowWhenFocused() {
        QWidget window;
        auto* before = new QLineEdit(&window);
        DeviceChooserFixture chooser;
        chooser.panel.setParent(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(&chooser.panel);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ListView* list = chooser.panel.DeviceListbox();
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        // Focusing the list with nothing selected selects row 0.
        QCOMPARE(list->SelectedRow(), 0);

        list->selectRow(2);
        before->setFocus();
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        // Focusing again keeps an existing selection, here row 2.
        QCOMPARE(list->SelectedRow(), 2);
    }

    void alternateRowsAreShaded_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("row0");
        QTest::addColumn<QColor>("row1");
        // An invalid QColor marks the column not checked for that theme; light mode shades even
        // rows, dark mode odd rows.
        QTest::newRow("light: even rows") << false << QColor(243, 246, 250) << QColor();
        QTest::newRow("dark: odd rows") << true << QColor() << QColor(12, 9, 5);
    }

    void alternateRowsAreShaded() {
        QFETCH(bool, dark);
        QFETCH(QColor, row0);
        QFETCH(QColor, row1);
        corvelApp->InDarkMode = dark;
        DeviceChooserFixture chooser;
        chooser.panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser.panel));
        ListView* list = chooser.panel.DeviceListbox();
        const QImage rows = list->viewport()->grab().toImage();
        // Right of the text, where only the background is drawn.
        const int x = rows.width() - 4;
        const QColor shade = dark ? row1 : row0;
        const int shaded = dark ? 1 : 0;
        // Ten pixels into the row keeps the sample away from its borders.
        QCOMPARE(rows.pixelColor(x, shaded * ListView::kRowHeight + 10), shade);
        // The neighbouring row must differ, so shading really alternates.
        QVERIFY(rows.pixelColor(x, (1 - shaded) * ListView::kRowHeight + 10) != shade);
    }

    // --- Folder chooser. ---

    void folderRowsAndTips() {
        FolderChooserFixture chooser;
        QCOMPARE(shownRows(chooser.panel.FolderListbox()),
                 QStringList({"- Documents", "- Photos", "- Music"}));
        const QString path = mDaemon.folderRoot.path() + QStringLiteral("/Documents");
        // A folder's rowText joins label, ID and path, so search can match any of them.
        QCOMPARE(chooser.controller.Model->Items.first()->rowText,
                 "Documents " + kDocuments + ' ' + path);
        const std::optional<CellTip> tip = chooser.controller.HandleCellTipRequest(0, 1);
        QCOMPARE(tip->Content,
                 "Label: Documents\nID: " + kDocuments + "\nPath: " + path + "\nType: sendreceive");
        // Folder tips are moved 20 across and not down, unlike device tips.
        QCOMPARE(tip->XOffset, 20);
        QCOMPARE(tip->YOffset, 0);
        QCOMPARE(chooser.controller.HandleCellTipRequest(0, 0)->Content, QString());
        // Searching by ID leaves only that folder.
        search(chooser.panel, kMusic);
        QCOMPARE(shownRows(chooser.panel.FolderListbox()), QStringList({"- Music"}));

        // What the configuration never hands out: an empty label, no label, no path.
        chooser.controller.Update({folderDictionary(QStringLiteral("f1"), QString(), {}),
                                   QVariantMap{{QStringLiteral("id"), QStringLiteral("f2")}}});
        search(chooser.panel, QString());
        // An empty label shows the ID and a missing label shows <unknown>; a missing path also
        // reads <unknown> in rowText.
        QCOMPARE(shownRows(chooser.panel.FolderListbox()).mid(3),
                 QStringList({"- f1", "- <unknown>"}));
        QCOMPARE(chooser.controller.Model->Items.last()->rowText,
                 QStringLiteral("<unknown> f2 <unknown>"));
    }

    void theSignedInLabelShowsTheDirectoryName_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("directoryExists");
        QTest::addColumn<QString>("shown");
        // A label equal to the email ignoring case is shown as the directory's name when that
        // directory exists under the folder root.
        QTest::newRow("email label, directory there")
            << "ann@example.com"
            << "ANN@Example.com" << true << "Corvel Files";
        QTest::newRow("email label, no directory")
            << "ann@example.com"
            << "ann@example.com" << false << "ann@example.com";
        QTest::newRow("another label") << "ann@example.com"
                                       << "Work" << true << "Work";
        // With no email, an empty label equals it, so the directory name is shown too.
        QTest::newRow("no email yet, empty label") << ""
                                                   << "" << true << "Corvel Files";
    }

    void theSignedInLabelShowsTheDirectoryName() {
        QFETCH(QString, email);
        QFETCH(QString, label);
        QFETCH(bool, directoryExists);
        QFETCH(QString, shown);
        corvelApp->emailAddress = email;
        const QString path = mDaemon.folderRoot.filePath(QStringLiteral("Corvel Files"));
        if (directoryExists) {
            QVERIFY(QDir().mkpath(path));
        }
        ChooseFoldersContainerControl panel;
        CheckedFolderListController controller(panel.FolderListbox());
        panel.SetController(&controller);
        controller.Update({folderDictionary(QStringLiteral("home-1"), label, path)});
        QCOMPARE(shownRows(panel.FolderListbox()), QStringList{"- " + shown});
        // Tip and search keep the label as configured.
        QVERIFY(
            controller.HandleCellTipRequest(0, 1)->Content.startsWith("Label: " + label + '\n'));
        // An empty search would match every row, so the search check runs only for a non-empty
        // label.
        if (!label.isEmpty()) {
            search(panel, label);
            QCOMPARE(panel.FolderListbox()->rowCount(), 1);
        }
        // folderRoot outlasts each test, so the directory is removed to keep later rows from
        // finding it.
        QDir(path).removeRecursively();
    }

    void presetsForADeviceAndWhatChanged() {
        FolderChooserFixture chooser;
        // Checks the folders shared with the laptop: Documents and Photos.
        chooser.controller.SetCheckedFoldersForDevice(kLaptop);
        QCOMPARE(shownRows(chooser.panel.FolderListbox()),
                 QStringList({"x Documents", "x Photos", "- Music"}));
        QCOMPARE(sorted(chooser.controller.GetCheckedFolderIDs()), sorted({kDocuments, kPhotos}));

        chooser.controller.HandleRowActionRequest(2);  // Music on and off: no change
        chooser.controller.HandleRowActionRequest(2);
        chooser.controller.HandleRowActionRequest(0);  // Documents off
        // The search hides Documents, yet its removal is still reported.
        search(chooser.panel, QStringLiteral("Photos"));
        QVERIFY(chooser.controller.CheckedFoldersChanged());
        QCOMPARE(chooser.controller.RemovedFolderIDs, QStringList{kDocuments});
        // Toggling Music on and off leaves nothing added.
        QCOMPARE(chooser.controller.AddedFolderIDs, QStringList());
        QCOMPARE(chooser.controller.GetCheckedFolderIDs(), QStringList{kPhotos});
    }

    void folderTipReadsAsArgWouldFillIt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("placesMissing");
        QTest::newRow("as shipped") << CheckedFolderListItem::kExpandedTextLS() << false;
        // Fill must give exactly what QString::arg gives for the same text with five values, %5
        // being a newline, whatever the order of places.
        QTest::newRow("places in another order") << "%4 | %3 | %2 | %1%5" << false;
        QTest::newRow("a place twice, two left out") << "%1%5%1 (%3)" << true;
        QTest::newRow("a character of the marks")
            << QString(QChar(0xE001)) + " %1%5%2%3%4" << false;
    }

    void folderTipReadsAsArgWouldFillIt() {
        QFETCH(QString, text);
        QFETCH(bool, placesMissing);
        if (placesMissing) {  // said once by the pattern, once by the comparison below
            const QRegularExpression missing(QStringLiteral("argument\\(s\\) missing"));
            QTest::ignoreMessage(QtWarningMsg, missing);
            QTest::ignoreMessage(QtWarningMsg, missing);
        }
        CheckedFolderListItem item;
        item.Label = QStringLiteral("50%1 off");  // a value is never searched for places
        item.id = QStringLiteral("abcd-1234");
        item.Path = QStringLiteral("/srv/%2");
        item.Type = QString();
        const CheckedFolderListItem::ExpandedTextPattern pattern(text);
        // Values containing "%1" or "%2" must come out literally, as arg leaves them.
        QCOMPARE(pattern.Fill(item),
                 text.arg(item.Label, item.id, item.Path, item.Type, QStringLiteral("\n")));
    }

    void anEmptyFolderListChoosesNothing() {
        ChooseFoldersContainerControl panel;
        CheckedFolderListController controller(panel.FolderListbox());
        // An empty list: presets find nothing, nothing is checked and no change is reported.
        controller.Update({});
        controller.SetCheckedFoldersForDevice(kLaptop);
        QCOMPARE(panel.FolderListbox()->rowCount(), 0);
        QVERIFY(controller.GetCheckedFolderIDs().isEmpty());
        QVERIFY(!controller.CheckedFoldersChanged());
        QVERIFY(controller.AddedFolderIDs.isEmpty() && controller.RemovedFolderIDs.isEmpty());
    }

private:
    // One daemon fixture serves every test of the class; init reads its configuration again each
    // time.
    ConfiguredDaemon mDaemon;
};

CORVEL_TEST_MAIN(ChoosersTest)
#include "tst_choosers.moc"
