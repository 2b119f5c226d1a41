/*
 * Polls the daemon's folder statistics and runs the shared timer only while observers are
 * registered. The first registration starts it and a removal that leaves none stops it. Each reply
 * object goes to the observers unchanged, as a variant map.
 */
#include "polling/folderstats.h"

#include "daemon/daemonaddress.h"

namespace Corvel {

FolderStatsSocket* FolderStatsSocket::GetInstance() {
    return AppSingleton<FolderStatsSocket>::Get([] { return new FolderStatsSocket; });
}

FolderStatsSocket::FolderStatsSocket() : Poller(QStringLiteral("Corvel.FolderStatsSocket")) {}

void FolderStatsSocket::Check() {
    Poll({}, DaemonUrl(QStringLiteral("/rest/stats/folder")));
}

void FolderStatsSocket::ReadReply(const QJsonObject& reply) {
    NotifyObservers(reply.toVariantMap());
}

void FolderStatsSocket::RegisterObserver(ObserverInterface* observer) {
    if (!observer) {
        return;
    }
    Poller::RegisterObserver(observer);
    // Not restarted when it already runs: a second window must not put the first one's
    // next figures off.
    FolderStatsTimer* timer = FolderStatsTimer::GetInstance();
    if (!timer->isActive()) {
        timer->start();
    }
}

void FolderStatsSocket::RemoveObserver(ObserverInterface* observer) {
    Poller::RemoveObserver(observer);
    // The timer stops whenever the list is empty after removal, including when the removed
    // observer was never registered.
    if (Observers().isEmpty()) {
        FolderStatsTimer::GetInstance()->stop();
    }
}

void FolderStatsTimer::Event_Action() {
    FolderStatsSocket::GetInstance()->Check();
}

}  // namespace Corvel
