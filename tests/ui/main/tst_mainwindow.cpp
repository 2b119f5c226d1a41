/*
 * Tests the application's main window against the in-process daemon mDaemon: which page it opens
 * on, how it moves between pages, its pictures in each appearance, its layout and anchoring, and
 * how it registers with the polling subjects. It also covers how notifications reach the lists and
 * the status box, the folder and device dots, row banding, dropped folders, the add buttons and
 * the ways of quitting. Most tests first write the daemon's configuration with holds or
 * holdsTwoOfEach, then open the window through OpenWindow. They wait with filled until the lists
 * match that configuration and the first folder status walk is done, then drive the window and
 * compare what it shows. init and cleanup reset the palette, the closing flag, the invites and the
 * folder clock, which all tests share through corvelApp and the singletons.
 */
#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

#include "core/identifiers.h"
#include "core/texts.h"
#include "polling/connections.h"
#include "polling/diskstatus.h"
#include "polling/errors.h"
#include "polling/events.h"
#include "polling/status.h"
#include "tests/support/darkpalette.h"
#include "tests/support/recordingpresenter.h"
#include "tests/support/testmain.h"
#include "tests/support/tracelog.h"
#include "tests/ui/lists/listsfixture.h"
#include "ui/common/invites.h"
#include "ui/common/listsearchfield.h"
#include "ui/common/listview.h"
#include "ui/common/mainmenubar.h"
#include "ui/common/rowtint.h"
#include "ui/common/windowhooks.h"
#include "ui/lists/activitytracker.h"
#include "ui/lists/devicelistcontroller.h"
#include "ui/lists/folderlistcontroller.h"
#include "ui/lists/folderstatuscheck.h"
#include "ui/main/devicescontainer.h"
#include "ui/main/mainnav.h"
#include "ui/main/mainwindow.h"
#include "ui/main/pagecontrols.h"
#include "ui/main/systemstatusbox.h"

using ListsFixture::settle;
using StandIn::Daemon;
using TestSupport::RecordingPresenter;

namespace {

// Fixed device IDs that key the Laptop and Phone entries in the daemon's configuration and are
// reused in connections, events and invites.
const QString kLaptop =
    QStringLiteral("LAPTOP1-AAAAAAA-BBBBBBB-CCCCCCC-DDDDDDD-EEEEEEE-FFFFFFF-GGGGGGG");
const QString kPhone =
    QStringLiteral("PHONE22-AAAAAAA-BBBBBBB-CCCCCCC-DDDDDDD-EEEEEEE-FFFFFFF-GGGGGGG");

// Column 0 of the list's rows, top to bottom.
QStringList rowsOf(const ListView* list) {
    QStringList texts;
    for (int row = 0; row < list->rowCount(); ++row) {
        // Only the visible rows count, so a filtered list yields fewer texts than the daemon
        // holds.
        texts << list->CellText(row, 0);
    }
    return texts;
}

// What the window shows of its lists: each row's text and state, and this device's ID.
QStringList snapshot(const MainWindow& window) {
    // The ID goes first so that a notification changing this device's ID also changes the
    // snapshot. With two folders, index 0 is the ID, 1 and 2 are the folders, and devices start at
    // index 3.
    QStringList seen{Corvel::mMyID};
    for (int row = 0; row < window.FoldersListBox->rowCount(); ++row) {
        const auto folder = window.FoldersListBox->RowItemAs<FolderListItem>(row);
        // For example "Alpha=idle/" for an idle folder with no error message.
        seen << folder->Label + u'=' + folder->State + u'/' + folder->ErrorMessage;
    }
    const ListView* devices = window.DevicesContainer->DevicesListBox;
    for (int row = 0; row < devices->rowCount(); ++row) {
        const auto device = devices->RowItemAs<DeviceListItem>(row);
        seen << device->Name + u'=' + device->State;
    }
    return seen;
}

// The add windows, recorded instead of opened while it lives.
class RecordingWindows {
public:
    // mSaved is a value copy of the hooks taken before they are replaced, so the destructor can
    // put back whatever was installed before.
    RecordingWindows() : mSaved(WindowHooks::GetInstance()) {
        WindowHooks& hooks = WindowHooks::GetInstance();
        // Recorded as "folder " followed by the path, which is what drops compares against.
        hooks.addDroppedFolder = [this](const QString& path) {
            opened << QStringLiteral("folder ") + path;
        };
        hooks.addFolder = [this] { opened << QStringLiteral("folder"); };
        hooks.addDevice = [this] { opened << QStringLiteral("device"); };
    }
    // OpenWindow objects are declared after this guard, so they are destroyed first and have
    // already set or cleared the pause hook by the time this runs.
    ~RecordingWindows() {
        // The window's own hook stays with the window.
        const auto pause = WindowHooks::GetInstance().folderPauseStatusUpdate;
        // Every other hook comes back from the copy made in the constructor.
        WindowHooks::GetInstance() = mSaved;
        WindowHooks::GetInstance().folderPauseStatusUpdate = pause;
    }
    // Not copyable, because the lambdas capture this and a copy would still append to the
    // original's opened list.
    RecordingWindows(const RecordingWindows&) = delete;
    RecordingWindows& operator=(const RecordingWindows&) = delete;

    // Add windows in the order they were asked for, as "folder <path>", "folder" or "device".
    QStringList opened;

private:
    WindowHooks mSaved;
};

// Which of the toolbar's items are pushed, by name.
QStringList pushed(const MainWindow& window) {
    QStringList names;
    // Items() holds only the actions placed on the bar, so a checked action that is not on the bar
    // never shows up here.
    for (const QAction* item : window.MainToolbar->Items()) {
        if (item->isChecked()) {
            names << item->objectName();
        }
    }
    return names;
}

// The window as the application makes it: one at a time, through the accessor.
struct OpenWindow {
    // MainWindow::GetInstance creates the window. Making it the active window lets shortcuts and
    // qWaitForWindowActive work.
    OpenWindow() : window(MainWindow::GetInstance()) {
        window->show();
        QApplication::setActiveWindow(window);
    }
    // The QPointer becomes null if a test has already deleted the window, so this delete then does
    // nothing.
    ~OpenWindow() { delete window.data(); }
    OpenWindow(const OpenWindow&) = delete;
    OpenWindow& operator=(const OpenWindow&) = delete;
    // Lets tests write window->Member as if holding the window itself.
    MainWindow* operator->() const { return window; }
    QPointer<MainWindow> window;
};

}  // namespace

