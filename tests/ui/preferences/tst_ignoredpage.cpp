// The preferences' Ignored page in the window, against the stand-in daemon over HTTP: what it
// shows, and what OK and Cancel make of unchecked rows.

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include "tests/support/darkpalette.h"
#include "tests/support/testmain.h"
#include "tests/ui/dialogs/dialogsfixture.h"
#include "ui/common/listsearchfield.h"
#include "ui/common/okcancelbutton.h"
#include "ui/common/selectablepopupmenu.h"
#include "ui/dialogs/choosedevices.h"
#include "ui/dialogs/choosefolders.h"
#include "ui/invites/ignoredlists.h"
#include "ui/preferences/preferenceswindow.h"

using namespace DialogsFixture;

namespace {

// Device IDs as eight dash-joined groups of seven characters. The device list shows them in column
// 1, where toggle finds them by exact text.
const QString kStranger =
    QStringLiteral("SSSSSSS-SSSSSSS-SSSSSSS-SSSSSSS-SSSSSSS-SSSSSSS-SSSSSSS-SSSSSSS");
const QString kVisitor =
    QStringLiteral("VVVVVVV-VVVVVVV-VVVVVVV-VVVVVVV-VVVVVVV-VVVVVVV-VVVVVVV-VVVVVVV");
const QString kOldShare = QStringLiteral("oldshare-4q7w");
const QString kLentFolder = QStringLiteral("lent-9z8y");
// init stores the IDs in this order. The shown rows and the posted lists are compared against
// these lists as ordered, so the tests expect both pages and posts to keep the stored order.
const QStringList kStoredDevices{kStranger, kVisitor};
const QStringList kStoredFolders{kOldShare, kLentFolder};

// When the page opens, the folders help has no full stop. Once the chooser has picked Folders
// again, the text is kFoldersHelp, which ends with one, as kDevicesHelp does.
const QString kFoldersHelpAtOpen = QStringLiteral("Uncheck folders to stop ignoring them");
const QString kFoldersHelp = QStringLiteral("Uncheck folders to stop ignoring them.");
const QString kDevicesHelp = QStringLiteral("Uncheck devices to stop ignoring them.");

// QJsonObject::insert replaces any ignoredDevices or ignoredFolders the fixture document already
// holds, so the page starts from exactly these lists.
QJsonObject documentIgnoring(const QString& folderRoot, const QStringList& devices,
                             const QStringList& folders) {
    QJsonObject doc = standardDocument(folderRoot);
    doc.insert(QStringLiteral("ignoredDevices"), QJsonArray::fromStringList(devices));
    doc.insert(QStringLiteral("ignoredFolders"), QJsonArray::fromStringList(folders));
    return doc;
}

// Both helpers reach the list views through the Ignored page's two chooser panels, whether or not
// the page is showing.
ListView* folderList(const PreferencesWindow& window) {
    return window.IgnoredContainer->ChooseFoldersContainer->FolderListbox();
}

ListView* deviceList(const PreferencesWindow& window) {
    return window.IgnoredContainer->ChooseDevicesContainer->DeviceListbox();
}

// Toggles the first row showing the text, as the user does: selected, then Space.
void toggle(ListView* list, const QString& text) {
    // Rows are scanned up to LastRowIndex inclusive and matched on the text of column 1. Only the
    // first match is toggled, so naming an ID twice unchecks that row and then checks it again.
    for (int row = 0; row <= list->LastRowIndex(); ++row) {
        if (list->CellText(row, 1) == text) {
            list->selectRow(row);
            QTest::keyClick(list, Qt::Key_Space);
            return;
        }
    }
    // QFAIL returns from this helper only. The test is marked failed, but the caller goes on with
    // its next step.
    QFAIL(qPrintable(QStringLiteral("no row shows %1").arg(text)));
}

// DoSearch runs the filter at once, so the rows can be compared right after setText without
// waiting on events.
void search(CheckedListPanel* panel, const QString& text) {
    panel->SearchTextField()->setText(text);
    panel->SearchTextField()->DoSearch();
}

// Each ID becomes the row text shownRows is expected to give for a checked row, the ID after "x ".
// For example, checked({kLentFolder}) is {"x lent-9z8y"}.
QStringList checked(const QStringList& ids) {
    QStringList rows;
    for (const QString& id : ids) {
        rows << QStringLiteral("x ") + id;
    }
    return rows;
}

// Shows and activates the window, then triggers the toolbar action named IgnoredButton. The
// closing check fails the test when no action of that name has switched the stack to the Ignored
// page.
void showIgnoredPage(PreferencesWindow& window) {
    showActive(window);
    for (QAction* item : window.Toolbar->Items()) {
        if (item->objectName() == u"IgnoredButton") {
            item->trigger();
        }
    }
    QCOMPARE(window.PreferencesPanel->currentIndex(), int(PreferencesWindow::IgnoredPage));
}

}  // namespace

