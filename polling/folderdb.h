#pragma once

#include <QPointer>

#include "polling/folderstatusview.h"
#include "polling/pollingsocket.h"

namespace Corvel {

// One of the two polls a folder status window keeps on its folder's database: made, owned
// and released by the window, one pair per window. They are sockets only: each readable
// reply goes straight to their window, nothing registers with them, and once the window is
// gone they send nothing. The folder ID is percent-encoded in the query: it comes from
// peers.
class FolderDBSocket : public PollingSocket {
    Q_OBJECT

public:
    // Traces "<name>.Check state = " and the state, then polls unless the window is gone or
    // wants nothing now.
    void Check();

    const FolderStatusViewRef win;

protected:
    FolderDBSocket(QString traceName, FolderStatusView* window, QObject* parent);

    virtual bool Wanted(const FolderStatusView& window) const;
    virtual QString Url(const QString& folderID) const = 0;
    virtual void HandOver(FolderStatusView& window, const QVariantMap& reply) = 0;

    void ReadReply(const QJsonObject& reply) final;
};

// GET /rest/db/status?folder=<ID>; each readable reply goes to UpdateStateNumbers.
class FolderDBStatusSocket : public FolderDBSocket {
    Q_OBJECT

public:
    explicit FolderDBStatusSocket(FolderStatusView* window, QObject* parent = nullptr);

protected:
    QString Url(const QString& folderID) const override;
    void HandOver(FolderStatusView& window, const QVariantMap& reply) override;
};

// GET /rest/db/need?folder=<ID>&page=1&perpage=100, never a further page; each readable
// reply goes to HandleDBNeedUpdate. Asks nothing while the window's folder is in sync.
class FolderDBNeedSocket : public FolderDBSocket {
    Q_OBJECT

public:
    explicit FolderDBNeedSocket(FolderStatusView* window, QObject* parent = nullptr);

protected:
    bool Wanted(const FolderStatusView& window) const override;
    QString Url(const QString& folderID) const override;
    void HandOver(FolderStatusView& window, const QVariantMap& reply) override;
};

// Polls the socket in dbStatusSocket every 3000 ms from the moment it is made.
class FolderDBStatusTimer : public PollingTimer {
    Q_OBJECT

public:
    static constexpr int kPeriodMs = 3000;

    explicit FolderDBStatusTimer(QObject* parent = nullptr);
    void Event_Action() override;

    QPointer<FolderDBStatusSocket> dbStatusSocket;
};

// Polls the socket in socket every 2111 ms from the moment it is made; the folder status
// window sets kWindowPeriodMs right after making it.
class FolderDBNeedTimer : public PollingTimer {
    Q_OBJECT

public:
    static constexpr int kPeriodMs = 2111;
    static constexpr int kWindowPeriodMs = 2000;

    explicit FolderDBNeedTimer(QObject* parent = nullptr);
    void Event_Action() override;

    QPointer<FolderDBNeedSocket> socket;
};

}  // namespace Corvel
