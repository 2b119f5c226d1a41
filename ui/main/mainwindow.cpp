/*
 * Builds and runs the main window as a single instance reached through GetInstance. The
 * constructor lays out a toolbar, a stacked panel with a devices page, a folders page, a blank
 * page and an invites page, a system status box and a banner, all placed by Anchors helpers.
 * Event_Open then creates the list controllers, registers the window with the polling sources and
 * shows the folders page. Update sends each observer notification, by its keys, to the status box
 * and the controllers. Toolbar and menu actions switch pages through LoadPanel, and closing the
 * window becomes a request to quit the application.
 */
#include "ui/main/mainwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>

#include "config/configuration.h"
#include "config/folder.h"
#include "core/app.h"
#include "core/extensions.h"
#include "core/identifiers.h"
#include "core/texts.h"
#include "polling/connections.h"
#include "polling/diskstatus.h"
#include "polling/errors.h"
#include "polling/events.h"
#include "polling/status.h"
#include "ui/common/columnpictures.h"
#include "ui/common/listsearchfield.h"
#include "ui/common/listview.h"
#include "ui/common/mainmenubar.h"
#include "ui/common/statusdots.h"
#include "ui/common/windowhooks.h"
#include "ui/invites/invitelists.h"
#include "ui/lists/activitytracker.h"
#include "ui/lists/devicelistcontroller.h"
#include "ui/lists/folderlistcontroller.h"
#include "ui/main/anchors.h"
#include "ui/main/devicescontainer.h"
#include "ui/main/mainnav.h"
#include "ui/main/mainpictures.h"
#include "ui/main/pagecontrols.h"
#include "ui/main/systemstatusbox.h"

namespace {

// A guarded pointer: it turns null once the window is destroyed, so GetInstance builds a new
// window and Existing returns null rather than a dangling pointer.
QPointer<MainWindow>& openWindow() {
    static QPointer<MainWindow> window;
    return window;
}

void trace(const QString& text) {
    Corvel::Trace(text);
}

// Where a page's controls are given in window coordinates: the page panel's corner.
constexpr QPoint kPanelOrigin(332, 20);
// With the origin at (332,20), the panel's right edge is at 632 and its bottom at 388 in window
// coordinates.
constexpr QSize kPanelSize(300, 368);
// Under 80 points high, so the banner is drawn with the name alone.
constexpr QSize kBannerSize(234, 74);

QString closingMessage() {
    //% "corvel interface is closing, but corvel will continue to transfer files "
    //% "and sync folders"
    return Corvel::Text(QT_TRID_NOOP("MainWindow.kClosingMessage"),
                        u"corvel interface is closing, but corvel will continue to transfer files "
                        u"and sync folders");
}

// Converts window coordinates to page coordinates by subtracting the panel corner. For example,
// onPage(456, 22, 176, 22) gives (124, 2) with the same size.
QRect onPage(int left, int top, int width, int height) {
    return QRect(QPoint(left, top) - kPanelOrigin, QSize(width, height));
}

}  // namespace

MainWindow* MainWindow::GetInstance() {
    // Creates the window on first use, and again after an earlier one was destroyed. The new
    // window has no parent.
    if (!openWindow()) {
        openWindow() = new MainWindow;
    }
    return openWindow();
}

