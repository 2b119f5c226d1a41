/*
 * Refreshes the total and free byte counts of the configured drives from the volumes their paths
 * lie on. Check walks a copy of the configuration's drive list and calls GetDiskStats for each
 * drive. GetDiskStats asks Platform::VolumeOf for the volume and writes the sizes onto the shared
 * Drive record.
 */
#include "polling/diskstatus.h"

#include "config/configuration.h"
#include "config/drive.h"
#include "core/app.h"
#include "platform/volumes.h"

namespace Corvel {

DiskStatus* DiskStatus::GetInstance() {
    return AppSingleton<DiskStatus>::Get([] { return new DiskStatus; });
}

void DiskStatus::Check() {
    Trace(QStringLiteral("Corvel.DiskStatus.Check"));
    App* app = App::instance();
    // Nothing is read while the app is missing, closing, or has no configuration.
    if (!app || app->IsClosing || !app->config) {
        return;
    }
    // A copy of the list: the drives are shared, so the records themselves are refreshed.
    const QList<std::shared_ptr<Drive>> drives = app->config->drives;
    for (const auto& drive : drives) {
        if (drive) {
            GetDiskStats(*drive);
        }
    }
}

void DiskStatus::GetDiskStats(Drive& drive) {
    // An empty path is skipped, and the drive keeps the sizes it had before.
    if (drive.path.isEmpty()) {
        return;
    }
    QString errorText;
    const std::optional<Platform::Volume> volume = Platform::VolumeOf(drive.path, &errorText);
    // With no volume found, the previous sizes stay. A trace line is written only when VolumeOf
    // set an error text.
    if (!volume) {
        if (!errorText.isEmpty()) {
            Trace(QStringLiteral("ERROR: ") + errorText +
                  QStringLiteral(" in Corvel.DiskStatus.GetDiskStats"));
        }
        return;
    }
    drive.totalSize = volume->totalSize;
    drive.bytesFree = volume->bytesFree;
}

void DiskStatus::NotifyObservers(const QVariantMap& data) {
    // Observers get nothing once the app is closing.
    NotifyUnlessClosing(data);
}

void DiskStatusTimer::Event_Action() {
    DiskStatus::GetInstance()->Check();
}

}  // namespace Corvel
