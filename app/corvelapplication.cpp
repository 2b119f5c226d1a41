#include "app/corvelapplication.h"

#include <QDir>
#include <QThread>

#include "app/loginentry.h"
#include "app/loginerrorwindow.h"
#include "app/partnerconfig.h"
#include "app/tidewellsetupwindow.h"
#include "config/configuration.h"
#include "config/device.h"
#include "core/extensions.h"
#include "daemon/daemonaddress.h"
#include "daemon/daemoninstaller.h"
#include "daemon/systemcontroller.h"
#include "devtools/eventwatcher.h"
#include "platform/paths.h"
#include "polling/inittimers.h"
#include "polling/status.h"
#include "signin/cognitologinwindow.h"
#include "ui/common/windowhooks.h"
#include "ui/dialogs/windowregistration.h"
#include "ui/folderstatus/folderstatuswindow.h"
#include "ui/lists/activitytracker.h"
#include "ui/lists/activitywindow.h"
#include "ui/main/mainwindow.h"
#include "ui/preferences/preferenceswindow.h"
#include "updater/checkentry.h"

CorvelApplication::CorvelApplication(int& argc, char** argv)
    : App(argc, argv),
      PauseBetweenChecks([] { QThread::msleep(100); }),
      mMenuBar(std::make_unique<MainMenuBar>()) {
    SetAlertPresenter(&mAlertPresenter);
    ActivityWindow::InstallOpenHook();
    RegisterDialogWindows(WindowHooks::GetInstance());
    FolderStatusWindow::Register(WindowHooks::GetInstance());
    RegisterPreferencesWindow(WindowHooks::GetInstance());
    // The client keeps the daemon running and synchronising with no window open (after the
    // login window, before the main window, or with every window closed); it ends through
    // Quit.
    setQuitOnLastWindowClosed(false);
    bindMenuHandlers();
}

CorvelApplication::~CorvelApplication() {
    delete eventWatcher.data();
    delete MainWindow::Existing();
    SetAlertPresenter(nullptr);
}

void CorvelApplication::Event_Open() {
    App::Event_Open();  // system log, application log, single instance, trace log, tracing on
    if (IsClosing) {
        return;  // another client runs and has come to the front
    }
    Corvel::InstallCorveld();
    Corvel::LaunchCorveld();  // and its 60-second watchdog
    doSetUpForWindowsOS();    // log rotation
    TidewellDeviceSetup();

    // The port is read once per run: a port changed in config.xml counts from the next start.
    Corvel::SetApiPort();
    Corvel::mHost = QStringLiteral("127.0.0.1");
    Corvel::mSSL = false;
    Corvel::mDebuggingEnabled = true;
    config = Corvel::Configuration::GetInstance();  // sends nothing yet
    InDarkMode = SystemInDarkMode();
    tracelog(QStringLiteral("App.Open -  v") + fullVersionString() + QStringLiteral(" (") +
             BuildDateTime.toLocalTime().toString(QStringLiteral("yyMMdd")) + u')');

    ShowLogin();  // whatever its outcome: closed without signing in, the key stays empty
    tracelog(QStringLiteral("login window closed"));

    // Before the main window and the polls: the tracker hears of every event, daemon error
    // and log entry first.
    mActivity = ActivityTracker::GetInstance();
    tracelog(QStringLiteral("App.Open -- initial Corvel.Status check"));
    Corvel::Status::GetInstance()->Check();
    tracelog(QStringLiteral("App.Open -- calling Corvel.InitTimers") + Corvel::CR());
    Corvel::InitTimers();

    ShowMainWindow();
    mMainWindowShown = true;
    OpenEventWatcherWhenAsked();

    TidewellSetup();
    // Without an address there is nobody to label the folder for: the set-up waits for a
    // start with a sign-in.
    if (!TidewellFolderExists && !emailAddress.isEmpty()) {
        SetUpTidewellFolder();
        tracelog(QStringLiteral("Restarting corveld to load new config.xml with Tidewell folder"));
        Corvel::SystemController::GetInstance()->RequestRestart();
    }
    tracelog(QStringLiteral("App.Open complete") + Corvel::CR());
}

void CorvelApplication::OpenEventWatcherWhenAsked() {
    if (qEnvironmentVariable("CORVEL_EVENT_WATCHER") != u"1") {
        return;
    }
    eventWatcher = new winEventWatcher;
    mMenuBar->Choose(QStringLiteral("ActionsTest"));
}

void CorvelApplication::ActivateFromSecondInstance() {
    if (QWidget* modal = activeModalWidget()) {
        BringWindowToFront(modal);
    } else if (mMainWindowShown) {
        ShowMainWindow();
    }
}

void CorvelApplication::ShowMainWindow() {
    MainWindow* window = MainWindow::GetInstance();
    window->show();
    BringWindowToFront(window);
}

QString CorvelApplication::configXmlPath() {
    const QString folder = supportFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("config.xml"));
}

void CorvelApplication::TidewellDeviceSetup() {
    TidewellDeviceID =
        Partner::ReadPartnerDeviceID(Platform::ResourceFile(QStringLiteral("twdevid")));
    initialDevice = TidewellDeviceID.isEmpty()
                        ? nullptr
                        : std::make_shared<Corvel::Device>(TidewellDeviceID, Partner::DeviceName());
    const QString path = configXmlPath();
    // On its first run the daemon, just launched, makes config.xml itself.
    if (path.isEmpty() || !Partner::WaitForFile(path, kConfigFileChecks, PauseBetweenChecks)) {
        return;
    }
    if (!TidewellDeviceID.isEmpty()) {
        Partner::AddPartnerDevice(path, TidewellDeviceID);
    }
}

void CorvelApplication::TidewellSetup() {
    const QString path = configXmlPath();
    if (emailAddress.isEmpty() || path.isEmpty()) {
        return;
    }
    switch (Partner::NameDevicesAndFindFolder(path, emailAddress, TidewellDeviceID)) {
        case Partner::Outcome::FolderExists:
            TidewellFolderExists = true;
            return;
        case Partner::Outcome::NoFile:
        case Partner::Outcome::Unchanged:
            return;
        case Partner::Outcome::Unusable:
            Log(QStringLiteral("config.xml could not be read as XML; the partner set-up waits for "
                               "the next start."),
                Corvel::LogLevels::Error);
            return;
        case Partner::Outcome::Written:
        case Partner::Outcome::WriteFailed:
            break;
    }
    tracelog(QStringLiteral("Restarting corveld to load new config.xml"));
    Corvel::SystemController::GetInstance()->RequestRestart();
}

void CorvelApplication::SetUpTidewellFolder() {
    TidewellSetupWindow window;
    window.exec();
}

void CorvelApplication::ShowLogin() {
    RunLoginWindow(
        [] {
            CognitoLoginWindow window;
            window.exec();
        },
        [this](const QString& message, bool showPortalButton) {
            ShowLoginErrorAlert(message, showPortalButton);
        });
}

void CorvelApplication::ShowLoginErrorAlert(const QString& message, bool showPortalButton) {
    RunLoginErrorWindow([&message, showPortalButton] {
        LoginErrorWindow window(Corvel::AlertType::Stop, message, showPortalButton);
        window.exec();
    });
}

void CorvelApplication::ZaziCheckForUpdates() {
    Zazi::CheckForUpdates(*this);
}

bool CorvelApplication::loadUpdateConfig() {
    return Zazi::LoadUpdateConfig(*this);
}

void CorvelApplication::ZaziShowUpdateResults() {
    Zazi::ShowUpdateResults(*this, Zazi::CommandLine());
}
