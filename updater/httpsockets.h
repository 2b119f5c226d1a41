#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/exceptions.h"

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QUrl;

namespace Zazi {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// The updater's HTTP sockets. Every request they prepare:
// - asks for no cached copy ("Cache-Control: private, no-cache, max-age=0", "Pragma:
//   no-cache");
// - takes a user name and password written into the address ("https://user:pw@host/…")
//   out of it: they never travel in the address, and they answer the server's Basic
//   authentication request;
// - validates the server's TLS certificate, always.
// Replies that carry an HTTP status arrive with that status, whatever it is; failures
// without one (refused, reset, timed out, a certificate refused, a redirect refused) come
// as a Corvel::NetworkException.

// What the address carries before its "@": the address without it, and the decoded user
// name and password. found is false when the address has no "scheme://name:password@".
struct AddressCredentials {
    bool found = false;
    QString address;
    QString username;
    QString password;
};
AddressCredentials SplitCredentials(const QString& address);

// The asynchronous socket: one request at a time, results as signals on the event loop.
// It follows redirects itself, at most kMaxRedirects hops, never from https to http, and
// sends the Authorization header only to the origin the request was made for; a relative
// "Location" counts from the address that answered.
class HTTPSocketAsync : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxRedirects = 5;
    static constexpr int kDefaultTransferTimeoutMs = 30000;
    // What a download into a file keeps in memory at most before it is written.
    static constexpr qint64 kFileReadBufferBytes = 1024 * 1024;

    explicit HTTPSocketAsync(QObject* parent = nullptr);
    ~HTTPSocketAsync() override;

    // The credentials taken from the address of the last prepared request.
    QString Username;
    QString Password;

    // Asked first when the server wants credentials: true when it filled name and password
    // in. Otherwise the credentials of the address answer, when there are any.
    std::function<bool(const QString& realm, QString& name, QString& password)>
        AuthenticationRequiredHandler;

    // Drops the request in flight, prepares a new one (SetSecure) and sends a GET; the body
    // arrives through PageReceived.
    void Get(const QString& url);
    // The same, with the body written into the file (created anew), reported through
    // FileReceived. Throws Corvel::NilObjectException for an empty file path, before
    // anything is sent.
    void Get(const QString& url, const QString& file);
    // Sends the request as it is set up: no preparation, no headers reset.
    void Send(const QString& method, const QString& url);
    void Send(const QString& method, const QString& url, const QString& file);
    // Drops the request in flight; it reports nothing more.
    void Disconnect();

    // Makes the socket ready for a request to url and takes the credentials out of url:
    // clears the request headers and the credentials, sets the no-cache headers, and, when
    // url carries credentials, an "Authorization: Basic …" header.
    void SetSecure(QString& url);

    void ClearRequestHeaders();
    QString RequestHeader(const QString& name) const;
    void SetRequestHeader(const QString& name, const QString& value);
    void SetRequestContent(const QByteArray& content, const QString& mimeType);
    // A header of the last reply; empty when there is none.
    QString ResponseHeader(const QString& name) const;

    // How long a request may go without a byte arriving.
    void SetTransferTimeout(int milliseconds) { mTransferTimeoutMs = milliseconds; }

signals:
    void PageReceived(const QString& url, qint64 status, const QByteArray& content);
    void FileReceived(const QString& url, qint64 status, const QString& file);
    void ReceiveProgress(qint64 received, qint64 total, const QByteArray& newBytes);
    void Error(const Corvel::NetworkException& error);

private:
    struct Transfer;
    void start(const QString& method, const QString& url, const QString& file);
    void sendTransfer();
    void onReadyRead();
    void onFinished(QNetworkReply* reply);
    void fail(const QString& message, int number);

    std::unique_ptr<QNetworkAccessManager> mManager;
    std::unique_ptr<Transfer> mTransfer;
    HeaderList mRequestHeaders;
    QByteArray mContent;
    HeaderList mResponseHeaders;
    int mTransferTimeoutMs = kDefaultTransferTimeoutMs;
};

// The blocking socket: each call waits for its reply, at most its time-out, in a local
// event loop that takes no user input. It follows no redirects itself; GetRedirectAddress
// walks them. Credentials taken from the address are given only when the server asks.
class HTTPSSocket : public QObject {
    Q_OBJECT

public:
    explicit HTTPSSocket(QObject* parent = nullptr);
    ~HTTPSSocket() override;

    // Sends every request over TLS, an "http://" address too.
    bool ForceSecure = false;
    QString Username;
    QString Password;
    std::function<bool(const QString& realm, const HeaderList& headers, QString& name,
                       QString& password)>
        AuthenticationRequiredHandler;

    // The body of a GET; empty when none arrived in time.
    QByteArray Get(const QString& url, int timeoutSeconds);
    // The headers of the reply to a HEAD request; none when no reply arrived in time.
    std::optional<HeaderList> GetHeaders(const QString& url, int timeoutSeconds);
    QByteArray SendRequest(const QString& method, const QString& url, int timeoutSeconds);

    // The address a chain of redirects ends at: at most maxRedirects header requests (and
    // never more than HTTPSocketAsync::kMaxRedirects), each "Location" resolved against
    // the address that answered. A step from https to http ends the walk with the empty
    // text: that address is not to be fetched.
    QString GetRedirectAddress(const QString& url, int timeoutSeconds, int maxRedirects);

    // The status of the last reply; 0 when none arrived.
    qint64 HTTPStatusCode() const { return mStatus; }

    // Takes the credentials out of url (into Username and Password) and sets the no-cache
    // headers; other headers stay.
    void SetSecure(QString& url);
    void SetRequestHeader(const QString& name, const QString& value);

private:
    QByteArray request(const QString& method, const QString& url, int timeoutSeconds,
                       HeaderList* replyHeaders);

    std::unique_ptr<QNetworkAccessManager> mManager;
    HeaderList mRequestHeaders;
    bool mSecure = false;
    qint64 mStatus = 0;
};

}  // namespace Zazi
