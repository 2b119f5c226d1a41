#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include "daemon/daemonsubject.h"

namespace Corvel {

// Asks the daemon whether the configuration it was last given is in effect
// (GET /rest/system/config/insync): in sync, the configuration is fetched again; not in
// sync, the daemon is asked to restart. A check that fails without a readable answer
// reaches the observers (the configuration) as the error dictionary. Everything else it
// has to say goes to the debug output only.
class ConfigurationSync : public DaemonSubject {
    Q_OBJECT

public:
    static ConfigurationSync* GetInstance();

    // Silent while the application is closing.
    void NotifyObservers(const QVariantMap& data) override;

    // Sends a check unless the application is closing. One asked for while a check is in
    // flight follows once that one has been answered, so a post the daemon took while the
    // previous check was on its way gets a check of its own.
    virtual void RequestInsync();

    // Built at the first check and kept for the run.
    QString GetUrl();

    void ParseInSyncRequest(qint64 status, const QByteArray& content);

    static QString kInvalidResponseReturned();
    static QString kRequestForInsyncFailed();

protected:
    ConfigurationSync() = default;

    void Event_PageReceived(const QString& url, qint64 status, const QByteArray& content) override;
    void Event_Error(const RuntimeException& error) override;

private:
    void sendPendingCheck();

    QString mUrl;
    bool mCheckPending = false;
};

}  // namespace Corvel