// Never creates a window: returns null when none is open.
MainWindow* MainWindow::Existing() {
    return openWindow();
}

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      MainToolbar(new MainNav),
      MainPagePanel(new QStackedWidget),
      FoldersSearchField(MakeSearchField("FoldersSearchField")),
      FoldersSearchCanvas(MakeSearchCanvas("FoldersSearchCanvas")),
      FoldersAddButton(MakeAddButton("FoldersAddButton")),
      FoldersListBox(MakePageList("FoldersListBox", QStringLiteral("Folder"),
                                  QStringLiteral("Status"), QStringLiteral("*,45"))),
      DeviceInvitesListBox(MakePageList("DeviceInvitesListBox", QStringLiteral("Devices"),
                                        QStringLiteral("Accept"), QStringLiteral("*,60"))),
      FolderInvitesListbox(MakePageList("FolderInvitesListbox", QStringLiteral("Folders"),
                                        QStringLiteral("Accept"), QStringLiteral("*,60"))),
      DevicesContainer(new DevicesContainerControl),
      SystemStatusContainer(new SystemStatusContainerControl),
      Canvas1(new QLabel),
      ForcedFolderStatusUpdatesTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QString());
    if (const MainMenuBar* bar = MainMenuBar::instance()) {
        setMenuBar(bar->MakeBar());
    }
    _CreateControls0();
    AddMenuHandlers();

    // The size counts for the area under the toolbar, where the controls are placed.
    centralWidget()->setMinimumSize(kContentSize);
    // Starts at no less than the minimum size hint, which the central widget's minimum raises.
    resize(sizeHint().expandedTo(minimumSizeHint()));
    // Centres on the primary screen's full geometry. A 1920-wide screen and a 700-wide window give
    // a left edge of 610.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2,
             area.top() + (area.height() - height()) / 2);
    }

    // The toolbar opens before the window: it pushes Devices, the window then Folders.
    MainToolbar->Open();
    // Chosen once: a later change of appearance leaves the banner as it is.
    const QString banner = BannerPictureName(corvelApp && corvelApp->InDarkMode);
    // Asked for at 74 points high, so the picture carries no subtitle.
    Canvas1->setPixmap(MainWindowPicture(banner, kBannerSize));
    Canvas1->setProperty("pictureName", banner);
    // Runs inside the constructor, so the controllers, registrations and folders page are all
    // ready before the caller can show the window.
    Event_Open();
}

MainWindow::~MainWindow() {
    // The hooks are cleared first, so the shell cannot call into a window that is going away;
    // folderPauseStatusUpdate in particular holds a plain this pointer.
    WindowHooks& hooks = WindowHooks::GetInstance();
    hooks.folderPauseStatusUpdate = nullptr;
    hooks.reloadDeviceInvites = nullptr;
    hooks.reloadFolderInvites = nullptr;
    // Before the lists they draw into go with the window's children; the device invites
    // before the folder invites they refer to.
    DeviceInvitesController.reset();
    DevicesController.reset();
    FolderInvitesController.reset();
    FoldersController.reset();
}

