// The menu commands of the application object.

#include <QAction>
#include <QGuiApplication>

#include "app/aboutwindow.h"
#include "app/corvelapplication.h"
#include "app/deviceidwindow.h"
#include "config/configuration.h"
#include "core/identifiers.h"
#include "core/urlopener.h"
#include "core/webaddresses.h"
#include "daemon/systemcontroller.h"
#include "ui/common/windowhooks.h"

namespace {

// Calls the method on every configured folder, in order, looking at the count again before
// each step.
bool forEachFolder(Corvel::Configuration* config, void (Corvel::Folder::*method)()) {
    // With no configuration nothing is done, and the command still counts as run.
    if (!config) {
        return true;
    }
    for (qsizetype index = 0; index < config->folders.size(); ++index) {
        // The local copy keeps the folder alive through the call even if the list drops it
        // meanwhile.
        const std::shared_ptr<Corvel::Folder> folder = config->folders.at(index);
        ((*folder).*method)();
    }
    return true;
}

}  // namespace

// Called from the constructor. Each pair maps a menu item name to a command; a null command marks
// the one item, HelpFAQ, whose handler is built around the item's index instead.
void CorvelApplication::bindMenuHandlers() {
    using Command = bool (CorvelApplication::*)();
    const QList<std::pair<const char*, Command>> commands{
        {"ActionsAddcvignorefiles", &CorvelApplication::ActionsAddcvignorefiles_Action},
        {"ActionsPause", &CorvelApplication::ActionsPause_Action},
        {"ActionsRemoveFolderIcons", &CorvelApplication::ActionsRemoveFolderIcons_Action},
        {"ActionsRestart", &CorvelApplication::ActionsRestart_Action},
        {"ActionsSetFolderIcon", &CorvelApplication::ActionsSetFolderIcon_Action},
        {"ActionsTest", &CorvelApplication::ActionsTest_Action},
        {"emailDeviceID", &CorvelApplication::emailDeviceID_Action},
        {"HelpAbout", &CorvelApplication::HelpAbout_Action},
        {"HelpFAQ", nullptr},
        {"HelpSupport", &CorvelApplication::HelpSupport_Action},
        {"openAdminPortal", &CorvelApplication::openAdminPortal_Action},
        {"Preferences", &CorvelApplication::Preferences_Action},
        {"showDeviceID", &CorvelApplication::showDeviceID_Action},
        {"viewActivity", &CorvelApplication::viewActivity_Action},
    };
    for (const auto& [name, command] : commands) {
        const QString itemName = QLatin1String(name);
        if (command) {
            // A copy, not the binding itself: C++20 lets a lambda capture a structured binding,
            // clang 14 does not yet.
            mMenuBar->BindAppHandler(itemName,
                                     [this, handler = command] { return (this->*handler)(); });
            continue;
        }
        // The one handler that is handed its item's index.
        mMenuBar->BindAppHandler(itemName, [this, itemName] {
            // With no such item the index is 0; otherwise it is the item's data read as an
            // integer.
            const QAction* item = mMenuBar->Item(itemName);
            return HelpFAQ_Action(item ? item->data().toInt() : 0);
        });
    }
}

// Any caption other than exactly "Pause" sends a resume: with "Resume" showing, RequestResume goes
// out for Corvel::mMyID and the caption becomes "Pause".
bool CorvelApplication::ActionsPause_Action() {
    Corvel::SystemController* controller = Corvel::SystemController::GetInstance();
    QAction* pause = mMenuBar->Item(QStringLiteral("ActionsPause"));
    // The caption is the only record of the state; the daemon's own is not asked.
    if (pause->text() == u"Pause") {
        controller->RequestPause(Corvel::mMyID);
        pause->setText(QStringLiteral("Resume"));
    } else {
        controller->RequestResume(Corvel::mMyID);
        pause->setText(QStringLiteral("Pause"));
    }
    return true;
}

bool CorvelApplication::ActionsRestart_Action() {
    Corvel::SystemController::GetInstance()->RequestRestart();
    return true;
}

// Blocks until the dialog closes; since it deletes itself then, the next call shows a new one with
// the ID as it is at that time.
bool CorvelApplication::showDeviceID_Action() {
    winShowDeviceID::GetInstance()->exec();
    return true;
}

bool CorvelApplication::emailDeviceID_Action() {
    SendDeviceIdByEmail();
    return true;
}

bool CorvelApplication::Preferences_Action() {
    // Asked of the platform now: Shift held while the menu opened, then let go, does not count.
    advancedPrefsAvailable = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    // With no preferences hook set, the Shift state is still recorded and the command returns true
    // without opening anything.
    if (const auto& open = WindowHooks::GetInstance().preferences) {
        open();
    }
    return true;
}

bool CorvelApplication::HelpAbout_Action() {
    // A new dialog for each showing, destroyed on return, so the daemon's version is asked every
    // time.
    AboutWindow about;
    about.exec();
    return true;
}

// The FAQ and support items open the same page.
bool CorvelApplication::HelpFAQ_Action(int) {
    Corvel::UrlOpener::Open(SupportPageUrl());
    return true;
}

bool CorvelApplication::HelpSupport_Action() {
    Corvel::UrlOpener::Open(SupportPageUrl());
    return true;
}

// Opens the same portal address as the login error window's second button.
bool CorvelApplication::openAdminPortal_Action() {
    Corvel::UrlOpener::Open(QUrl(Corvel::kAdminPortalUrl()));
    return true;
}

QUrl CorvelApplication::SupportPageUrl() {
    return QUrl(QStringLiteral("https://support.corvel.example/"));
}

bool CorvelApplication::ActionsAddcvignorefiles_Action() {
    // These three commands differ only in the Folder method that forEachFolder calls on each
    // folder.
    return forEachFolder(config, &Corvel::Folder::writeIgnoredFilesList);
}

bool CorvelApplication::ActionsRemoveFolderIcons_Action() {
    return forEachFolder(config, &Corvel::Folder::RemoveCustomIcon);
}

bool CorvelApplication::ActionsSetFolderIcon_Action() {
    return forEachFolder(config, &Corvel::Folder::SetIconStandard);
}

bool CorvelApplication::ActionsTest_Action() {
    // eventWatcher is set only when the environment asked for it at start-up; otherwise the
    // command does nothing.
    if (eventWatcher) {
        eventWatcher->show();
    }
    return true;
}

bool CorvelApplication::viewActivity_Action() {
    // As with the preferences, nothing opens when no activity-window hook has been set.
    if (const auto& open = WindowHooks::GetInstance().activityWindow) {
        open();
    }
    return true;
}
