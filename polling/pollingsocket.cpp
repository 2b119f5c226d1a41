/*
 * Implements the path every poll shares: Poll writes its trace line and sends a GET, and
 * Event_PageReceived narrows each reply down to parsed JSON before handing it to ReadDocument and
 * then ReadReply. Subclasses override those two methods to read fields and notify observers.
 * PollingTimer numbers the timers made in the process and forwards each tick to Event_Action.
 */
#include "polling/pollingsocket.h"

#include <QJsonParseError>
#include <utility>

#include "core/app.h"

namespace Corvel {

namespace {
// Counts every PollingTimer made; each constructor takes the next rank from it.
qint64 gTimersCreated = 0;
}  // namespace

PollingSocket::PollingSocket(QString traceName, QObject* parent)
    : DaemonSocket(parent), mTraceName(std::move(traceName)) {}

QString PollingSocket::StepTrace(QStringView step) const {
    return mTraceName + u'.' + step.toString() + QStringLiteral(" state = ") +
           QString::number(static_cast<qint64>(state()));
}

void PollingSocket::Poll(const QString& traceLine, const QString& url) {
    // The trace line is written even when the request is then dropped.
    if (!traceLine.isEmpty()) {
        Trace(traceLine);
    }
    if (App::isClosing() || state() == States::Busy) {
        return;
    }
    SetDaemonHeaders(DaemonHeaders::KeyOnly);
    Send(QStringLiteral("GET"), url);
}

void PollingSocket::Event_PageReceived(const QString&, qint64 status, const QByteArray& content) {
    // Written before any check, so a failed or unreadable reply still leaves a line.
    Trace(mTraceName + QStringLiteral(".PageReceived"));
    if (status != 200) {
        return;
    }
    // The parser takes UTF-8 only: bytes that are not valid UTF-8 fail it like bad JSON.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError) {
        return;
    }
    // A RuntimeException thrown while reading or notifying stops here, so it never reaches the
    // socket; the next tick polls again.
    try {
        ReadDocument(document);
    } catch (const RuntimeException&) {
        // Silently: the observers keep what they were last given.
    }
}

void PollingSocket::ReadDocument(const QJsonDocument& document) {
    if (document.isObject()) {
        ReadReply(document.object());
    }
}

void PollingSocket::ReadReply(const QJsonObject&) {}

void PollingSocket::Event_Error(const RuntimeException&) {
    Trace(mTraceName + QStringLiteral(".Error"));
}

void Poller::NotifyObservers(const QVariantMap& data) {
    NotifyUnlessClosing(data);
}

PollingTimer::PollingTimer(int periodMs, Mode mode, QObject* parent)
    : QTimer(parent), mCreationRank(++gTimersCreated) {
    setSingleShot(false);
    setInterval(periodMs);
    // The virtual call happens at tick time, so the derived class's override runs; a timer made
    // Off ticks only once someone starts it.
    connect(this, &QTimer::timeout, this, [this] { Event_Action(); });
    if (mode == Mode::Repeating) {
        start();
    }
}

qint64 PollingTimer::CreatedCount() {
    return gTimersCreated;
}

QString DumpDateText(const QDateTime& date) {
    return date.isValid() ? date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                          : QString();
}

}  // namespace Corvel