void MainWindow::_CreateControls0() {
    addToolBar(Qt::TopToolBarArea, MainToolbar);
    // Every toolbar click arrives as actionTriggered and is sent to MainToolbar_Action.
    connect(MainToolbar, &QToolBar::actionTriggered, this, &MainWindow::MainToolbar_Action);

    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("MainContent"));
    setCentralWidget(central);
    // The rectangles placed on this helper are in window coordinates below the toolbar, given at
    // kContentSize.
    auto* places = new Anchors(central, kContentSize);
    using E = Anchors::Edge;
    constexpr int all = E::Left | E::Top | E::Right | E::Bottom;

    MainPagePanel->setObjectName(QStringLiteral("MainPagePanel"));
    // Anchored on all edges, so every page grows with the window.
    places->Place(MainPagePanel, QRect(kPanelOrigin, kPanelSize), all);
    auto* devicesPage = new QWidget;
    auto* foldersPage = new QWidget;
    auto* invitesPage = new QWidget;
    // This order fixes the stack indices: devices, folders, an unnamed blank page, then invites.
    // LoadPanel switches pages through DevicesPage, FoldersPage and InvitesPage, which must match
    // this order.
    for (QWidget* page : {devicesPage, foldersPage, new QWidget, invitesPage}) {
        MainPagePanel->addWidget(page);
    }

    // Kept as a member because adjustLinuxUI places the folders controls again through this same
    // helper.
    mFoldersPlaces = new Anchors(foldersPage, kPanelSize);
    mFoldersPlaces->Place(FoldersSearchField, onPage(456, 22, 176, 22),
                          E::Left | E::Top | E::Right);
    mFoldersPlaces->Place(FoldersSearchCanvas, onPage(424, 22, 20, 22), E::Left | E::Top);
    mFoldersPlaces->Place(FoldersAddButton, onPage(332, 22, 80, 22), E::Left | E::Top);
    FoldersListBox->setRowCount(0);
    // In page coordinates this is (0,34), 300 × 334, reaching the panel's 368-point bottom.
    mFoldersPlaces->Place(FoldersListBox, onPage(332, 54, 300, 334), all);

    auto* invitePlaces = new Anchors(invitesPage, kPanelSize);
    DeviceInvitesListBox->setToolTip(
        QStringLiteral("Click the + icon to accept the invitation and add this device."));
    FolderInvitesListbox->setToolTip(
        QStringLiteral("Click the + icon to accept the invitation and add this folder."));
    // The device invites list keeps its 176-point height and widens only. The folder invites list
    // below it starts at page y 192 and takes all growth downward.
    invitePlaces->Place(DeviceInvitesListBox, onPage(332, 20, 300, 176),
                        E::Left | E::Top | E::Right);
    invitePlaces->Place(FolderInvitesListbox, onPage(332, 212, 300, 176), all);

    auto* devicePlaces = new Anchors(devicesPage, kPanelSize);
    // Fills the whole page, (0,0) at 300 × 368.
    devicePlaces->Place(DevicesContainer, onPage(332, 20, 300, 368), all);

    SystemStatusContainer->setObjectName(QStringLiteral("SystemStatusContainer"));
    // Anchored left and top only: the status box keeps its size and place when the window is
    // resized.
    places->Place(SystemStatusContainer, QRect(20, 82, 300, 306), E::Left | E::Top);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setFocusPolicy(Qt::NoFocus);
    Canvas1->setAttribute(Qt::WA_TranslucentBackground);
    places->Place(Canvas1, QRect(QPoint(51, 7), kBannerSize), E::Left | E::Top);

    ForcedFolderStatusUpdatesTimer->setObjectName(QStringLiteral("ForcedFolderStatusUpdatesTimer"));
    // Each timeout asks the folders controller to refresh every folder's state.
    ForcedFolderStatusUpdatesTimer->setInterval(7777);
    connect(ForcedFolderStatusUpdatesTimer, &QTimer::timeout, this,
            &MainWindow::ForcedFolderStatusUpdatesTimer_Action);
    ForcedFolderStatusUpdatesTimer->start();

    InitPageHandlers();
}

void MainWindow::InitPageHandlers() {
    // The status column is painted from FolderDotName, which can also rewrite a row's stored
    // state.
    PaintColumnPictures(
        FoldersListBox,
        [this](int row) {
            const auto folder = FoldersListBox->RowItemAs<FolderListItem>(row);
            return folder ? FolderDotName(*folder) : QString();
        },
        StatusDotPicture, QSize(20, 20));
    // Dropped paths arrive through DropObject and are handled by FoldersListBox_DropObject.
    FoldersListBox->AcceptFileDrop();
    connect(FoldersListBox, &ListView::DropObject, this,
            [this](const QStringList& paths) { FoldersListBox_DropObject(paths); });
    connect(FoldersAddButton, &QPushButton::clicked, this, &MainWindow::FoldersAddButton_Action);

    // A click on the accept button of a row accepts its invite; the list then goes on
    // selecting the row as after any click.
    DeviceInvitesListBox->SetCellClick([this](int row, int column, const QPoint&) {
        // Column 1 is the Accept column. The controller check covers clicks that come before
        // InitListViews has built the controller.
        if (column == 1 && DeviceInvitesController) {
            DeviceInvitesController->DoRowAction(row);
        }
        return false;
    });
    FolderInvitesListbox->SetCellClick([this](int row, int column, const QPoint&) {
        // Same rule as the device invites: only the Accept column acts.
        if (column == 1 && FolderInvitesController) {
            FolderInvitesController->DoRowAction(row);
        }
        return false;
    });
    for (ListView* invites : {DeviceInvitesListBox, FolderInvitesListbox}) {
        // The accept icon is centred in its column.
        invites->SetColumnAlignment(1, Qt::AlignCenter);
        // Placed as the full-size button would be, drawn at three quarters of it.
        PaintColumnPictures(
            invites, [](int) { return AcceptIconName(corvelApp && corvelApp->InDarkMode); },
            [](const QString& name) { return MainWindowPicture(name); }, QSize(20, 20), 0.75);
    }
}

