#pragma once

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStringList>
#include <QtTest>

#include "core/app.h"
#include "core/observer.h"
#include "daemon/daemonsocket.h"
#include "polling/folderstatusview.h"
#include "tests/support/standin/daemon.h"
#include "tests/support/standinaddress.h"
#include "tests/support/tracelog.h"

namespace PollingTestSupport {

// Records what a poller hands on: as an observer (Update) and as a folder status window
// (the two database replies), in one list, tagged by the way it came.
class Sink : public Corvel::FolderStatusView {
public:
    struct Received {
        QString way;  // "Update", "UpdateStateNumbers" or "HandleDBNeedUpdate"
        QVariantMap data;
        bool operator==(const Received&) const = default;
    };
    QList<Received> received;
    QString folder = QStringLiteral("default");
    bool synced = false;

    void Update(const QVariantMap& data) override {
        received.append({QStringLiteral("Update"), data});
    }
    QString folderID() const override { return folder; }
    bool folderIsSynced() const override { return synced; }
    void UpdateStateNumbers(const QVariantMap& status) override {
        received.append({QStringLiteral("UpdateStateNumbers"), status});
    }
    void HandleDBNeedUpdate(const QVariantMap& neededFiles) override {
        received.append({QStringLiteral("HandleDBNeedUpdate"), neededFiles});
    }

    QVariantMap last() const { return received.isEmpty() ? QVariantMap() : received.last().data; }
};

// The trace log of the test process, from the moment it is opened, read by its texts (the
// part after the timestamp and the tab).
class TraceReader {
public:
    bool open() {
        mSeen = 0;
        return TestSupport::TraceLog::Start();
    }

    // The lines written since the last call.
    QStringList take() {
        const QStringList lines = TestSupport::TraceLog::Lines();
        const QStringList added = lines.mid(mSeen);
        mSeen = lines.size();
        return added;
    }

private:
    qsizetype mSeen = 0;
};

// The stand-in as the pollers' daemon.
class DaemonFixture {
public:
    bool start() {
        if (!TestSupport::UseStandIn(daemon)) {
            return false;
        }
        daemon.clearRequests();
        daemon.clearScripts();
        return true;
    }

    // The next request to the path is answered with this status and body.
    void answer(const QString& path, const QByteArray& body, int status = 200) {
        daemon.script("GET", path, {.status = status, .body = body});
    }
    void answer(const QString& path, const QJsonObject& body) {
        answer(path, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

    StandIn::Daemon daemon;
};

// Waits until the socket, which has just sent, has handled the reply or the failure.
inline bool settled(const Corvel::DaemonSocket& socket) {
    if (socket.state() != Corvel::States::Busy) {
        return false;
    }
    const QSignalSpy replies(&socket, &Corvel::DaemonSocket::replyHandled);
    const QSignalSpy failures(&socket, &Corvel::DaemonSocket::failureHandled);
    return QTest::qWaitFor([&] { return !replies.isEmpty() || !failures.isEmpty(); }, 10000);
}

}  // namespace PollingTestSupport
