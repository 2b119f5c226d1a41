#pragma once

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringView>
#include <QTimer>
#include <QVariantMap>

#include "core/appsingleton.h"
#include "core/observer.h"
#include "daemon/daemonsocket.h"

namespace Corvel {

// What every poll of the daemon shares.
//
// - A poll is one GET carrying the key in "x-api-key" (empty before the sign-in) and
//   nothing else. While one is in flight a new one is dropped, not queued, and nothing is
//   sent once the application is closing. The request has the socket's transfer timeout,
//   so a daemon that never answers cannot stop the polling.
// - Trace lines are named after the poller: "<name>.PageReceived" for every reply,
//   "<name>.Error" for a failure without a reply; the request steps write their own.
// - Only a reply with status 200 whose body is UTF-8 JSON is data. Anything else (an error
//   page, even one whose body is JSON; a cut or garbled body) is dropped without a word,
//   as is the rest of a reply whose reader meets a value it cannot read (readers throw
//   RuntimeException; what they stored before it stays).
// - No failure reaches an observer, the log or the user; the next tick simply polls again.
class PollingSocket : public DaemonSocket {
    Q_OBJECT

public:
    // The poller's name in trace lines, e.g. "Corvel.Status".
    const QString& traceName() const { return mTraceName; }

protected:
    explicit PollingSocket(QString traceName, QObject* parent = nullptr);

    // "Corvel.Status.Check state = 0": a request step's trace line with the current state.
    QString StepTrace(QStringView step) const;
    // Writes the trace line (none when empty), then sends GET url unless the application
    // is closing or a request is in flight.
    void Poll(const QString& traceLine, const QString& url);

    // A readable reply. The default hands a top-level object to ReadReply and drops any
    // other document.
    virtual void ReadDocument(const QJsonDocument& document);
    virtual void ReadReply(const QJsonObject& reply);

    void Event_PageReceived(const QString& url, qint64 status, const QByteArray& content) override;
    void Event_Error(const RuntimeException& error) override;

private:
    QString mTraceName;
};

// A poller that hands what it reads to its observers; silent once the application is
// closing. An observer's exception ends the notification and the reading of the reply.
// Like every daemon subject (DaemonSubject, which a poller cannot derive from, being a
// polling socket already), each notification ends in observersNotified.
class Poller : public PollingSocket, public SubjectInterface {
    Q_OBJECT

public:
    void NotifyObservers(const QVariantMap& data) override;

signals:
    void observersNotified(const QVariantMap& data);

protected:
    using PollingSocket::PollingSocket;
    void AfterNotifying(const QVariantMap& data) override { emit observersNotified(data); }
};

// The timer of a poll: repeating with its period from the moment it is made, or made off
// for its owner to switch on. Each tick calls Event_Action.
class PollingTimer : public QTimer {
    Q_OBJECT

public:
    enum class Mode { Off, Repeating };

    // What a tick does. Public, so that a test can tick without waiting.
    virtual void Event_Action() = 0;

    // How many polling timers this process has made, and the place of this one among them
    // (1 for the first), so that the order of the start-up can be checked.
    static qint64 CreatedCount();
    qint64 creationRank() const { return mCreationRank; }

protected:
    PollingTimer(int periodMs, Mode mode, QObject* parent = nullptr);

private:
    qint64 mCreationRank;
};

// The process-wide timer of an application-wide poll, made by its first GetInstance.
template <typename Self, int PeriodMs,
          PollingTimer::Mode InitialMode = PollingTimer::Mode::Repeating>
class SingletonPollingTimer : public PollingTimer {
public:
    static constexpr int kPeriodMs = PeriodMs;

    static Self* GetInstance() {
        return AppSingleton<Self>::Get([] { return new Self; });
    }

protected:
    SingletonPollingTimer() : PollingTimer(PeriodMs, InitialMode) {}
};

// A date as the pollers' text dumps show it: local time, "2024-03-05 14:07:09.250", the
// layout of the head of a log line; "" for no date.
QString DumpDateText(const QDateTime& date);

}  // namespace Corvel