void MainWindow::Event_Open() {
    trace(QStringLiteral("MainWindow.Open"));
    // The controllers must exist before RegisterForUpdates, because the configuration request can
    // send notifications that Update passes to them.
    InitListViews();
    RegisterForUpdates();
    SetMenuIcons();
    // Folders is checked and its page loaded; LoadPanel also unchecks Devices, which the toolbar's
    // Open had checked.
    MainToolbar->FoldersItem->setChecked(true);
    LoadPanel(MainToolbar->FoldersItem);
    trace(QStringLiteral("exiting MainWindow.Open event") + Corvel::CR());
}

void MainWindow::InitListViews() {
    trace(QStringLiteral("MainWindow.InitListViews"));
    ListView* devices = DevicesContainer->DevicesListBox;
    // The window owns each controller, and both the search field and the list share it by raw
    // pointer. That is why the destructor resets the controllers before the views go.
    DevicesController = std::make_unique<DeviceListController>(devices);
    DevicesContainer->DevicesSearchField->setController(DevicesController.get());
    devices->setController(DevicesController.get());

    FoldersController = std::make_unique<FolderListController>(FoldersListBox);
    FoldersSearchField->setController(FoldersController.get());
    FoldersListBox->setController(FoldersController.get());

    // Folder and device events reach the lists from the tracker, pauses from the shell.
    if (App* app = corvelApp; app && app->Activity()) {
        app->Activity()->SetReceivers(FoldersController.get(), DevicesController.get());
    }
    // This hook captures a plain this pointer; the destructor clears it.
    WindowHooks::GetInstance().folderPauseStatusUpdate = [this](const QString& folderID,
                                                                bool paused) {
        FoldersController->PauseStatusUpdate(folderID, paused);
    };

    // The invite lists bind their views and load the pending invites at once. Ignoring a
    // device settles the folder invites it offered too.
    FolderInvitesController = std::make_unique<FoliteListController>(FolderInvitesListbox);
    DeviceInvitesController = std::make_unique<DeviteListController>(DeviceInvitesListBox);
    DeviceInvitesController->FolderInvitesController = FolderInvitesController.get();
    // The shell stores invites as the daemon reports them.
    WindowHooks& hooks = WindowHooks::GetInstance();
    // The guarded capture makes a call after the window is gone do nothing.
    hooks.reloadDeviceInvites = [window = QPointer<MainWindow>(this)] {
        if (window) {
            window->DeviceInvitesController->LoadInvites();
        }
    };
    hooks.reloadFolderInvites = [window = QPointer<MainWindow>(this)] {
        if (window) {
            window->FolderInvitesController->LoadInvites();
        }
    };
    // Once more a little later, for what the configuration settled meanwhile.
    InvitesLoadTimer = new QTimer(this);
    InvitesLoadTimer->setObjectName(QStringLiteral("InvitesLoadTimer"));
    InvitesLoadTimer->setSingleShot(true);
    // Fires once, five seconds after opening, and reloads both invite lists.
    InvitesLoadTimer->setInterval(5000);
    connect(InvitesLoadTimer, &QTimer::timeout, this, &MainWindow::reloadInvites);
    InvitesLoadTimer->start();
    // Runs a second after the delayed reload.
    QTimer::singleShot(6000, this, [] { corvelApp->SetInvitesIcon(); });

    // Nothing turns the forced status refresh on again: showing the folders page asks for
    // the folders' states instead.
    ForcedFolderStatusUpdatesTimer->stop();
}