// Each slot opens its own window and removes it again, so no test sees another test's window.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // The configuration singleton and this device's ID are taken from mDaemon before any window
    // opens. holds always adds an entry for this ID, so a configuration with three device entries
    // shows two device rows.
    void initTestCase() {
        mMenuBar = std::make_unique<MainMenuBar>();
        QVERIFY(TestSupport::UseStandIn(mDaemon));
        corvelApp->config = Corvel::Configuration::GetInstance();
        Corvel::mMyID = mDaemon.myID();
        QVERIFY(mFolders.isValid());
    }

    // Undoes the shared application state that individual tests change: invites appended by the
    // invites tests, the closing flag set by the quit tests, and the fake clock from folderDots.
    // The test then fails if pending work does not settle.
    void cleanup() {
        corvelApp->DeviceInvites.clear();
        corvelApp->FolderInvites.clear();
        corvelApp->IsClosing = false;
        FolderListItem::SetClock({});
        QVERIFY(settle());
    }

    // Tests that switch to the dark palette rely on this reset so the next test starts light. The
    // appearance change is announced so the application recomputes its mode.
    void init() {
        QApplication::setPalette(mLightPalette);
        corvelApp->Event_AppearanceChanged();
        corvelApp->IsClosing = false;
    }

    void opensOnTheFoldersPage() {
        OpenWindow window;
        // Existing and GetInstance both return the window that is already open and do not create a
        // second one.
        QCOMPARE(MainWindow::Existing(), window.window.data());
        QCOMPARE(MainWindow::GetInstance(), window.window.data());
        QCOMPARE(window->MainPagePanel->currentIndex(), int(MainWindow::FoldersPage));
        // The panel holds four pages, one of them reached only through InvitesItem.
        QCOMPARE(window->MainPagePanel->count(), 4);
        QCOMPARE(pushed(*window.window), QStringList{QStringLiteral("FoldersItem")});
        // Devices and Folders on the bar with their dark pictures; Invites kept off it.
        QStringList onBar;
        for (const QAction* item : window->MainToolbar->Items()) {
            onBar << item->objectName() + u'=' + item->property("pictureName").toString();
        }
        QCOMPARE(onBar, (QStringList{QStringLiteral("DevicesItem=devices32dk"),
                                     QStringLiteral("FoldersItem=folders32dk")}));
        // InvitesItem exists even though it is not among the bar's Items().
        QVERIFY(window->MainToolbar->InvitesItem);
        // The forced folder-status timer is not running just after opening.
        QVERIFY(!window->ForcedFolderStatusUpdatesTimer->isActive());
        QVERIFY(!window->FoldersAddButton->isEnabled());
        QVERIFY(!window->DevicesContainer->DevicesAddButton->isEnabled());
        QCOMPARE(window->FoldersListBox->horizontalHeaderItem(0)->text(), QStringLiteral("Folder"));
        QVERIFY(window->windowTitle().isEmpty());
    }

    // Each way to a page: the page shown and the items pushed afterwards.
    void navigation_data() {
        // page is the stacked panel's index after the action: devices 0, folders 1, invites 3. how
        // picks the route: toolbar action, menu item, Ctrl shortcut or a direct LoadPanel call.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("pushedAfter");
        const QStringList devices{QStringLiteral("DevicesItem")};
        const QStringList folders{QStringLiteral("FoldersItem")};
        QTest::newRow("toolbar Devices") << "toolbar"
                                         << "DevicesItem" << 0 << devices;
        // A click on the item of the shown page releases it in the bar; it is pushed again.
        QTest::newRow("toolbar Folders again") << "toolbar"
                                               << "FoldersItem" << 1 << folders;
        QTest::newRow("View > Devices") << "menu"
                                        << "viewDevices" << 0 << devices;
        QTest::newRow("View > Folders") << "menu"
                                        << "viewFolders" << 1 << folders;
        QTest::newRow("Ctrl+1") << "key"
                                << "1" << 0 << devices;
        // Neither the invites page nor an unknown item leaves any toolbar item pushed.
        QTest::newRow("invites item") << "load"
                                      << "InvitesItem" << 3 << QStringList();
        QTest::newRow("unknown item keeps the page") << "load"
                                                     << "other" << 1 << QStringList();
    }

    // Each row opens a fresh window, so every route starts from the folders page.
    void navigation() {
        QFETCH(QString, how);
        QFETCH(QString, target);
        QFETCH(int, page);
        QFETCH(QStringList, pushedAfter);
        OpenWindow window;
        // Menu shortcuts and key clicks only reach an active window.
        QVERIFY(QTest::qWaitForWindowActive(window.window));
        if (how == u"toolbar") {
            // The toolbar action is looked up by its objectName, which matches the names pushed
            // reports.
            window->MainToolbar->findChild<QAction*>(target)->trigger();
        } else if (how == u"menu") {
            QVERIFY(mMenuBar->Choose(target));
        } else if (how == u"key") {
            // For example, "1" becomes the character '1', sent together with Ctrl.
            QTest::keyClick(window.window, target.at(0).toLatin1(), Qt::ControlModifier);
        } else if (target == u"InvitesItem") {
            // Invites has no toolbar entry, so its action is passed to LoadPanel directly.
            window->LoadPanel(window->MainToolbar->InvitesItem);
        } else {
            // An action with a name the window does not know; the expected page stays at 1, the
            // folders page.
            QAction other(QStringLiteral("Other"));
            other.setObjectName(target);
            window->LoadPanel(&other);
        }
        QCOMPARE(window->MainPagePanel->currentIndex(), page);
        QCOMPARE(pushed(*window.window), pushedAfter);
        // The guard flag is expected to be clear again once the page change has finished.
        QVERIFY(!window->TogglingToolButtons);
    }

    // Pictures chosen by the appearance when the window opens.
    void appearance_data() {
        // In light mode the menu uses the dk pictures and the banner the lt one; in dark mode it
        // is the other way round.
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QStringList>("menuPictures");
        QTest::addColumn<QString>("banner");
        QTest::newRow("light") << false
                               << QStringList{QStringLiteral("devices20dk"),
                                              QStringLiteral("folders20dk")}
                               << "mainwindowtidewelllt";
        QTest::newRow("dark") << true
                              << QStringList{QStringLiteral("devices20lt"),
                                             QStringLiteral("folders20lt")}
                              << "mainwindowtidewelldk";
    }

    void appearance() {
        QFETCH(bool, dark);
        QFETCH(QStringList, menuPictures);
        QFETCH(QString, banner);
        // There is no explicit appearance call here, so the check that follows shows InDarkMode
        // follows a palette change by itself.
        if (dark) {
            QApplication::setPalette(TestSupport::DarkPalette());
        }
        QCOMPARE(corvelApp->InDarkMode, dark);
        OpenWindow window;
        const QStringList shown{
            MainMenuBar::ItemPictureName(mMenuBar->Item(QStringLiteral("viewDevices"))),
            MainMenuBar::ItemPictureName(mMenuBar->Item(QStringLiteral("viewFolders")))};
        QCOMPARE(shown, menuPictures);
        // The banner records its picture's name in a property, which is cheaper to compare than
        // pixels.
        QCOMPARE(window->Canvas1->property("pictureName").toString(), banner);
        QVERIFY(!window->Canvas1->pixmap().isNull());
        // The grab below only shows painted content once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(window.window));

        // The window as the user sees it, kept with the test's output.
        const QImage shot = window->grab().toImage();
        QVERIFY(shot.width() >= MainWindow::kContentSize.width());
        QVERIFY(shot.height() > MainWindow::kContentSize.height());
        // Samples every seventh pixel in both directions; more than 20 distinct colours counts as
        // drawn.
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 7) {
            for (int x = 0; x < shot.width(); x += 7) {
                colours.insert(shot.pixel(x, y));
            }
        }
        QVERIFY2(colours.size() > 20, "the window is blank");
        // Screenshots go to CORVEL_SHOTS_DIR, or to the working folder when that variable is
        // unset.
        const QString shots = qEnvironmentVariable("CORVEL_SHOTS_DIR", QDir::currentPath());
        QVERIFY(shot.save(shots + QStringLiteral("/main-window-") +
                          (dark ? QStringLiteral("dark") : QStringLiteral("light")) +
                          QStringLiteral(".png")));
    }

    // The area under the toolbar never gets smaller than the design; growing widens the pages,
    // and the lists grow in height except the device invites.
    void keepsItsSizeAndAnchors() {
        // Resizing to 200 by 200 is smaller than the design allows, so the central widget stays at
        // kContentSize.
        OpenWindow window;
        window->resize(200, 200);
        QCOMPARE(window->centralWidget()->size(), MainWindow::kContentSize);
        // Geometries are relative to each widget's parent. The pages panel sits at 332,20 and
        // measures 300 by 368 at the design size.
        QCOMPARE(window->MainPagePanel->geometry(), QRect(332, 20, 300, 368));

        // Adding 100 to the width and 50 to the height grows the panel by exactly those amounts,
        // to 400 by 418, so it is anchored on all four sides.
        window->resize(window->width() + 100, window->height() + 50);
        QCOMPARE(window->MainPagePanel->geometry(), QRect(332, 20, 400, 418));
        // The list keeps its top at 34 and fills the rest: 418 - 34 = 384.
        QCOMPARE(window->FoldersListBox->geometry(), QRect(0, 34, 400, 384));
        // The search field keeps its left edge at 124 and widens to 276, so its right edge follows
        // the panel to 400.
        QCOMPARE(window->FoldersSearchField->geometry(), QRect(124, 2, 276, 22));
        // The add button stays 80 by 22 at the top left and does not stretch.
        QCOMPARE(window->FoldersAddButton->geometry(), QRect(0, 2, 80, 22));
        // Hidden pages follow once shown.
        window->LoadPanel(window->MainToolbar->InvitesItem);
        // The device invites list widens but keeps its height of 176. The folder invites list
        // takes the remaining height: 192 + 226 = 418.
        QCOMPARE(window->DeviceInvitesListBox->geometry(), QRect(0, 0, 400, 176));
        QCOMPARE(window->FolderInvitesListbox->geometry(), QRect(0, 192, 400, 226));
        window->LoadPanel(window->MainToolbar->DevicesItem);
        QCOMPARE(window->DevicesContainer->DevicesListBox->geometry(), QRect(0, 32, 400, 384));
        QCOMPARE(window->Canvas1->geometry(), QRect(51, 7, 234, 74));
    }

    void adjustsTheFoldersPage() {
        OpenWindow window;
        // At the design size the Linux adjustment moves the list down to 42, keeping its bottom at
        // 368 (42 + 326). It makes the button 34 high and the search field 30 high.
        window->adjustLinuxUI();
        QCOMPARE(window->FoldersListBox->geometry(), QRect(0, 42, 300, 326));
        QCOMPARE(window->FoldersAddButton->geometry(), QRect(0, 0, 80, 34));
        QCOMPARE(window->FoldersSearchField->geometry(), QRect(124, 2, 176, 30));
    }

    // Lists bound, registered with every subject in order, then the configuration asked
    // for, whose reply fills both lists (not with this device).
    void opensBoundAndRegistered() {
        // Requests recorded while writing the configuration are cleared, so only those the window
        // makes are counted.
        holdsTwoOfEach();
        mDaemon.clearRequests();
        QVERIFY(TestSupport::TraceLog::Start());
        OpenWindow window;

        // Keeps only the window's own trace lines, the registration separators and the exit line,
        // so trace lines from other classes do not disturb the order.
        QStringList steps;
        for (const QString& line : TestSupport::TraceLog::Lines()) {
            if (line.startsWith(u"MainWindow.") || line.startsWith(u"   --") ||
                line.startsWith(u"exiting MainWindow.RegisterForUpdates")) {
                steps << line;
            }
        }
        const QStringList expected{
            "MainWindow.Open",
            "MainWindow.InitListViews",
            "MainWindow.RegisterForUpdates",
            "   -- after config, before events",
            "   -- after events, before rejectedEvents",
            "   -- after rejectedEvents, before errors",
            "   -- after errors, before connections",
            "   -- after connections, before diskstatus",
            "   -- after diskStatus, before status",
            "   -- after status",
            "   -- loading configuration",
            "exiting MainWindow.RegisterForUpdates",
            "MainWindow.SetMenuIcons",
        };
        // Only the start of the trace must match; later lines may follow.
        QCOMPARE(steps.mid(0, expected.size()), expected);
        Corvel::ObserverInterface* observer = window.window.data();
        const QList<Corvel::SubjectInterface*> subjects{
            Corvel::Configuration::GetInstance(),  Corvel::Events::GetInstance(),
            Corvel::RejectedEvents::GetInstance(), Corvel::Errors::GetInstance(),
            Corvel::Connections::GetInstance(),    Corvel::DiskStatus::GetInstance(),
            Corvel::Status::GetInstance()};
        // All seven subjects listed above must hold the window as an observer.
        for (const Corvel::SubjectInterface* subject : subjects) {
            QVERIFY(subject->Observers().contains(observer));
        }
        // Nothing has reached the daemon yet: the request leaves with the event loop.
        QVERIFY(mDaemon.requestsTo(QStringLiteral("/rest/system/config")).isEmpty());

        // filled runs the event loop, which sends the configuration request and applies its reply.
        QVERIFY(filled(window, 2, 2));
        // The daemon also holds the entry "Here" for this device; it gets no row.
        QCOMPARE(rowsOf(window->FoldersListBox), (QStringList{"Alpha", "Beta"}));
        QCOMPARE(rowsOf(window->DevicesContainer->DevicesListBox),
                 (QStringList{"Laptop", "Phone"}));
        QCOMPARE(mDaemon.requestsTo(QStringLiteral("/rest/system/config")).first().method,
                 QByteArray("GET"));
        // Each page's list and its search field share one controller, which is how typing in the
        // field filters the list.
        QCOMPARE(window->DevicesContainer->DevicesListBox->controller(),
                 window->DevicesController.get());
        QCOMPARE(window->DevicesContainer->DevicesSearchField->controller(),
                 window->DevicesController.get());
        QCOMPARE(window->FoldersListBox->controller(), window->FoldersController.get());
        QCOMPARE(window->FoldersSearchField->controller(), window->FoldersController.get());

        // Typing in the devices page's field filters the window's device list.
        QTest::keyClicks(window->DevicesContainer->DevicesSearchField, QStringLiteral("lap"));
        // QTRY because the filter may be applied after the key clicks return.
        QTRY_COMPARE(rowsOf(window->DevicesContainer->DevicesListBox), QStringList{"Laptop"});
    }

    // The polls' real notifications reach the lists by their keys.
    void routesThePolls() {
        holdsTwoOfEach();
        OpenWindow window;
        QVERIFY(filled(window, 2, 2));

        // Only the laptop gets a connection; the phone stays offline.
        mDaemon.connectDevice(kLaptop, QStringLiteral("tcp://10.0.0.2:22000"));
        auto* connections = Corvel::Connections::GetInstance();
        QSignalSpy connectionsTold(connections, &Corvel::Poller::observersNotified);
        connections->CheckConnections();
        QVERIFY(connectionsTold.wait());
        // mid(3) skips the ID and the two folder rows, leaving the devices.
        QCOMPARE(snapshot(*window.window).mid(3), (QStringList{"Laptop=online", "Phone=offline"}));

        // The message names folder "Beta" with ID beta, which is the second row.
        mDaemon.addError(QStringLiteral("Stopping folder \"Beta\" (beta) - folder path missing"));
        auto* errors = Corvel::Errors::GetInstance();
        QSignalSpy errorsTold(errors, &Corvel::Poller::observersNotified);
        errors->Check();
        QVERIFY(errorsTold.wait());
        QCOMPARE(window->FoldersListBox->RowItemAs<FolderListItem>(1)->State,
                 QStringLiteral("error"));
        // Cleared so later checks in this test and in later tests see no errors.
        mDaemon.clearErrors();

        // A myID key alone changes the global ID at once; the status poll then sets it back to the
        // daemon's ID.
        window->Update({{QStringLiteral("myID"), QStringLiteral("ANOTHER-ID")}});
        QCOMPARE(Corvel::mMyID, QStringLiteral("ANOTHER-ID"));
        auto* status = Corvel::Status::GetInstance();
        QSignalSpy statusTold(status, &Corvel::Poller::observersNotified);
        status->Check();
        QVERIFY(statusTold.wait());
        QCOMPARE(Corvel::mMyID, mDaemon.myID());
        // The stand-in's figures: 96,000,000 bytes, 1.5 % CPU, four methods that work.
        const SystemStatusContainerControl* box = window->SystemStatusContainer;
        QCOMPARE(box->RamValue->text(), QStringLiteral("96 MB"));
        QCOMPARE(box->CpuValue->text(), QStringLiteral("1.5%"));
        QCOMPARE(box->DiscoveryServersValues->text(), QStringLiteral("4/4"));

        // A changed configuration rebuilds both lists.
        holds({QStringLiteral("Gamma")}, {Daemon::DeviceEntry(kPhone, QStringLiteral("Phone"))});
        Corvel::Configuration::GetInstance()->RequestConfiguration();
        QTRY_COMPARE(rowsOf(window->FoldersListBox), QStringList{"Gamma"});
        QCOMPARE(rowsOf(window->DevicesContainer->DevicesListBox), QStringList{"Phone"});
    }

    // The status box's keys, each on its own: the rows it reaches, in the order send,
    // receive, RAM, CPU, discovery.
    void feedsTheStatusBox_data() {
        // Rows not touched by the notification show the box's starting texts: ". . ." for the
        // rates, "0 MB", "0 %" and "1/1". For example, sys 2,500,000 shows "2.5 MB", and
        // cpuPercent 0.5 shows ".5%" with no leading zero.
        QTest::addColumn<QVariantMap>("notification");
        QTest::addColumn<QStringList>("rows");
        const QString send = QStringLiteral("outBandwidthTotal");
        const QString receive = QStringLiteral("inBandwidthTotal");
        QTest::newRow("rates") << QVariantMap{{send, QStringLiteral("12 Kbps")},
                                              {receive, QStringLiteral("3.4 Mbps")}}
                               << QStringList{"12 Kbps", "3.4 Mbps", "0 MB", "0 %", "1/1"};
        QTest::newRow("memory") << QVariantMap{{QStringLiteral("sys"), qint64(2'500'000)}}
                                << QStringList{". . .", ". . .", "2.5 MB", "0 %", "1/1"};
        QTest::newRow("cpu") << QVariantMap{{QStringLiteral("cpuPercent"), 0.5}}
                             << QStringList{". . .", ". . .", "0 MB", ".5%", "1/1"};
        // One failing discovery method given alone shows "0/0"; three methods given alone show
        // "3/3".
        const QVariantMap failing{{QStringLiteral("global"), QStringLiteral("timeout")}};
        QTest::newRow("discovery errors alone")
            << QVariantMap{{QStringLiteral("discoveryEnabled"), true},
                           {QStringLiteral("discoveryErrors"), failing}}
            << QStringList{". . .", ". . .", "0 MB", "0 %", "0/0"};
        QTest::newRow("discovery methods alone")
            << QVariantMap{{QStringLiteral("discoveryEnabled"), true},
                           {QStringLiteral("discoveryMethods"), qint64(3)}}
            << QStringList{". . .", ". . .", "0 MB", "0 %", "3/3"};
        // discoveryEnabled without errors or methods leaves the "1/1" text as it was.
        QTest::newRow("none of them") << QVariantMap{{QStringLiteral("discoveryEnabled"), true},
                                                     {QStringLiteral("uptime"), qint64(5)}}
                                      << QStringList{". . .", ". . .", "0 MB", "0 %", "1/1"};
    }

    void feedsTheStatusBox() {
        QFETCH(QVariantMap, notification);
        QFETCH(QStringList, rows);
        OpenWindow window;
        // Update is called directly, with no poll behind it, on a fresh window.
        window->Update(notification);
        const SystemStatusContainerControl* box = window->SystemStatusContainer;
        const QStringList shown{box->UploadRateValue->text(), box->DownloadRateValue->text(),
                                box->RamValue->text(), box->CpuValue->text(),
                                box->DiscoveryServersValues->text()};
        QCOMPARE(shown, rows);
    }

    // Notifications without a routed key, and any once the program is closing, change
    // nothing but write the trace line.
    void leavesTheRestAlone_data() {
        // Three rows have no key the window routes. The fourth has routed keys but arrives while
        // the program is closing.
        QTest::addColumn<QVariantMap>("notification");
        QTest::addColumn<bool>("closing");
        const auto event = ListsFixture::Event(
            "StateChanged", {{"folder", "alpha"}, {"from", "idle"}, {"to", "scanning"}});
        QTest::newRow("events") << Corvel::EventsNotification({event}) << false;
        QTest::newRow("configuration error")
            << QVariantMap{{QStringLiteral("error"), QStringLiteral("refused")}} << false;
        QTest::newRow("empty") << QVariantMap() << false;
        QTest::newRow("closing") << QVariantMap{{QStringLiteral("myID"), QStringLiteral("X")},
                                                {QStringLiteral("sys"), qint64(1'000'000)},
                                                {QStringLiteral("folders"), QVariantList()},
                                                {QStringLiteral("devices"), QVariantList()}}
                                 << true;
    }

    void leavesTheRestAlone() {
        QFETCH(QVariantMap, notification);
        QFETCH(bool, closing);
        holdsTwoOfEach();
        OpenWindow window;
        QVERIFY(filled(window, 2, 2));
        // The RAM text and the snapshot are taken after filling, so the comparisons below see only
        // what Update changes.
        const QString ram = window->SystemStatusContainer->RamValue->text();
        const QStringList before = snapshot(*window.window);
        // The trace starts only now, so the single expected line comes from this Update call.
        QVERIFY(TestSupport::TraceLog::Start());
        // The closing flag is raised just around the call so that the waits in later steps and in
        // cleanup run normally.
        corvelApp->IsClosing = closing;
        window->Update(notification);
        corvelApp->IsClosing = false;
        QCOMPARE(snapshot(*window.window), before);
        QCOMPARE(window->SystemStatusContainer->RamValue->text(), ram);
        QCOMPARE(TestSupport::TraceLog::Lines(), QStringList{"MainWindow.Update"});
    }

    // The folders page asks for every folder's status whenever it is chosen; the invites
    // page loads both invite lists anew first.
    void choosingAPageRefreshesIt() {
        // The window is made active first because the menu choices need it.
        holdsTwoOfEach();
        OpenWindow window;
        QVERIFY(QTest::qWaitForWindowActive(window.window));
        QVERIFY(filled(window, 2, 2));
        mDaemon.clearRequests();

        // Two page choices with two folders give 2 status requests, one per folder, so only
        // choosing Folders asks.
        QVERIFY(mMenuBar->Choose(QStringLiteral("viewDevices")));
        QVERIFY(mMenuBar->Choose(QStringLiteral("viewFolders")));
        QTRY_COMPARE(statusRequests(), 2);
        // Triggering the item of the page already shown asks again: two folders times two choices
        // gives 4.
        window->MainToolbar->FoldersItem->trigger();
        QTRY_COMPARE(statusRequests(), 4);
        // The check queue must be empty before the invites page is loaded, so no status reply
        // arrives while the lists are compared.
        QTRY_VERIFY(FolderStatusCheck::GetInstance()->FoldersToCheck().isEmpty());

        auto tablet = std::make_shared<DeviceInvite>();
        tablet->id =
            QStringLiteral("TABLET1-AAAAAAA-BBBBBBB-CCCCCCC-DDDDDDD-EEEEEEE-FFFFFFF-GGGGGGG");
        tablet->name = QStringLiteral("Tablet");
        auto recipes = std::make_shared<FolderInvite>();
        recipes->id = QStringLiteral("recipes");
        recipes->name = QStringLiteral("Recipes");
        // The folder invite comes from the laptop, a device the daemon holds.
        recipes->deviceID = kLaptop;
        corvelApp->DeviceInvites = {tablet};
        corvelApp->FolderInvites = {recipes};
        // The invite lists are filled from corvelApp's invites when the page loads, not when they
        // are assigned.
        window->LoadPanel(window->MainToolbar->InvitesItem);
        QCOMPARE(rowsOf(window->DeviceInvitesListBox), QStringList{"Tablet"});
        QCOMPARE(rowsOf(window->FolderInvitesListbox), QStringList{"Recipes"});
        QCOMPARE(window->MainPagePanel->currentIndex(), int(MainWindow::InvitesPage));
    }

    // A later configuration notification rebuilds the folder rows without their state; on
    // the folders page every folder's status is asked for again, on another page not.
    void configurationChangeRefreshesTheFolders_data() {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("state");
        // On the folders page the status requests go to beta, then alpha, and each row ends idle.
        // On the devices page none are sent and rows keep the empty state of a rebuild.
        QTest::newRow("folders page") << "viewFolders" << QStringList{"beta", "alpha"} << "idle";
        QTest::newRow("devices page") << "viewDevices" << QStringList() << "";
    }

    void configurationChangeRefreshesTheFolders() {
        QFETCH(QString, view);
        QFETCH(QStringList, asked);
        QFETCH(QString, state);
        holdsTwoOfEach();
        OpenWindow window;
        QVERIFY(QTest::qWaitForWindowActive(window.window));
        QVERIFY(filled(window, 2, 2));
        QVERIFY(mMenuBar->Choose(view));
        // The first status walk must finish before requests are cleared, or its leftovers would be
        // counted below.
        QTRY_COMPARE(FolderStatusCheck::GetInstance()->state(), Corvel::States::Idle);
        mDaemon.clearRequests();

        auto* configuration = Corvel::Configuration::GetInstance();
        QSignalSpy notified(configuration, &Corvel::DaemonSubject::observersNotified);
        configuration->RequestConfiguration();
        QVERIFY(notified.wait());
        QTRY_COMPARE(FolderStatusCheck::GetInstance()->state(), Corvel::States::Idle);
        // The order matters, so the rows' own order (alpha, beta) is not simply assumed.
        QCOMPARE(requestedFolders(), asked);
        for (int row = 0; row < window->FoldersListBox->rowCount(); ++row) {
            QCOMPARE(window->FoldersListBox->RowItemAs<FolderListItem>(row)->State, state);
        }
    }

    // The tracker's folder and device events and the shell's pauses reach the lists.
    void eventsAndPausesReachTheLists() {
        holdsTwoOfEach();
        auto* tracker = ActivityTracker::GetInstance();
        // The tracker is set on the application before the window opens and cleared at the end, so
        // later tests do not reach it.
        corvelApp->mActivity = tracker;
        OpenWindow window;
        QVERIFY(filled(window, 2, 2));

        // One notification carries both a folder event and a device event.
        tracker->ParseEvents(Corvel::EventsNotification(
            {ListsFixture::Event("StateChanged",
                                 {{"folder", "alpha"}, {"from", "idle"}, {"to", "scanning"}}),
             ListsFixture::Event("DeviceConnected", {{"id", kPhone}, {"addr", "10.0.0.3"}})}));
        QCOMPARE(window->FoldersListBox->RowItemAs<FolderListItem>(0)->State,
                 QStringLiteral("scanning"));
        // Phone is the last device row.
        QCOMPARE(snapshot(*window.window).last(), QStringLiteral("Phone=online"));

        // The window installed this hook when it opened; calling it pauses beta, the second row.
        WindowHooks::GetInstance().folderPauseStatusUpdate(QStringLiteral("beta"), true);
        QVERIFY(window->FoldersListBox->RowItemAs<FolderListItem>(1)->Paused);

        // Gone with the window: no hook and no receivers left behind.
        delete window.window.data();
        QVERIFY(!WindowHooks::GetInstance().folderPauseStatusUpdate);
        // An event parsed after the window is gone must not reach it; the test passes as long as
        // this returns.
        tracker->ParseEvents(Corvel::EventsNotification({ListsFixture::Event(
            "StateChanged", {{"folder", "alpha"}, {"from", "idle"}, {"to", "idle"}})}));
        corvelApp->mActivity = nullptr;
    }

    // The status dot of a folder row, first rule that holds.
    void folderDots_data() {
        // Rows are in the order of the rules: recently synced, syncing, scanning, idle, error,
        // paused, then others. State matching ignores case ("Syncing", "IDLE"). An idle folder in
        // sync is green even when paused; another state that is paused is yellow.
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("inSync");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("justSynced");
        QTest::addColumn<QString>("dot");
        QTest::addColumn<QString>("stateAfter");
        // A recent upload turns the dot blue and rewrites State to "syncing", as stateAfter
        // records.
        QTest::newRow("synced lately") << "idle" << true << false << true << "circle20blue"
                                       << "syncing";
        QTest::newRow("syncing") << "Syncing" << false << false << false << "circle20blue"
                                 << "Syncing";
        QTest::newRow("scanning") << "scanning" << true << false << false << "circle20gray"
                                  << "scanning";
        QTest::newRow("idle in sync") << "idle" << true << false << false << "circle20green"
                                      << "idle";
        QTest::newRow("idle in sync, paused") << "IDLE" << true << true << false << "circle20green"
                                              << "IDLE";
        QTest::newRow("idle behind") << "idle" << false << true << false << "circle20yellow"
                                     << "idle";
        QTest::newRow("error") << "error" << true << true << false << "circle20red"
                               << "error";
        QTest::newRow("paused") << "paused" << false << true << false << "circle20yellow"
                                << "paused";
        QTest::newRow("other, paused") << "cleaning" << false << true << false << "circle20yellow"
                                       << "cleaning";
        QTest::newRow("other") << "cleaning" << true << false << false << "circle20gray"
                               << "cleaning";
        QTest::newRow("no state yet") << "" << false << false << false << "circle20gray"
                                      << "";
    }

    void folderDots() {
        QFETCH(QString, state);
        QFETCH(bool, inSync);
        QFETCH(bool, paused);
        QFETCH(bool, justSynced);
        QFETCH(QString, dot);
        QFETCH(QString, stateAfter);
        // now is captured by reference, so moving it forward between calls moves the items' clock.
        qint64 now = 1'000'000;
        FolderListItem::SetClock([&now] { return now; });
        FolderListItem item;
        item.State = state;
        item.InSync = inSync;
        item.Paused = paused;
        if (justSynced) {
            // Marks the upload at the time now holds, before it moves on.
            item.SetCurrentlyUploading(true);
        }
        now += 10;
        QCOMPARE(MainWindow::FolderDotName(item), dot);
        // FolderDotName can change the item's State, so State is checked after the call.
        QCOMPARE(item.State, stateAfter);
        // Once the 30 seconds are over the row stays blue by its state.
        now += 60;
        QCOMPARE(MainWindow::FolderDotName(item), dot);
    }

    void deviceDots_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("dot");
        // The states are matched regardless of case; anything not online, offline or paused,
        // including empty, is gray.
        QTest::newRow("online") << "online"
                                << "circle20green";
        QTest::newRow("offline") << "Offline"
                                 << "circle20red";
        QTest::newRow("paused") << "PAUSED"
                                << "circle20orange";
        QTest::newRow("unknown") << "unknown"
                                 << "circle20gray";
        QTest::newRow("empty") << ""
                               << "circle20gray";
        QTest::newRow("unexpected") << "syncing"
                                    << "circle20gray";
    }

    void deviceDots() {
        QFETCH(QString, state);
        QFETCH(QString, dot);
        QCOMPARE(DevicesContainerControl::DeviceDotName(state), dot);
    }

    // Banding of the pages' lists and the invite lists' accept button, by appearance.
    void bandsAndAcceptButton_data() {
        // Light mode tints the even rows and dark mode the odd rows. RowTint returns an invalid
        // colour for untinted rows, written here as "".
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QStringList>("bands");
        QTest::addColumn<QString>("accept");
        QTest::newRow("light") << false << QStringList{"#f3f6fa", "", "#f3f6fa", ""} << "plus20dk";
        QTest::newRow("dark") << true << QStringList{"", "#0c0905", "", "#0c0905"} << "plus20lt";
    }

    void bandsAndAcceptButton() {
        QFETCH(bool, dark);
        QFETCH(QStringList, bands);
        QFETCH(QString, accept);
        QStringList shown;
        for (int row = 0; row < bands.size(); ++row) {
            const QColor band = RowTint(row, dark);
            shown << (band.isValid() ? band.name() : QString());
        }
        QCOMPARE(shown, bands);
        QCOMPARE(MainWindow::AcceptIconName(dark), accept);
    }

    // On the screen: each list's rows banded by the appearance, the dots in the status
    // column, the accept button in the invite lists' second column.
    void paintsTheLists_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void paintsTheLists() {
        QFETCH(bool, dark);
        if (dark) {
            QApplication::setPalette(TestSupport::DarkPalette());
        }
        holdsTwoOfEach();
        OpenWindow window;
        QVERIFY(filled(window, 2, 2));
        QVERIFY(QTest::qWaitForWindowExposed(window.window));
        // Alpha is set to idle and in sync so its dot is green, which the pixel test below checks.
        const auto alpha = window->FoldersListBox->RowItemAs<FolderListItem>(0);
        alpha->State = QStringLiteral("idle");
        alpha->InSync = true;
        // A selected row would paint its highlight over the band.
        window->FoldersListBox->clearSelection();
        // Two device invites, which the invites page loads when it is chosen.
        for (const char* name : {"TABLET1", "DESK123"}) {
            auto invite = std::make_shared<DeviceInvite>();
            // Both names are seven characters long, so "TABLET1" replaces the first seven
            // characters of kLaptop and keeps its grouped form.
            invite->id = QLatin1String(name) + kLaptop.mid(7);
            invite->name = QLatin1String(name);
            corvelApp->DeviceInvites << invite;
        }

        // The colour of whichever row the current appearance tints: row 0 in light mode, row 1 in
        // dark.
        const QString band = RowTint(dark ? 1 : 0, dark).name();
        const int bandRow = dark ? 1 : 0;
        // Reads one pixel of a cell: x is counted from the cell's left edge, at the cell's
        // vertical centre, from a fresh grab of the viewport.
        const auto pixel = [](ListView* list, int row, int column, int x) {
            const QImage image = list->viewport()->grab().toImage();
            const QRect cell = list->visualRect(list->model()->index(row, column));
            return image.pixelColor(cell.left() + x, cell.center().y()).name();
        };
        window->LoadPanel(window->MainToolbar->FoldersItem);
        ListView* folders = window->FoldersListBox;
        // Three pixels inside the first column's right edge, away from the text drawn at its left.
        QCOMPARE(pixel(folders, bandRow, 0, folders->columnWidth(0) - 3), band);
        QVERIFY(pixel(folders, 1 - bandRow, 0, folders->columnWidth(0) - 3) != band);
        // The middle of the status column on alpha's row must be clearly green: green exceeds both
        // red and blue by more than 40.
        const QColor dot(pixel(folders, 0, 1, folders->columnWidth(1) / 2));
        QVERIFY2(dot.green() > dot.red() + 40 && dot.green() > dot.blue() + 40,
                 qPrintable(dot.name()));

        window->LoadPanel(window->MainToolbar->DevicesItem);
        ListView* devices = window->DevicesContainer->DevicesListBox;
        QCOMPARE(pixel(devices, bandRow, 0, devices->columnWidth(0) - 3), band);

        window->LoadPanel(window->MainToolbar->InvitesItem);
        ListView* invites = window->DeviceInvitesListBox;
        QCOMPARE(pixel(invites, bandRow, 0, invites->columnWidth(0) - 3), band);
        // The accept button: a ring around the plus, three quarters of 20 points from
        // where the full one would start.
        const QImage image = invites->viewport()->grab().toImage();
        const QRect cell = invites->visualRect(invites->model()->index(0, 1));
        // Top-left corner of a 20 by 20 square centred in the accept column's cell.
        const QPoint corner(cell.left() + (cell.width() - 20) / 2,
                            cell.top() + (cell.height() - 20) / 2);
        // The drawn plus must differ from the pixel near the square's corner.
        QVERIFY(image.pixelColor(corner + QPoint(7, 7)) != image.pixelColor(corner + QPoint(1, 1)));
        // Point 18,18 lies outside the smaller drawn button, so it matches the cell's own
        // background.
        QCOMPARE(image.pixelColor(corner + QPoint(18, 18)),
                 image.pixelColor(cell.topLeft() + QPoint(2, 3)));
    }

    // A folder dropped on the folder list: the questions about nesting in order, then the
    // add-folder window; only the first item of a drag counts.
    void drops_data() {
        // dropped holds paths separated by '|'. answers are fed to the presenter in order.
        // questions names the warnings shown: "nested" for a folder inside a configured one,
        // "inner" for one holding a configured folder. opened is the path handed to the add-folder
        // window, or empty.
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QString>("opened");
        const QString parent = QStringLiteral("nested");
        const QString child = QStringLiteral("inner");
        QTest::newRow("plain folder") << "Plain" << QList<bool>() << QStringList() << "Plain";
        QTest::newRow("inside a folder, yes")
            << "Alpha/Sub" << QList<bool>{true} << QStringList{parent} << "Alpha/Sub";
        QTest::newRow("inside a folder, no")
            << "Alpha/Sub" << QList<bool>{false} << QStringList{parent} << "";
        // "." cleans to mFolders itself, which holds the configured folders, so only the inner
        // question is asked.
        QTest::newRow("holding a folder, yes")
            << "." << QList<bool>{true} << QStringList{child} << ".";
        QTest::newRow("both, yes twice") << "Alpha/Holder" << QList<bool>{true, true}
                                         << QStringList{parent, child} << "Alpha/Holder";
        // A no to the first question ends the drop before the second is asked.
        QTest::newRow("both, no at first")
            << "Alpha/Holder" << QList<bool>{false, true} << QStringList{parent} << "";
        QTest::newRow("both, no at second")
            << "Alpha/Holder" << QList<bool>{true, false} << QStringList{parent, child} << "";
        QTest::newRow("a file") << "file.txt" << QList<bool>() << QStringList() << "";
        // Only Plain, the first path, is considered; Beta/Sub would otherwise raise a question.
        QTest::newRow("three folders")
            << "Plain|Beta/Sub|Other" << QList<bool>() << QStringList() << "Plain";
    }

    void drops() {
        QFETCH(QString, dropped);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, questions);
        QFETCH(QString, opened);
        RecordingWindows windows;
        RecordingPresenter presenter;
        // The presenter answers each question from this list in turn.
        presenter.answers = answers;
        // Alpha holds Sub and Holder; Holder holds the configured Holder/Inner.
        holds({QStringLiteral("Alpha"), QStringLiteral("Alpha/Holder/Inner")}, {});
        // These folders exist on disk but are not configured.
        for (const char* folder : {"Plain", "Other", "Alpha/Sub", "Beta/Sub"}) {
            QVERIFY(QDir().mkpath(mFolders.filePath(QLatin1String(folder))));
        }
        // An empty regular file, to check that a dropped file opens nothing.
        QFile file(mFolders.filePath(QStringLiteral("file.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        OpenWindow window;
        // This configuration has no devices besides this one, so the device list stays empty.
        QVERIFY(filled(window, 2, 0));

        QStringList paths;
        for (const QString& name : dropped.split(u'|')) {
            // cleanPath makes the paths match the form expected in windows.opened, for example
            // resolving ".".
            paths << QDir::cleanPath(mFolders.filePath(name));
        }
        // The list's drop signal is emitted directly, so no real drag is needed.
        emit window->FoldersListBox->DropObject(paths, Qt::CopyAction);

        QStringList asked;
        for (const RecordingPresenter::Shown& question : presenter.shown) {
            QCOMPARE(question.type, Corvel::AlertType::Warning);
            // Known warnings are shortened to their names; any other message is kept as it is, so
            // it shows up in the comparison.
            asked << (question.message == Corvel::kNestedFolderWarningLS() ? "nested"
                      : question.message == Corvel::kNestedChildFolderWarningLS()
                          ? "inner"
                          : question.message);
        }
        QCOMPARE(asked, questions);
        QCOMPARE(windows.opened, opened.isEmpty()
                                     ? QStringList()
                                     : QStringList{QStringLiteral("folder ") +
                                                   QDir::cleanPath(mFolders.filePath(opened))});
    }

    // Both Add buttons stay disabled; their actions open the add windows, the devices one
    // then tells the configuration's observers.
    void addButtons() {
        RecordingWindows windows;
        holdsTwoOfEach();
        OpenWindow window;
        QVERIFY(filled(window, 2, 2));
        // Emptying the device list shows whether the device action refills it.
        window->DevicesContainer->DevicesListBox->RemoveAllRows();
        window->FoldersAddButton_Action();
        window->DevicesContainer->DevicesAddButton_Action();
        QCOMPARE(windows.opened, (QStringList{"folder", "device"}));
        // The device action tells the configuration's observers, and the window rebuilds the list
        // back to 2 rows.
        QCOMPARE(window->DevicesContainer->DevicesListBox->rowCount(), 2);
        QVERIFY(!window->FoldersAddButton->isEnabled());
        QVERIFY(!window->DevicesContainer->DevicesAddButton->isEnabled());
    }

    // Every way of closing asks once; Cancel leaves everything running.
    void cancelKeepsTheWindow_data() {
        // Three ways to begin closing: the window's close box, File > Close and the application's
        // own quit.
        QTest::addColumn<QString>("how");
        QTest::newRow("close box") << "close";
        QTest::newRow("File > Close") << "FileClose";
        QTest::newRow("application quit") << "quit";
    }

    void cancelKeepsTheWindow() {
        QFETCH(QString, how);
        RecordingPresenter presenter;
        presenter.answers = {false};
        OpenWindow window;
        QVERIFY(QTest::qWaitForWindowActive(window.window));
        if (how == u"close") {
            // close() returns false because the Cancel answer refused the close event.
            QVERIFY(!window->close());
        } else if (how == u"quit") {
            corvelApp->Quit(0);
        } else {
            QVERIFY(mMenuBar->Choose(how));
        }
        // However the close began, exactly one question is shown.
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown.first().message,
                 QStringLiteral("corvel interface is closing, but corvel will continue to "
                                "transfer files and sync folders"));
        QCOMPARE(presenter.shown.first().type, Corvel::AlertType::Info);
        QVERIFY(window->isVisible());
        QVERIFY(!corvelApp->IsClosing);
    }

    // OK ends the event loop with exit code 0, asking once, whichever way the quit began.
    void okQuits_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("close box") << "close";
        QTest::newRow("File > Exit") << "FileQuit";
    }

    void okQuits() {
        QFETCH(QString, how);
        RecordingPresenter presenter;
        // The count check below catches any second question.
        presenter.answers = {true, true};
        OpenWindow window;
        // Deferred so the close starts inside the event loop that ExecUntilQuit runs.
        QTimer::singleShot(0, this, [&] {
            if (how == u"close") {
                window->close();
            } else {
                mMenuBar->Choose(how);
            }
        });
        // The loop must end within 5000 ms with exit code 0.
        QCOMPARE(TestSupport::ExecUntilQuit(5000), 0);
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(corvelApp->IsClosing);
        QVERIFY(!window->isVisible());
    }

    // With a change of the configuration on its way to the daemon, the window goes at once
    // and the program ends once the daemon has answered.
    void quitWaitsForThePostOnItsWay_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("close box") << "close";
        QTest::newRow("File > Exit") << "FileQuit";
    }

    void quitWaitsForThePostOnItsWay() {
        QFETCH(QString, how);
        RecordingPresenter presenter;
        presenter.answers = {true, true};
        holdsTwoOfEach();
        OpenWindow window;
        QVERIFY(filled(window, 2, 2));
        const QString configPath = QStringLiteral("/rest/system/config");
        // The daemon holds back its answer to the configuration POST for 400 ms.
        mDaemon.script("POST", configPath, StandIn::Script::Delayed(400));
        // A folder name per row, so the daemon's list shows the post from this row.
        const QString ignored = QStringLiteral("offered-") + how;
        // Ignoring a folder is the configuration change whose POST is on its way during the quit.
        Corvel::Configuration::GetInstance()->IgnoreFolder(ignored);
        QTimer::singleShot(0, this, [&] {
            if (how == u"close") {
                window->close();
            } else {
                mMenuBar->Choose(how);
            }
        });
        // Looks at the window while the quit waits for the daemon.
        int waits = 0;
        bool shownWhileWaiting = false;
        QTimer watch;
        // Every 20 ms, while closing and with the configuration still busy, counts a wait and
        // notes whether the window is still visible.
        connect(&watch, &QTimer::timeout, this, [&] {
            if (corvelApp->IsClosing &&
                Corvel::Configuration::GetInstance()->state() == Corvel::States::Busy) {
                ++waits;
                shownWhileWaiting = shownWhileWaiting || window->isVisible();
            }
        });
        watch.start(20);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(TestSupport::ExecUntilQuit(5000), 0);

        QVERIFY(waits > 0);
        QVERIFY(!shownWhileWaiting);
        // At least 350 ms must pass, which leaves 50 ms of slack below the 400 ms delay.
        QVERIFY(clock.elapsed() >= 350);
        QCOMPARE(Corvel::Configuration::GetInstance()->state(), Corvel::States::Idle);
        // The posted change reached the daemon before the program ended.
        QVERIFY(mDaemon.config().value(u"ignoredFolders").toArray().contains(ignored));
    }

    // A quit the program makes itself asks nobody.
    void unaskedQuitAsksNothing() {
        RecordingPresenter presenter;
        OpenWindow window;
        // Unlike Quit, this shows no question and goes straight to closing.
        corvelApp->QuitUnasked(0);
        QVERIFY(presenter.shown.isEmpty());
        QVERIFY(corvelApp->IsClosing);
    }

