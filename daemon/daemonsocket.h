#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <utility>

#include "core/exceptions.h"
#include "core/secrets.h"  // WriteDebugLine, which every reply handler uses

class QNetworkAccessManager;
class QNetworkReply;

namespace Corvel {

// A socket's request state.
enum class States : qint64 {
    Idle = 0,
    Busy = 1,  // a request is in flight
};

// The header sets the daemon expects.
enum class DaemonHeaders {
    KeyAndJson,  // X-API-Key, Accept and Content-Type application/json
    KeyOnly,     // x-api-key alone
    JsonOnly,    // Accept and Content-Type application/json, no key
};

// The address of a daemon request: the base from GetConnectionString, the path, and the
// query with every name and value percent-encoded (folder IDs come from peers and may
// hold "&", "#" or blanks). The text is what the reply reports back as its URL.
QString DaemonUrl(const QString& path, const QList<std::pair<QString, QString>>& query = {});

// The text of a reply body; throws UnsupportedFormatException when the bytes are not
// valid UTF-8.
QString DecodeReplyText(const QByteArray& content);

// The body of a failed request's reply as text for the debug output. A body that is not
// valid UTF-8 gives "", after two lines: invalidText, then the decoding failure's message
// and number.
QString FailureReplyText(const QByteArray& content, const QString& invalidText);

// The asynchronous HTTP socket every daemon request goes through.
//
// - One request at a time: while one is in flight, Send drops the new one and returns
//   false.
// - Headers and content set before Send belong to that one request, whether it is sent
//   or dropped; the next starts without them.
// - No proxy, whatever the environment says, and redirects are not followed: the key
//   must never travel to another address. A redirect arrives as its 3xx reply.
// - Every reply that carries an HTTP status, whatever the status, reaches
//   Event_PageReceived with the status and the body. Only a failure without a status
//   (refused, reset, timed out, an address that cannot be used) reaches Event_Error, as a
//   NetworkException whose number is the QNetworkReply::NetworkError.
// - Each request has a transfer timeout, so a daemon that accepts and never answers
//   cannot keep the socket busy.
// - The socket is idle again before either event handler runs, so a handler may send the
//   next request at once.
// - requestSent tells listeners that do not subclass of each request sent; once a handler
//   has returned, replyHandled or failureHandled tells them how it ended (windows, tests
//   waiting with QSignalSpy); a handler that throws ends there, without the signal.
//
// The key is registered as a secret whenever a header set carries it, so it never
// reaches a log through us.
class DaemonSocket : public QObject {
    Q_OBJECT

public:
    static constexpr int kDefaultTransferTimeoutMs = 30000;

    explicit DaemonSocket(QObject* parent = nullptr);
    ~DaemonSocket() override;

    States state() const { return mState; }

    // Sets a header of the next request; a header set again by name takes the new value.
    // An empty value, null or not, goes out as an empty header.
    void SetRequestHeader(const QString& name, const QString& value);
    // Sets one of the daemon's header sets, with mAPIKey as it is at this moment.
    void SetDaemonHeaders(DaemonHeaders headers);
    // The body of the next request, sent with Content-Type mimeType.
    void SetRequestContent(const QByteArray& content, const QString& mimeType);

    // Sends the request ("GET", "POST", …) unless one is in flight; false when dropped.
    // Should sending throw, the socket is idle again and the exception reaches the caller.
    bool Send(const QString& method, const QString& url);

    void SetTransferTimeout(int milliseconds) { mTransferTimeoutMs = milliseconds; }
    int TransferTimeout() const { return mTransferTimeoutMs; }

signals:
    // The request has been handed to the network, before Send returns.
    void requestSent(const QString& method, const QString& url);
    // Event_PageReceived has handled the reply to the request sent to url.
    void replyHandled(const QString& url, qint64 status);
    // Event_Error has handled the failure of that request; errorNumber is its
    // QNetworkReply::NetworkError.
    void failureHandled(const QString& url, qint64 errorNumber);

protected:
    // The reply to the request sent to url (the text given to Send).
    virtual void Event_PageReceived(const QString& url, qint64 status, const QByteArray& content);
    // The request failed without an HTTP status.
    virtual void Event_Error(const RuntimeException& error);

private:
    void onFinished(QNetworkReply* reply);

    std::unique_ptr<QNetworkAccessManager> mManager;
    QPointer<QNetworkReply> mReply;
    QString mUrl;
    States mState = States::Idle;
    QList<std::pair<QByteArray, QByteArray>> mHeaders;
    QByteArray mContent;
    int mTransferTimeoutMs = kDefaultTransferTimeoutMs;
};

}  // namespace Corvel
