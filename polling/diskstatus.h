#pragma once

#include "core/observer.h"
#include "polling/pollingsocket.h"

namespace Corvel {

class Drive;

// Keeps the size and free space of every drive of the configuration (App::config) up to
// date, asking the system, not the daemon. It never notifies: whoever shows the figures
// reads them from the drive records when it needs them.
class DiskStatus : public SubjectInterface {
public:
    static DiskStatus* GetInstance();
    // The program uses GetInstance; tests make their own.
    DiskStatus() = default;

    // Traces "Corvel.DiskStatus.Check", then refreshes every drive, unless the application
    // is closing.
    void Check();
    // Writes the drive's totalSize, then its bytesFree. A drive without a path is left
    // alone; a path that names no volume changes nothing; one that cannot name a file at
    // all traces "ERROR: <reason> in Corvel.DiskStatus.GetDiskStats".
    void GetDiskStats(Drive& drive);

    // As every poller's: silent once the application is closing.
    void NotifyObservers(const QVariantMap& data) override;
};

// Refreshes the disk figures every 4953 ms.
class DiskStatusTimer : public SingletonPollingTimer<DiskStatusTimer, 4953> {
public:
    void Event_Action() override;
};

}  // namespace Corvel