void MainWindow::RegisterForUpdates() {
    trace(QStringLiteral("MainWindow.RegisterForUpdates"));
    Corvel::Configuration* configuration = Corvel::Configuration::GetInstance();
    // The window registers with every source before the configuration is requested, so the
    // notifications the request sets off reach it.
    configuration->RegisterObserver(this);
    trace(QStringLiteral("   -- after config, before events"));
    Corvel::Events::GetInstance()->RegisterObserver(this);
    trace(QStringLiteral("   -- after events, before rejectedEvents"));
    Corvel::RejectedEvents::GetInstance()->RegisterObserver(this);
    trace(QStringLiteral("   -- after rejectedEvents, before errors"));
    Corvel::Errors::GetInstance()->RegisterObserver(this);
    trace(QStringLiteral("   -- after errors, before connections"));
    Corvel::Connections::GetInstance()->RegisterObserver(this);
    trace(QStringLiteral("   -- after connections, before diskstatus"));
    Corvel::DiskStatus::GetInstance()->RegisterObserver(this);
    trace(QStringLiteral("   -- after diskStatus, before status"));
    Corvel::Status::GetInstance()->RegisterObserver(this);
    trace(QStringLiteral("   -- after status"));
    trace(QStringLiteral("   -- loading configuration"));
    configuration->RequestConfiguration();
    trace(QStringLiteral("exiting MainWindow.RegisterForUpdates"));
}

// Each key is handled on its own, and one notification can carry several keys.
void MainWindow::Update(const QVariantMap& notification) {
    trace(QStringLiteral("MainWindow.Update"));
    // Nothing updates widgets once the app has started closing.
    if (App::isClosing()) {
        return;
    }
    const auto has = [&notification](const char* key) {
        return notification.contains(QLatin1String(key));
    };
    if (has("inBandwidthTotal")) {
        SystemStatusContainer->SetDownloadRate(
            notification.value(QStringLiteral("inBandwidthTotal")).toString());
    }
    if (has("outBandwidthTotal")) {
        SystemStatusContainer->SetUploadRate(
            notification.value(QStringLiteral("outBandwidthTotal")).toString());
    }
    if (has("cpuPercent")) {
        SystemStatusContainer->SetCpu(notification.value(QStringLiteral("cpuPercent")).toDouble());
    }
    if (has("discoveryMethods") || has("discoveryErrors")) {
        // The status box is given the whole notification and picks out the discovery fields
        // itself.
        SystemStatusContainer->SetDiscovery(notification);
    }
    if (has("sys")) {
        SystemStatusContainer->SetRam(notification.value(QStringLiteral("sys")).toLongLong());
    }
    if (has("myID")) {
        // Stores this device's own identifier globally, for other code to read.
        Corvel::mMyID = notification.value(QStringLiteral("myID")).toString();
    }
    if (has("folders")) {
        // Every notification but the first rebuilds the rows without their state: on the
        // folders page ask for it at once, as choosing the page does, instead of showing
        // unknown dots until the next folder event. The first one starts its own check.
        const bool rebuild = FoldersController->Filled();
        FoldersController->Update(notification);
        if (rebuild && MainPagePanel->currentIndex() == FoldersPage) {
            FoldersController->ForceUpdateFolderStatuses();
        }
    }
    if (has("devices")) {
        // Both devices and connections go to the same Update with the whole notification. A
        // notification carrying both keys calls it twice.
        DevicesController->Update(notification);
    }
    if (has("connections")) {
        DevicesController->Update(notification);
    }
    if (has("errors")) {
        // Errors are handled by the folders controller.
        FoldersController->HandleErrors(notification);
    }
}

