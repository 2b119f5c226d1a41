#pragma once

#include <QUrl>
#include <functional>
#include <memory>

#include "core/app.h"
#include "ui/common/mainmenubar.h"
#include "ui/common/widgetalertpresenter.h"

// The program's application object: the start-up sequence and the members only the
// application shell uses.
class CorvelApplication final : public App {
    Q_OBJECT

public:
    CorvelApplication(int& argc, char** argv);
    ~CorvelApplication() override;

    // The start-up sequence, in its fixed order: logs and the single-instance check, the
    // daemon's settings file and launch with its watchdog, log rotation, the partner device,
    // the daemon's address, the configuration, sign-in, polling, the main window, and the
    // partner folder.
    void Event_Open() override;
    void ShowLogin() override;
    void ShowLoginErrorAlert(const QString& message, bool showPortalButton) override;

    // With CORVEL_EVENT_WATCHER=1 in the environment, makes the developer's event watcher,
    // keeps it in eventWatcher and runs "ActionsTest", which shows it. Otherwise nothing: no
    // tracker exists and nothing is written to Documents.
    void OpenEventWatcherWhenAsked();

    void ActivateFromSecondInstance() override;
    // Makes the main window on first use, shows it and brings it to the front.
    void ShowMainWindow() override;

    // The partner device before sign-in: reads the partner's ID, waits for the daemon to
    // have made config.xml (up to 30 looks, PauseBetweenChecks apart) and adds the partner
    // device entry when it is missing. Ends quietly on any failure.
    void TidewellDeviceSetup();
    // After sign-in: looks for the partner folder (TidewellFolderExists) and names the user's
    // devices with the signed-in address; when it changed a name without finding the folder,
    // writes config.xml and asks the daemon to restart. Nothing while the address is empty.
    void TidewellSetup();
    // Shows the partner set-up window modally; returns once it has closed.
    void SetUpTidewellFolder();

    static constexpr int kConfigFileChecks = 30;
    // Between two looks for config.xml: 0.1 s. Tests replace it so that they never sleep.
    std::function<void()> PauseBetweenChecks;

    // --- Menu commands, bound by item name when the application is made; each answers
    // true once it has run to its end. ---

    // Pause or resume this device as the pause item's caption says, and flip the caption at
    // once, whether or not the system controller could send the request.
    bool ActionsPause_Action();
    bool ActionsRestart_Action();
    bool showDeviceID_Action();
    bool emailDeviceID_Action();
    // Records whether Shift is held now, then opens the preferences.
    bool Preferences_Action();
    bool HelpAbout_Action();
    // The support page; the FAQ item's index is not used.
    bool HelpFAQ_Action(int index);
    bool HelpSupport_Action();
    bool openAdminPortal_Action();
    // Commands without a menu item: the folder maintenance commands (each walks the
    // configuration's folders in order), the event watcher and a new activity window.
    bool ActionsAddcvignorefiles_Action();
    bool ActionsRemoveFolderIcons_Action();
    bool ActionsSetFolderIcon_Action();
    bool ActionsTest_Action();
    bool viewActivity_Action();

    // The support web page that the Help menu opens.
    static QUrl SupportPageUrl();

    // --- Invites and the fan-out to the folder status windows (see App). ---

    void HandleDeviceInvite(const Corvel::EventItem& event) override;
    void HandleFolderInvite(const Corvel::EventItem& event) override;
    void HandleFolderCompletionEvent(const Corvel::EventItem& event) override;
    void DeleteDeviceInvite(const QString& deviceID) override;
    void DeleteFolderInvite(const QString& folderID, const QString& deviceID) override;
    void AcceptDeviceInvite(const std::shared_ptr<DeviceInvite>& invite) override;
    void AcceptFolderInvite(const std::shared_ptr<FolderInvite>& invite) override;
    void PauseOrResumeFolder(const QString& folderID, bool paused) override;
    void updateDeviceStatusAppWide(const QString& deviceID, const QString& status) override;

    void ZaziCheckForUpdates() override;
    bool loadUpdateConfig() override;
    void ZaziShowUpdateResults() override;

private:
    void bindMenuHandlers();
    QString configXmlPath();

    WidgetAlertPresenter mAlertPresenter;
    // Made before start-up, for every window that shows the menu bar.
    std::unique_ptr<MainMenuBar> mMenuBar;
    bool mMainWindowShown = false;
};