// Each test makes its own window. init reads the document with both ignore lists again before
// every test, so IDs that one test unchecks and posts are stored anew for the next.
class IgnoredPageTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Fails the test when the daemon's document cannot be read into the configuration.
        QVERIFY(mDaemon.read(
            documentIgnoring(mDaemon.folderRoot.path(), kStoredDevices, kStoredFolders)));
        // Cleared before registering, so each test counts only the notifications of its own steps.
        mRecorder.received.clear();
        config()->RegisterObserver(&mRecorder);
    }

    // init registers the recorder again, so it is removed after each test to keep one registration
    // at a time.
    void cleanup() { config()->RemoveObserver(&mRecorder); }

    // Opening alone is checked here: the Folders panel is current, both lists hold every stored ID
    // checked, and nothing counts as a change.
    void showsTheIgnoredIDsChecked() {
        PreferencesWindow window;
        showIgnoredPage(window);
        const IgnoredContainerControl* page = window.IgnoredContainer;
        QCOMPARE(page->Chooser->currentText(), QStringLiteral("Folders"));
        QCOMPARE(page->ignoredPanels->currentWidget(), page->ChooseFoldersContainer);
        QCOMPARE(page->ignoreHelpLabel->text(), kFoldersHelpAtOpen);
        QCOMPARE(shownRows(folderList(window)), checked(kStoredFolders));
        QCOMPARE(shownRows(deviceList(window)), checked(kStoredDevices));
        // Row 1, column 1 of the device list is the second stored device, kVisitor, and its tip
        // must be the one DeviceIdTip builds for it.
        QCOMPARE(page->ignoredDevicesController->HandleCellTipRequest(1, 1)->Content,
                 CheckedDeviceListItem::DeviceIdTip(kVisitor));

        // The search fields lose the choosers' hints; the lists keep their tips.
        for (const CheckedListPanel* panel :
             {static_cast<const CheckedListPanel*>(page->ChooseFoldersContainer),
              static_cast<const CheckedListPanel*>(page->ChooseDevicesContainer)}) {
            QCOMPARE(panel->SearchTextField()->placeholderText(), QString());
            QCOMPARE(panel->SearchTextField()->toolTip(), QString());
        }
        // The list views keep the tooltips their chooser classes define.
        QCOMPARE(folderList(window)->toolTip(),
                 ChooseFoldersContainerControl::kAddDeviceFoldersListboxHintLS());
        QCOMPARE(deviceList(window)->toolTip(),
                 ChooseDevicesContainerControl::kChooseDevicesListboxTooltip());
        QVERIFY(!window.CheckFieldChanges());
    }

    // The standard document carries no ignored IDs here. The window is never shown, yet switching
    // the chooser still sets the devices help.
    void withoutIgnoredItemsTheListsAreEmpty() {
        QVERIFY(mDaemon.readStandard());
        PreferencesWindow window;
        QCOMPARE(folderList(window)->rowCount(), 0);
        QCOMPARE(deviceList(window)->rowCount(), 0);
        window.IgnoredContainer->Chooser->setCurrentIndex(1);
        QCOMPARE(window.IgnoredContainer->ignoreHelpLabel->text(), kDevicesHelp);
    }

    // The popup's rows chosen one after the other: the list shown and the help text.
    void chooserSwitchesTheLists_data() {
        // rows are chooser indices set one after the other (0 Folders, 1 Devices). panel is the
        // stack index expected at the end, with the same numbering.
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("panel");
        QTest::addColumn<QString>("help");
        QTest::newRow("devices") << QList<int>{1} << 1 << kDevicesHelp;
        QTest::newRow("devices, then folders again") << QList<int>{1, 0} << 0 << kFoldersHelp;
        QTest::newRow("folders, devices, devices") << QList<int>{0, 1, 1} << 1 << kDevicesHelp;
    }

    void chooserSwitchesTheLists() {
        QFETCH(QList<int>, rows);
        QFETCH(int, panel);
        QFETCH(QString, help);
        PreferencesWindow window;
        showIgnoredPage(window);
        IgnoredContainerControl* page = window.IgnoredContainer;
        // The third case first sets row 0, already current at open, and then Devices twice.
        for (const int row : rows) {
            page->Chooser->setCurrentIndex(row);
        }
        QCOMPARE(page->ignoredPanels->currentIndex(), panel);
        // These visibility checks hold because the window is shown: only the stack's current panel
        // is visible.
        QCOMPARE(page->ChooseDevicesContainer->isVisible(), panel == 1);
        QCOMPARE(page->ChooseFoldersContainer->isVisible(), panel == 0);
        QCOMPARE(page->ignoreHelpLabel->text(), help);
    }

    // The window is not shown. The device search "vvv" finds kVisitor, written in capitals, so
    // matching ignores case. Each filter stays on its own list while the other list is searched.
    void eachSearchFiltersItsOwnList() {
        PreferencesWindow window;
        IgnoredContainerControl* page = window.IgnoredContainer;
        search(page->ChooseFoldersContainer, QStringLiteral("lent"));
        QCOMPARE(shownRows(folderList(window)), checked({kLentFolder}));
        QCOMPARE(shownRows(deviceList(window)), checked(kStoredDevices));
        search(page->ChooseDevicesContainer, QStringLiteral("vvv"));
        QCOMPARE(shownRows(deviceList(window)), checked({kVisitor}));
        QCOMPARE(shownRows(folderList(window)), checked({kLentFolder}));
    }

    // Rows unchecked (and checked again) before OK, and the ignore lists of the one post;
    // nothing is posted when they stay as stored.
    void okTakesTheUncheckedIDsOff_data() {
        // Toggles are applied in order, so an ID named twice ends checked, and the posted lists
        // hold the IDs left checked, in stored order. For "one checked again, one left unchecked"
        // the steps are kStranger off, kVisitor off, kStranger on, so only kStranger is posted.
        QTest::addColumn<QStringList>("deviceToggles");
        QTest::addColumn<QStringList>("folderToggles");
        QTest::addColumn<QStringList>("postedDevices");
        QTest::addColumn<QStringList>("postedFolders");
        QTest::newRow("a device and a folder")
            << QStringList{kVisitor} << QStringList{kOldShare} << QStringList{kStranger}
            << QStringList{kLentFolder};
        // With both folders unchecked, the post carries an empty ignoredFolders array rather than
        // dropping the key.
        QTest::newRow("every folder") << QStringList() << QStringList{kLentFolder, kOldShare}
                                      << kStoredDevices << QStringList();
        QTest::newRow("unchecked and checked again")
            << QStringList{kStranger, kStranger} << QStringList{kOldShare, kOldShare}
            << kStoredDevices << kStoredFolders;
        QTest::newRow("one checked again, one left unchecked")
            << QStringList{kStranger, kVisitor, kStranger} << QStringList()
            << QStringList{kStranger} << kStoredFolders;
    }

    void okTakesTheUncheckedIDsOff() {
        QFETCH(QStringList, deviceToggles);
        QFETCH(QStringList, folderToggles);
        QFETCH(QStringList, postedDevices);
        QFETCH(QStringList, postedFolders);
        // The post must be the model's whole document as read, with only the two ignore lists
        // replaced.
        QJsonObject want = QJsonObject::fromVariantMap(config()->GetDict());
        want.insert(QStringLiteral("ignoredDevices"), QJsonArray::fromStringList(postedDevices));
        want.insert(QStringLiteral("ignoredFolders"), QJsonArray::fromStringList(postedFolders));
        // Toggles that cancel out leave the lists as stored, which must count as no change and
        // post nothing.
        const bool changes = postedDevices != kStoredDevices || postedFolders != kStoredFolders;

        PreferencesWindow window;
        showIgnoredPage(window);
        for (const QString& id : deviceToggles) {
            toggle(deviceList(window), id);
        }
        for (const QString& id : folderToggles) {
            toggle(folderList(window), id);
        }
        QCOMPARE(window.CheckFieldChanges(), changes);
        // LeftButton is OK and RightButton is Cancel, as the Accepted and Rejected results show.
        window.SavePreferencesButton->LeftButton()->click();
        QCOMPARE(window.result(), int(QDialog::Accepted));
        if (changes) {
            // Notified at once, with the edited lists, while the post is on its way.
            QCOMPARE(mRecorder.received.size(), 1);
            QCOMPARE(
                mRecorder.received.first().value(QStringLiteral("ignoredDevices")).toStringList(),
                postedDevices);
            // onlyPost gives the single post made, which must equal want.
            QCOMPARE(mDaemon.onlyPost(), want);
        } else {
            // settle lets pending events and requests end first, so a post made late would still
            // be seen before the lists are checked empty.
            QVERIFY(ServiceTestSupport::settle());
            QVERIFY(mDaemon.configPosts().isEmpty());
            QVERIFY(mRecorder.received.isEmpty());
        }
    }

    void cancelKeepsEveryIDIgnored() {
        const QVariantMap before = config()->GetDict();
        {
            // The window lives in its own scope and is destroyed before the checks that follow.
            PreferencesWindow window;
            showIgnoredPage(window);
            toggle(deviceList(window), kStranger);
            toggle(folderList(window), kLentFolder);
            QVERIFY(window.CheckFieldChanges());
            window.SavePreferencesButton->RightButton()->click();
            QCOMPARE(window.result(), int(QDialog::Rejected));
        }
        QVERIFY(ServiceTestSupport::settle());
        QVERIFY(mDaemon.configPosts().isEmpty());
        QVERIFY(mRecorder.received.isEmpty());
        QCOMPARE(config()->GetDict(), before);
        // A new window shows every ID checked again: the unchecked rows lived only in the
        // cancelled window.
        PreferencesWindow next;
        QCOMPARE(shownRows(deviceList(next)), checked(kStoredDevices));
        QCOMPARE(shownRows(folderList(next)), checked(kStoredFolders));
    }

    // Not a check: pictures of the page to look at, when CORVEL_SHOTS_DIR names a folder.
    void pictures() {
        // Skipped unless the variable names a folder. The PNG files, one per page and appearance,
        // are written into that folder.
        const QString shots = qEnvironmentVariable("CORVEL_SHOTS_DIR");
        if (shots.isEmpty()) {
            QSKIP("CORVEL_SHOTS_DIR is not set");
        }
        for (const bool dark : {false, true}) {
            // ScopedAppearance sets the dark or light look for one pass of the loop only.
            const TestSupport::ScopedAppearance appearance(dark);
            const QString variant = dark ? QStringLiteral("dark") : QStringLiteral("light");
            PreferencesWindow window;
            showIgnoredPage(window);
            // A row is unchecked before each grab, so every picture shows both checked and
            // unchecked rows.
            toggle(folderList(window), kLentFolder);
            window.grab().save(shots + QStringLiteral("/ignored-folders-%1.png").arg(variant));
            // Index 1 switches to the Devices panel before its picture.
            window.IgnoredContainer->Chooser->setCurrentIndex(1);
            toggle(deviceList(window), kVisitor);
            window.grab().save(shots + QStringLiteral("/ignored-devices-%1.png").arg(variant));
        }
    }

private:
    // Supplies the daemon the configuration talks to, and the folder root used in every document.
    ConfiguredDaemon mDaemon;
    ServiceTestSupport::Recorder mRecorder;
};

CORVEL_TEST_MAIN(IgnoredPageTest)
#include "tst_ignoredpage.moc"