private:
    // The daemon holds these folders (under mFolders, made) and devices, this one among
    // them.
    void holds(const QStringList& folderLabels, const QList<QJsonObject>& devices) {
        // Starts from the daemon's current configuration, so keys other than folders and devices
        // stay as they are.
        QJsonObject doc = mDaemon.config();
        QJsonArray folders;
        for (const QString& label : folderLabels) {
            // Folders are made on disk under mFolders. The ID is the lowercased label, so "Alpha"
            // gets ID alpha, which events and status requests use.
            const QString path = mFolders.filePath(label);
            QDir().mkpath(path);
            folders << Daemon::FolderEntry(label.toLower(), label, path);
        }
        // This device's entry comes first; the window shows no row for it.
        QJsonArray deviceArray{Daemon::DeviceEntry(mDaemon.myID(), QStringLiteral("Here"))};
        for (const QJsonObject& device : devices) {
            deviceArray << device;
        }
        doc.insert(QStringLiteral("folders"), folders);
        doc.insert(QStringLiteral("devices"), deviceArray);
        mDaemon.setConfig(doc);
    }

    // Alpha and Beta; Laptop and Phone.
    void holdsTwoOfEach() {
        holds({QStringLiteral("Alpha"), QStringLiteral("Beta")},
              {Daemon::DeviceEntry(kLaptop, QStringLiteral("Laptop")),
               Daemon::DeviceEntry(kPhone, QStringLiteral("Phone"))});
    }

    // Waits for the lists to show what the daemon holds and for the first status walk.
    static bool filled(const OpenWindow& window, int folders, int devices) {
        // Waits up to qWaitFor's default timeout. It needs the row counts, an idle folder status
        // check with an empty queue, and then a successful settle.
        return QTest::qWaitFor([&] {
                   return window->FoldersListBox->rowCount() == folders &&
                          window->DevicesContainer->DevicesListBox->rowCount() == devices &&
                          FolderStatusCheck::GetInstance()->state() == Corvel::States::Idle &&
                          FolderStatusCheck::GetInstance()->FoldersToCheck().isEmpty();
               }) &&
               settle();
    }

    int statusRequests() const {
        // Counts the folder status requests the daemon has recorded since its last clearRequests.
        return int(mDaemon.requestsTo(QStringLiteral("/rest/db/status")).size());
    }

    // The folders of the status requests, in the order asked.
    QStringList requestedFolders() const {
        QStringList folders;
        for (const StandIn::Request& request :
             mDaemon.requestsTo(QStringLiteral("/rest/db/status"))) {
            // Each status request names its folder in the "folder" query value.
            folders << request.queryValue(QStringLiteral("folder"));
        }
        return folders;
    }

    // mFolders is a temporary folder holding the configured and dropped folders, removed with the
    // test object.
    Daemon mDaemon;
    QTemporaryDir mFolders;
    std::unique_ptr<MainMenuBar> mMenuBar;
    // Taken when the test object is built, before any test switches palettes, so init can restore
    // the light palette.
    const QPalette mLightPalette = QApplication::palette();
};

CORVEL_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
