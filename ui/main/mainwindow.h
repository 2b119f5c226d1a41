#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QVariantMap>
#include <memory>

#include "core/app.h"
#include "core/observer.h"

class Anchors;
class DeviceListController;
class DevicesContainerControl;
class DeviteListController;
class FoliteListController;
class FolderListController;
class FolderListItem;
class ListSearchField;
class ListView;
class MainNav;
class QAction;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class SystemStatusContainerControl;

// The window the user works in: the navigation toolbar over a page panel (devices,
// folders, an empty page and the invites page), the partner banner and the system status
// box. There is one at a time, reached through GetInstance.
//
// Opening binds the folder and device lists to their controllers (which the activity
// tracker also feeds), registers with the configuration and the six polls and asks for the
// configuration, whose first notification fills both lists. From then on Update routes every
// notification by its keys until the program quits; the window never leaves its subjects.
//
// Closing it quits the program: the close box and File > Close ask the application to quit,
// and every quit the user asks for (these, File > Exit) asks this window's question once,
// before IsClosing is set. A refused quit leaves everything running; the daemon keeps
// running either way.
class MainWindow : public QMainWindow, public QuitQuestion, public Corvel::ObserverInterface {
    Q_OBJECT

public:
    // The central area under the toolbar at its smallest, which the controls' places count on.
    static constexpr QSize kContentSize{652, 408};
    // Pages of MainPagePanel.
    enum Page { DevicesPage = 0, FoldersPage = 1, EmptyPage = 2, InvitesPage = 3 };

    // The open main window, made (and opened, not shown) when there is none.
    static MainWindow* GetInstance();
    // The open main window, or null: asks without making one.
    static MainWindow* Existing();

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The close question. Not quitting (the user closed the window): asks the application
    // to quit and refuses, so the quit's question decides. Quitting: asks the user whether
    // to close the interface; true refuses.
    bool Event_CancelClose(bool appQuitting) override;

    // A notification of a subject the window registered with, routed by its keys: the
    // rates, "cpuPercent", "sys" and the discovery keys to the status box, "myID" to
    // Corvel::mMyID, "folders" to the folder list (a rebuild while the folders page is
    // shown asks for every folder's status again), "devices" and "connections"
    // to the device list, "errors" to the folder list's error states. Other keys
    // ("events", "error") change nothing, and nothing changes once the program is closing.
    void Update(const QVariantMap& notification) override;

    // Shows the page of the tool item ("DevicesItem", "FoldersItem", "InvitesItem"; any
    // other item selects nothing) and pushes that item alone on the toolbar.
    void LoadPanel(QAction* item);
    // Moves the adjustable folders page controls by the fixed amounts some platforms'
    // control metrics need.
    void adjustLinuxUI();

    // The pictures chosen by appearance: of the View menu's Devices and Folders items, and
    // of the banner.
    static QString ViewMenuPictureName(const QString& itemName, bool dark);
    static QString BannerPictureName(bool dark);
    // The status dot of a folder row. A folder that synced in the last 30 seconds is
    // blue and its State becomes "syncing", which keeps it blue until the daemon tells
    // another state.
    static QString FolderDotName(FolderListItem& item);
    // The invite lists' accept button: light strokes in the dark appearance.
    static QString AcceptIconName(bool dark);

    // Files and folders dropped on the folder list, in the order of the drag: the first,
    // when it is a folder, goes to the add-folder window, after the questions about
    // folders nested in configured ones.
    void FoldersListBox_DropObject(const QStringList& paths);
    // The add-folder window with nothing chosen; the button stays disabled.
    void FoldersAddButton_Action();
    // The forced folder-status refresh; its timer stays off.
    void ForcedFolderStatusUpdatesTimer_Action();

    MainNav* MainToolbar;
    QStackedWidget* MainPagePanel;
    ListSearchField* FoldersSearchField;
    QLabel* FoldersSearchCanvas;
    QPushButton* FoldersAddButton;
    ListView* FoldersListBox;
    ListView* DeviceInvitesListBox;
    ListView* FolderInvitesListbox;
    DevicesContainerControl* DevicesContainer;
    SystemStatusContainerControl* SystemStatusContainer;
    QLabel* Canvas1;
    QTimer* ForcedFolderStatusUpdatesTimer;
    // The lists' controllers, made when the window opens and kept until it goes.
    std::unique_ptr<DeviceListController> DevicesController;
    std::unique_ptr<FolderListController> FoldersController;
    // The invite lists' controllers, loaded when made and again by InvitesLoadTimer, when the
    // invites page is chosen and when the shell stores an invite (WindowHooks).
    std::unique_ptr<FoliteListController> FolderInvitesController;
    std::unique_ptr<DeviteListController> DeviceInvitesController;
    // Single shot, 5000 ms after the window opened: both invite lists load once more.
    QTimer* InvitesLoadTimer = nullptr;
    // True only while LoadPanel sets the toolbar's pushed states.
    bool TogglingToolButtons = false;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void _CreateControls0();
    void AddMenuHandlers();
    void Event_Open();
    void InitListViews();
    void RegisterForUpdates();
    void InitPageHandlers();
    void MainToolbar_Action(QAction* item);
    void SetMenuIcons();
    void ToggleToolbarButtons(QAction* item);
    bool viewAction(QAction* item);
    // Both invite lists from the pending invites, the device invites first.
    void reloadInvites();

    Anchors* mFoldersPlaces = nullptr;
};