// Order matters. A folder that is currently syncing wins over any stored state, and its State is
// rewritten to Syncing so that later checks agree. States compare without regard to case.
// Examples: "idle" with InSync false gives yellow; an unknown state gives yellow if the folder is
// paused, otherwise gray.
QString MainWindow::FolderDotName(FolderListItem& item) {
    const auto is = [&item](QStringView state) {
        return item.State.compare(state, Qt::CaseInsensitive) == 0;
    };
    if (item.CurrentlySyncing()) {
        item.State = FolderStates::Syncing.toString();
        return QStringLiteral("circle20blue");
    }
    if (is(FolderStates::Syncing)) {
        return QStringLiteral("circle20blue");
    }
    if (is(FolderStates::Scanning)) {
        return QStringLiteral("circle20gray");
    }
    if (is(FolderStates::Idle)) {
        return item.InSync ? QStringLiteral("circle20green") : QStringLiteral("circle20yellow");
    }
    if (is(FolderStates::Error)) {
        return QStringLiteral("circle20red");
    }
    return item.Paused ? QStringLiteral("circle20yellow") : QStringLiteral("circle20gray");
}

QString MainWindow::AcceptIconName(bool dark) {
    // The dark look gets the light-stroked plus and the light look the dark-stroked one, so the
    // icon contrasts with its background.
    return dark ? QStringLiteral("plus20lt") : QStringLiteral("plus20dk");
}

void MainWindow::FoldersListBox_DropObject(const QStringList& paths) {
    // Only the first item of a drag counts.
    if (paths.isEmpty()) {
        return;
    }
    const QFileInfo dropped(paths.first());
    // Dropped files are ignored; only a folder can be added.
    if (!dropped.isDir()) {
        return;
    }
    App* app = corvelApp;
    if (!app) {
        return;
    }
    // The window comes to the front before the user is asked anything.
    app->BringWindowToFront(this);
    const QString path = dropped.absoluteFilePath();
    // The user can decline adding a folder that sits inside another one, and nothing is added
    // then.
    if (!Corvel::AskUserNestedFolder(path)) {
        return;
    }
    // With no hook set, an accepted drop does nothing further.
    if (const auto& open = WindowHooks::GetInstance().addDroppedFolder) {
        open(path);
    }
}

void MainWindow::FoldersAddButton_Action() {
    if (const auto& open = WindowHooks::GetInstance().addFolder) {
        open();
    }
}

void MainWindow::ForcedFolderStatusUpdatesTimer_Action() {
    FoldersController->ForceUpdateFolderStatuses();
}

void MainWindow::AddMenuHandlers() {
    // close() goes through closeEvent, so File > Close follows the same quit path as the window's
    // close button.
    MainMenuBar::BindWindowHandler(this, QStringLiteral("FileClose"), [this] {
        close();
        return true;
    });
    MainMenuBar::BindWindowHandler(this, QStringLiteral("viewDevices"),
                                   [this] { return viewAction(MainToolbar->DevicesItem); });
    MainMenuBar::BindWindowHandler(this, QStringLiteral("viewFolders"),
                                   [this] { return viewAction(MainToolbar->FoldersItem); });
    // No menu item carries this name today; the invites page stays out of reach.
    MainMenuBar::BindWindowHandler(this, QStringLiteral("viewInvites"),
                                   [this] { return viewAction(MainToolbar->InvitesItem); });
}

// Returns true to report the menu action as handled.
bool MainWindow::viewAction(QAction* item) {
    item->setChecked(true);
    LoadPanel(item);
    return true;
}

void MainWindow::MainToolbar_Action(QAction* item) {
    // Skipped while LoadPanel is checking the items itself, so that pass cannot start another page
    // load.
    if (!TogglingToolButtons) {
        LoadPanel(item);
    }
}

void MainWindow::reloadInvites() {
    DeviceInvitesController->LoadInvites();
    FolderInvitesController->LoadInvites();
}

