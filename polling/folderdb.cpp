/*
 * Implements the per-window database polls and the timers that drive them. Each timer tick calls
 * Check on its socket when the QPointer still holds one. Check finds the window through win, asks
 * Wanted, builds the URL from the window's folder ID and polls. ReadReply hands the reply back to
 * the same window as a variant map through HandOver, checking win again because the window may be
 * gone by the time the reply arrives.
 */
#include "polling/folderdb.h"

#include <utility>

#include "core/app.h"
#include "daemon/daemonaddress.h"

namespace Corvel {

FolderDBSocket::FolderDBSocket(QString traceName, FolderStatusView* window, QObject* parent)
    : PollingSocket(std::move(traceName), parent), win(window) {}

void FolderDBSocket::Check() {
    const QString line = StepTrace(u"Check");
    const FolderStatusView* window = win.get();
    // Without a window, or when the window wants nothing, the step is only traced and no request
    // is made.
    if (!window || !Wanted(*window)) {
        Trace(line);
        return;
    }
    Poll(line, Url(window->folderID()));
}

// The base polls whenever a window exists; only the need socket narrows this.
bool FolderDBSocket::Wanted(const FolderStatusView&) const {
    return true;
}

void FolderDBSocket::ReadReply(const QJsonObject& reply) {
    if (FolderStatusView* window = win.get()) {
        // With the window gone, the reply is dropped without further action.
        HandOver(*window, reply.toVariantMap());
    }
}

FolderDBStatusSocket::FolderDBStatusSocket(FolderStatusView* window, QObject* parent)
    : FolderDBSocket(QStringLiteral("Corvel.FolderDBStatusSocket"), window, parent) {}

QString FolderDBStatusSocket::Url(const QString& folderID) const {
    return DaemonUrl(QStringLiteral("/rest/db/status"), {{QStringLiteral("folder"), folderID}});
}

void FolderDBStatusSocket::HandOver(FolderStatusView& window, const QVariantMap& reply) {
    window.UpdateStateNumbers(reply);
}

FolderDBNeedSocket::FolderDBNeedSocket(FolderStatusView* window, QObject* parent)
    : FolderDBSocket(QStringLiteral("Corvel.FolderDBNeedSocket"), window, parent) {}

bool FolderDBNeedSocket::Wanted(const FolderStatusView& window) const {
    return !window.folderIsSynced();
}

QString FolderDBNeedSocket::Url(const QString& folderID) const {
    return DaemonUrl(QStringLiteral("/rest/db/need"),
                     {{QStringLiteral("folder"), folderID},
                      {QStringLiteral("page"), QStringLiteral("1")},
                      {QStringLiteral("perpage"), QStringLiteral("100")}});
}

void FolderDBNeedSocket::HandOver(FolderStatusView& window, const QVariantMap& reply) {
    window.HandleDBNeedUpdate(reply);
}

FolderDBStatusTimer::FolderDBStatusTimer(QObject* parent)
    : PollingTimer(kPeriodMs, Mode::Repeating, parent) {}

void FolderDBStatusTimer::Event_Action() {
    // A QPointer becomes null once the socket is destroyed, so a later tick does nothing instead
    // of reaching a freed object.
    if (dbStatusSocket) {
        dbStatusSocket->Check();
    }
}

FolderDBNeedTimer::FolderDBNeedTimer(QObject* parent)
    : PollingTimer(kPeriodMs, Mode::Repeating, parent) {}

void FolderDBNeedTimer::Event_Action() {
    if (socket) {
        socket->Check();
    }
}

}  // namespace Corvel
