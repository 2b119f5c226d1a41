#pragma once

#include <QMainWindow>
#include <QPointer>

#include "core/app.h"

class Anchors;
class DevicesContainerControl;
class ListSearchField;
class ListView;
class MainNav;
class QAction;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;

// The window the user works in: the navigation toolbar over a page panel (devices,
// folders, an empty page and the invites page), the partner banner and the system status
// box. There is one at a time, reached through GetInstance.
//
// Closing it quits the program: the close box and File > Close ask the application to quit,
// and every quit the user asks for (these, File > Exit) asks this window's question once,
// before IsClosing is set. A refused quit leaves everything running; the daemon keeps
// running either way.
class MainWindow : public QMainWindow, public QuitQuestion {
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

    MainNav* MainToolbar;
    QStackedWidget* MainPagePanel;
    ListSearchField* FoldersSearchField;
    QLabel* FoldersSearchCanvas;
    QPushButton* FoldersAddButton;
    ListView* FoldersListBox;
    ListView* DeviceInvitesListBox;
    ListView* FolderInvitesListbox;
    DevicesContainerControl* DevicesContainer;
    QWidget* SystemStatusContainer;
    QLabel* Canvas1;
    QTimer* ForcedFolderStatusUpdatesTimer;
    // True only while LoadPanel sets the toolbar's pushed states.
    bool TogglingToolButtons = false;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void _CreateControls0();
    void AddMenuHandlers();
    void Event_Open();
    void MainToolbar_Action(QAction* item);
    void SetMenuIcons();
    void ToggleToolbarButtons(QAction* item);
    bool viewAction(QAction* item);

    Anchors* mFoldersPlaces = nullptr;
};
