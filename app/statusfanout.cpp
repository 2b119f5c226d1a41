// News for the open folder status windows: folder completion, pause and device states.

#include "app/corvelapplication.h"
#include "config/configuration.h"
#include "core/exceptions.h"
#include "polling/eventitem.h"
#include "ui/common/folderstatuswindowinterface.h"
#include "ui/common/windowhooks.h"

namespace {

// A failure in one step is logged and the next step still runs, so one broken window does
// not keep the news from the others.
template <typename Step>
void guarded(const QString& context, Step step) {
    try {
        step();
    } catch (const Corvel::RuntimeException& error) {
        Corvel::LogWhenReady(Corvel::ExceptionDetails(context, error), Corvel::LogLevels::Error);
    }
}

// Each open status window that the filter takes, in order, under its own guard.
template <typename Takes, typename Serve>
void serveStatusWindows(App& app, Takes takes, Serve serve, const QString& context) {
    const QList<FolderStatusWindowInterface*> windows = app.FolderStatusWindows;
    for (FolderStatusWindowInterface* window : windows) {
        // One served before may have closed it; then it has left the list and may be gone.
        if (!app.FolderStatusWindows.contains(window)) {
            continue;
        }
        guarded(context, [&] {
            if (takes(*window)) {
                serve(*window);
            }
        });
    }
}

}  // namespace

void CorvelApplication::HandleFolderCompletionEvent(const Corvel::EventItem& event) {
    if (event.type != Corvel::EventTypes::FolderCompletion) {
        return;
    }
    const QVariantMap data = event.data ? event.data->toVariantMap() : QVariantMap();
    const QString folderID = data.value(QStringLiteral("folder")).toString();
    serveStatusWindows(
        *this,
        [&](const FolderStatusWindowInterface& window) { return window.folderID() == folderID; },
        [&](FolderStatusWindowInterface& window) { window.UpdateFolderCompletion(data); },
        QStringLiteral("Error passing a folder completion to a folder status window"));
}

void CorvelApplication::PauseOrResumeFolder(const QString& folderID, bool paused) {
    guarded(QStringLiteral("Error setting the pause of a folder"),
            [&] { Corvel::AppConfiguration().SetFolderPause(folderID, paused); });
    serveStatusWindows(
        *this,
        [&](const FolderStatusWindowInterface& window) { return window.folderID() == folderID; },
        [&](FolderStatusWindowInterface& window) { window.setPausedStatus(paused); },
        QStringLiteral("Error passing the pause of a folder to a folder status window"));
    guarded(QStringLiteral("Error passing the pause of a folder to the folder list"), [&] {
        if (const auto& update = WindowHooks::GetInstance().folderPauseStatusUpdate) {
            update(folderID, paused);
        }
    });
}

void CorvelApplication::updateDeviceStatusAppWide(const QString& deviceID, const QString& status) {
    serveStatusWindows(
        *this, [](const FolderStatusWindowInterface&) { return true; },
        [&](FolderStatusWindowInterface& window) { window.updateDeviceStatus(deviceID, status); },
        QStringLiteral("Error passing a device status to a folder status window"));
}
