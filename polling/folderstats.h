#pragma once

#include "polling/pollingsocket.h"

namespace Corvel {

// Polls the daemon's per-folder statistics (GET /rest/stats/folder) for the open folder
// status windows, and only while one is registered: the first registration switches its
// timer on (the first request comes one period later), the removal of the last one
// switches it off. Each reply read to the end goes to every window as it came: one entry
// per folder ID with "lastScan" and "lastFile" ("filename", "at"). One request serves all
// windows. The request step writes no trace line.
class FolderStatsSocket : public Poller {
    Q_OBJECT

public:
    static FolderStatsSocket* GetInstance();
    // The program uses GetInstance; tests make their own.
    FolderStatsSocket();

    void Check();

    void RegisterObserver(ObserverInterface* observer) override;
    // Switches the timer off once no observer is left, also when this one was not there.
    void RemoveObserver(ObserverInterface* observer) override;

protected:
    void ReadReply(const QJsonObject& reply) override;
};

// Polls the folder statistics every 2000 ms while FolderStatsSocket has observers; made
// off, the socket switches it on and off.
class FolderStatsTimer
    : public SingletonPollingTimer<FolderStatsTimer, 2000, PollingTimer::Mode::Off> {
public:
    void Event_Action() override;
};

}  // namespace Corvel
