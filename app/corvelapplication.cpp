#include "app/corvelapplication.h"

#include "app/loginentry.h"
#include "app/loginerrorwindow.h"
#include "config/configuration.h"
#include "daemon/daemonaddress.h"
#include "daemon/daemoninstaller.h"
#include "signin/cognitologinwindow.h"
#include "ui/lists/activitytracker.h"
#include "ui/lists/activitywindow.h"

CorvelApplication::CorvelApplication(int& argc, char** argv)
    : App(argc, argv), mMenuBar(std::make_unique<MainMenuBar>()) {
    SetAlertPresenter(&mAlertPresenter);
    ActivityWindow::InstallOpenHook();
}

CorvelApplication::~CorvelApplication() {
    SetAlertPresenter(nullptr);
}

void CorvelApplication::Event_Open() {
    App::Event_Open();  // system log, application log, trace log
    tracelog(QStringLiteral("App.Event_Open"));

    Corvel::InstallCorveld();
    Corvel::LaunchCorveld();
    doSetUpForWindowsOS();

    // The port is read once per run: a port changed in config.xml counts from the next start.
    Corvel::SetApiPort();
    Corvel::mHost = QStringLiteral("127.0.0.1");
    Corvel::mSSL = false;

    Corvel::mDebuggingEnabled = true;
    config = Corvel::Configuration::GetInstance();

    // Before the main window and the polls: the tracker hears of every event, daemon error
    // and log entry first.
    ActivityTracker::GetInstance();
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