void MainWindow::LoadPanel(QAction* item) {
    // A null item has an empty name: no page changes, but ToggleToolbarButtons still unchecks
    // every item.
    const QString name = item ? item->objectName() : QString();
    if (name == u"DevicesItem") {
        MainPagePanel->setCurrentIndex(DevicesPage);
    } else if (name == u"FoldersItem") {
        MainPagePanel->setCurrentIndex(FoldersPage);
        // The folders page asks for every folder's state each time it is shown.
        FoldersController->ForceUpdateFolderStatuses();
    } else if (name == u"InvitesItem") {
        // The invites are reloaded before the page becomes visible.
        reloadInvites();
        MainPagePanel->setCurrentIndex(InvitesPage);
    }
    TogglingToolButtons = true;
    ToggleToolbarButtons(item);
    TogglingToolButtons = false;
}

void MainWindow::ToggleToolbarButtons(QAction* item) {
    // Checks the given item and unchecks every other one.
    for (QAction* button : MainToolbar->Items()) {
        button->setChecked(button == item);
    }
}

QString MainWindow::ViewMenuPictureName(const QString& itemName, bool dark) {
    // Any name other than viewDevices gets the folders picture. For example, ("viewFolders", true)
    // gives "folders20lt".
    const QString base =
        itemName == u"viewDevices" ? QStringLiteral("devices20") : QStringLiteral("folders20");
    // Light strokes on a dark menu.
    return base + (dark ? QStringLiteral("lt") : QStringLiteral("dk"));
}

QString MainWindow::BannerPictureName(bool dark) {
    return dark ? QStringLiteral("mainwindowtidewelldk") : QStringLiteral("mainwindowtidewelllt");
}

void MainWindow::SetMenuIcons() {
    trace(QStringLiteral("MainWindow.SetMenuIcons"));
    if (MainMenuBar* bar = MainMenuBar::instance()) {
        const bool dark = corvelApp && corvelApp->InDarkMode;
        for (const QString& item : {QStringLiteral("viewDevices"), QStringLiteral("viewFolders")}) {
            bar->SetItemIcon(item, ViewMenuPictureName(item, dark));
        }
    }
}

// Shifts the top and changes the height of four folders-page controls, starting from their current
// design rectangles. The list goes from (0,34,300,334) to (0,42,300,326), keeping its bottom at
// 368, and the Add button from (0,2,80,22) to (0,0,80,34). Calling it again shifts them again,
// because DesignRect returns the rectangle placed last.
void MainWindow::adjustLinuxUI() {
    const struct {
        QWidget* control;
        int top;
        int height;
    } moves[] = {
        {FoldersListBox, 8, -8},
        {FoldersAddButton, -2, 12},
        {FoldersSearchField, 0, 8},
        {FoldersSearchCanvas, 0, 8},
    };
    using E = Anchors::Edge;
    for (const auto& move : moves) {
        QRect rect = mFoldersPlaces->DesignRect(move.control);
        rect.translate(0, move.top);
        rect.setHeight(rect.height() + move.height);
        // The edges are given again because Place replaces the whole entry; these match the ones
        // used in _CreateControls0.
        const int edges = move.control == FoldersListBox ? E::Left | E::Top | E::Right | E::Bottom
                          : move.control == FoldersSearchField ? E::Left | E::Top | E::Right
                                                               : E::Left | E::Top;
        mFoldersPlaces->Place(move.control, rect, edges);
    }
}

// Returns true to cancel the close. When the app is not yet quitting, the close is cancelled and a
// quit is started instead.
bool MainWindow::Event_CancelClose(bool appQuitting) {
    if (!appQuitting) {
        // The quit asks the question, once, whichever way it was started.
        if (App* app = corvelApp) {
            app->Quit(0);
        }
        return true;
    }
    App* app = corvelApp;
    if (!app) {
        // With no app, the close goes ahead.
        return false;
    }
    // The close is cancelled when ShowConfirm returns false.
    return !app->ShowConfirm(closingMessage(), QString(), QString(), Corvel::AlertType::Info);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A quit decided before (File > Exit) or by the question just asked closes the window;
    // a refused one leaves it open.
    if (App::isClosing() || !Event_CancelClose(false) || App::isClosing()) {
        event->accept();
    } else {
        event->ignore();
    }
}
