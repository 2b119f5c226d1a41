/*
 * HTTP clients for the updater, built on QNetworkAccessManager. HTTPSocketAsync runs one request
 * at a time: start copies the request into a Transfer held in mTransfer, and sendTransfer sends
 * each hop with redirects turned off. onReadyRead streams the body into memory or a file, and
 * onFinished either follows a checked redirect by sending again or hands over the result through
 * PageReceived, FileReceived or Error. HTTPSSocket instead blocks in a local event loop per
 * request and leaves redirects to its caller; GetRedirectAddress walks them with HEAD requests.
 * Both take credentials out of the address with SplitCredentials.
 */
#include "updater/httpsockets.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include "platform/files.h"

namespace Zazi {

namespace {

const QByteArray kAuthorization = QByteArrayLiteral("Authorization");

// Replaces the value of a header already present under any letter case, keeping its place;
// otherwise the header is appended. Names go out as Latin-1 and values as UTF-8.
void SetHeader(HeaderList& headers, const QString& name, const QString& value) {
    const QByteArray rawName = name.toLatin1();
    for (auto& header : headers) {
        if (header.first.compare(rawName, Qt::CaseInsensitive) == 0) {
            header.second = value.toUtf8();
            return;
        }
    }
    headers.append({rawName, value.toUtf8()});
}

QByteArray HeaderValue(const HeaderList& headers, QByteArrayView name) {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

void SetNoCacheHeaders(HeaderList& headers) {
    SetHeader(headers, QStringLiteral("Cache-Control"),
              QStringLiteral("private, no-cache, max-age=0"));
    SetHeader(headers, QStringLiteral("Pragma"), QStringLiteral("no-cache"));
}

// These are the statuses whose Location is followed. Any other status, such as 300 or 304, is
// delivered as it is.
bool IsRedirect(qint64 status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool SameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() &&
           a.port(a.scheme() == u"https" ? 443 : 80) == b.port(b.scheme() == u"https" ? 443 : 80);
}

// Errors below 100 are the transport's: a connection lost or timed out after the status
// line leaves a cut-off body, which must not pass for a whole reply.
bool TransportFailed(const QNetworkReply* reply) {
    const QNetworkReply::NetworkError error = reply->error();
    return error != QNetworkReply::NoError && error < 100;
}

QNetworkRequest PreparedRequest(const QUrl& url, const HeaderList& headers, int timeoutMs,
                                bool withAuthorization) {
    QNetworkRequest request(url);
    // Manual redirects let onFinished check every hop (limit, scheme, downgrade) and decide where
    // the Authorization header may go.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // Qt aborts the transfer when no bytes move for this many milliseconds. It does not bound the
    // whole request.
    request.setTransferTimeout(timeoutMs);
    for (const auto& [name, value] : headers) {
        // On a hop to another origin the Authorization header is left out, so credentials go only
        // to the first address's origin.
        if (withAuthorization || name.compare(kAuthorization, Qt::CaseInsensitive) != 0) {
            request.setRawHeader(name, value);
        }
    }
    return request;
}

QNetworkReply* SendOn(QNetworkAccessManager& manager, const QNetworkRequest& request,
                      const QByteArray& verb, const QByteArray& content) {
    // A GET with a body has to go through sendCustomRequest, since get sends none.
    if (verb == "GET" && content.isEmpty()) {
        return manager.get(request);
    }
    if (verb == "HEAD") {
        return manager.head(request);
    }
    return manager.sendCustomRequest(request, verb, content);
}

// The address as it goes out: never with credentials in it.
QUrl OutgoingUrl(const QString& address) {
    QUrl url(address.trimmed(), QUrl::TolerantMode);
    url.setUserInfo({});
    return url;
}

}  // namespace

AddressCredentials SplitCredentials(const QString& address) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(https?://)([^:/\x20@]+):([^:/\x20@]*)@(.*))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(address);
    if (!match.hasMatch()) {
        return {false, address, {}, {}};
    }
    return {true, match.captured(1) + match.captured(4),
            QUrl::fromPercentEncoding(match.captured(2).toUtf8()),
            QUrl::fromPercentEncoding(match.captured(3).toUtf8())};
}

// ---- HTTPSocketAsync ----

struct HTTPSocketAsync::Transfer {
    QByteArray verb;
    // The address the caller gave, named in every signal however many hops the request took.
    QString reportedUrl;
    // The address of the current hop, changed by each redirect.
    QUrl url;
    QUrl origin;  // where the Authorization header may go
    HeaderList headers;
    QByteArray content;
    QString filePath;
    std::unique_ptr<QFile> file;
    QByteArray body;
    // Guarded, so it reads as null once the reply object is deleted.
    QPointer<QNetworkReply> reply;
    // Redirects followed so far, checked against kMaxRedirects.
    int hops = 0;
    // Bytes of the current hop's body, reset on each redirect.
    qint64 received = 0;
};

HTTPSocketAsync::HTTPSocketAsync(QObject* parent) : QObject(parent) {}

HTTPSocketAsync::~HTTPSocketAsync() {
    // Aborts a request still running, so no signal of it reaches a destroyed object.
    Disconnect();
}

void HTTPSocketAsync::Get(const QString& url) {
    Disconnect();
    QString address = url;
    // SetSecure clears every header set earlier, so a Get sends only the no-cache headers and any
    // Authorization taken from the address.
    SetSecure(address);
    start(QStringLiteral("GET"), address, {});
}

void HTTPSocketAsync::Get(const QString& url, const QString& file) {
    Disconnect();
    QString address = url;
    SetSecure(address);
    if (file.isEmpty()) {
        // The check comes after SetSecure, so even a refused call has reset headers and
        // credentials.
        throw Corvel::NilObjectException(QStringLiteral("No file to receive ") + address);
    }
    start(QStringLiteral("GET"), address, file);
}

void HTTPSocketAsync::Send(const QString& method, const QString& url) {
    // Unlike Get, Send keeps headers, content and credentials as set. Credentials in the address
    // are not split out, only stripped by OutgoingUrl.
    start(method, url, {});
}

void HTTPSocketAsync::Send(const QString& method, const QString& url, const QString& file) {
    start(method, url, file);
}

void HTTPSocketAsync::Disconnect() {
    if (!mTransfer) {
        return;
    }
    // Moved out first, so anything reached during abort already sees no transfer. The file closes
    // when dropped goes out of scope.
    const std::unique_ptr<Transfer> dropped = std::move(mTransfer);
    if (dropped->reply) {
        // Disconnected before abort, whose finished signal would otherwise reach onFinished for a
        // request already dropped.
        dropped->reply->disconnect(this);
        dropped->reply->abort();
        // deleteLater is used because Disconnect may run inside one of this reply's own signals.
        dropped->reply->deleteLater();
    }
}

void HTTPSocketAsync::SetSecure(QString& url) {
    Username.clear();
    Password.clear();
    ClearRequestHeaders();
    SetNoCacheHeaders(mRequestHeaders);
    const AddressCredentials credentials = SplitCredentials(url);
    if (!credentials.found) {
        return;
    }
    Username = credentials.username;
    Password = credentials.password;
    url = credentials.address;
    // Example: name "u" and password "p" give "Basic dTpw".
    SetRequestHeader(QString::fromLatin1(kAuthorization),
                     QStringLiteral("Basic ") +
                         QString::fromLatin1((Username + u':' + Password).toUtf8().toBase64()));
}

void HTTPSocketAsync::ClearRequestHeaders() {
    mRequestHeaders.clear();
}

QString HTTPSocketAsync::RequestHeader(const QString& name) const {
    return QString::fromUtf8(HeaderValue(mRequestHeaders, name.toLatin1()));
}

void HTTPSocketAsync::SetRequestHeader(const QString& name, const QString& value) {
    SetHeader(mRequestHeaders, name, value);
}

void HTTPSocketAsync::SetRequestContent(const QByteArray& content, const QString& mimeType) {
    mContent = content;
    SetRequestHeader(QStringLiteral("Content-Type"), mimeType);
}

QString HTTPSocketAsync::ResponseHeader(const QString& name) const {
    return QString::fromUtf8(HeaderValue(mResponseHeaders, name.toLatin1()));
}

void HTTPSocketAsync::start(const QString& method, const QString& url, const QString& file) {
    Disconnect();
    mResponseHeaders.clear();
    auto transfer = std::make_unique<Transfer>();
    transfer->verb = method.toLatin1();
    transfer->reportedUrl = url;
    transfer->url = OutgoingUrl(url);
    transfer->origin = transfer->url;
    // Headers and content are copied, so changing them afterwards leaves this request as it was.
    transfer->headers = mRequestHeaders;
    transfer->content = mContent;
    transfer->filePath = file;
    mTransfer = std::move(transfer);
    if (!file.isEmpty()) {
        mTransfer->file = std::make_unique<QFile>();
        QString reason;
        if (!Platform::OpenForWritingNoFollow(*mTransfer->file, file, /*truncate=*/true, &reason)) {
            // Reported from the event loop, like every other outcome of a request.
            Transfer* failed = mTransfer.get();
            QTimer::singleShot(0, this, [this, failed, reason] {
                // The report is skipped when a newer request has replaced this one before the
                // event loop ran.
                if (mTransfer.get() == failed) {
                    fail(reason, QNetworkReply::UnknownContentError);
                }
            });
            return;
        }
    }
    sendTransfer();
}

void HTTPSocketAsync::sendTransfer() {
    // One manager is made on first use and kept for later requests, so the authentication handler
    // is connected once.
    if (!mManager) {
        mManager = std::make_unique<QNetworkAccessManager>();
        connect(mManager.get(), &QNetworkAccessManager::authenticationRequired, this,
                [this](QNetworkReply* reply, QAuthenticator* authenticator) {
                    // Challenges for replies of a dropped request are left without credentials.
                    if (!mTransfer || mTransfer->reply != reply) {
                        return;
                    }
                    QString name;
                    QString password;
                    // The caller's handler comes first, then credentials from the address. With
                    // neither, the authenticator stays empty and the request fails authentication.
                    if (AuthenticationRequiredHandler &&
                        AuthenticationRequiredHandler(authenticator->realm(), name, password)) {
                        authenticator->setUser(name);
                        authenticator->setPassword(password);
                    } else if (!Username.isEmpty()) {
                        authenticator->setUser(Username);
                        authenticator->setPassword(Password);
                    }
                });
    }
    Transfer& transfer = *mTransfer;
    const QNetworkRequest request =
        PreparedRequest(transfer.url, transfer.headers, mTransferTimeoutMs,
                        SameOrigin(transfer.url, transfer.origin));
    QNetworkReply* reply = SendOn(*mManager, request, transfer.verb, transfer.content);
    transfer.reply = reply;
    if (transfer.file) {
        // A download into a file holds at most this much in memory: without a bound the
        // network thread keeps reading ahead of the file, up to the whole archive.
        reply->setReadBufferSize(kFileReadBufferBytes);
    }
    connect(reply, &QNetworkReply::readyRead, this, &HTTPSocketAsync::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
}

void HTTPSocketAsync::onReadyRead() {
    // Signals from any reply other than the current one are ignored.
    if (!mTransfer || !mTransfer->reply || mTransfer->reply != sender()) {
        return;
    }
    QNetworkReply* reply = mTransfer->reply;
    const qint64 status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toLongLong();
    if (IsRedirect(status) && reply->hasRawHeader("Location")) {
        reply->readAll();  // the body of a hop is nobody's
        return;
    }
    const QByteArray bytes = reply->readAll();
    if (bytes.isEmpty()) {
        return;
    }
    Transfer& transfer = *mTransfer;
    transfer.received += bytes.size();
    if (transfer.file) {
        // A short write fails the whole request rather than leaving a gap in the file.
        if (transfer.file->write(bytes) != bytes.size()) {
            fail(transfer.file->errorString(), QNetworkReply::UnknownContentError);
            return;
        }
    } else {
        transfer.body += bytes;
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // The total is -1 when the server sent no Content-Length. Both counts are of the current hop
    // only.
    emit ReceiveProgress(transfer.received, length.isValid() ? length.toLongLong() : -1, bytes);
}

void HTTPSocketAsync::onFinished(QNetworkReply* reply) {
    // Queued for deletion before the checks, so stale replies are freed too.
    reply->deleteLater();
    if (!mTransfer || mTransfer->reply != reply) {
        return;
    }
    // Bytes still buffered when finished arrives are taken in first, so the body is whole before
    // it is judged.
    if (reply->bytesAvailable() > 0) {
        onReadyRead();
        if (!mTransfer || mTransfer->reply != reply) {
            return;  // the owner dropped the request, or writing failed
        }
    }
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP response arrived, for example a refused connection. HTTP error
    // statuses do have a status and are delivered below with it.
    if (!statusAttribute.isValid() || TransportFailed(reply)) {
        fail(reply->errorString(), reply->error());
        return;
    }
    const qint64 status = statusAttribute.toLongLong();
    Transfer& transfer = *mTransfer;
    if (IsRedirect(status) && reply->hasRawHeader("Location")) {
        const QUrl next =
            reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location").trimmed()));
        // The hop is counted before the checks: with a limit of N, the (N+1)th redirect fails.
        if (++transfer.hops > kMaxRedirects) {
            fail(QStringLiteral("Too many redirects"), QNetworkReply::TooManyRedirectsError);
        } else if (next.scheme() != u"http" && next.scheme() != u"https") {
            fail(QStringLiteral("A redirect to an address that is not http or https was refused"),
                 QNetworkReply::ProtocolUnknownError);
        } else if (transfer.url.scheme() == u"https" && next.scheme() == u"http") {
            fail(QStringLiteral("A redirect from https to http was refused"),
                 QNetworkReply::InsecureRedirectError);
        } else {
            transfer.url = next;
            // A 303 turns the request into a GET without a body. 301, 302, 307 and 308 repeat the
            // method and the body.
            if (status == 303) {
                transfer.verb = "GET";
                transfer.content.clear();
            }
            if (transfer.file) {
                // The file is emptied and rewound, so it holds only the final hop's body.
                transfer.file->resize(0);
                transfer.file->seek(0);
            }
            transfer.received = 0;
            sendTransfer();
        }
        return;
    }

    // Only the last hop's headers are kept for ResponseHeader.
    mResponseHeaders = reply->rawHeaderPairs();
    // The request is over before its owner hears of it, so the owner may send the next.
    const std::unique_ptr<Transfer> done = std::move(mTransfer);
    if (done->file) {
        done->file->close();
        // Closing flushes what is buffered, so a write error can surface only here.
        if (done->file->error() != QFileDevice::NoError) {
            emit Error(Corvel::NetworkException(done->file->errorString(),
                                                QNetworkReply::UnknownContentError));
            return;
        }
        emit FileReceived(done->reportedUrl, status, done->filePath);
        return;
    }
    emit PageReceived(done->reportedUrl, status, done->body);
}

void HTTPSocketAsync::fail(const QString& message, int number) {
    // Dropped before the signal, so a handler may start a new request at once.
    Disconnect();
    emit Error(Corvel::NetworkException(message, number));
}

// ---- HTTPSSocket ----

HTTPSSocket::HTTPSSocket(QObject* parent)
    : QObject(parent), mManager(std::make_unique<QNetworkAccessManager>()) {
    connect(mManager.get(), &QNetworkAccessManager::authenticationRequired, this,
            [this](QNetworkReply* reply, QAuthenticator* authenticator) {
                QString name;
                QString password;
                // This handler also sees the reply's headers. If it gives no credentials, the ones
                // from the last address are offered.
                if (AuthenticationRequiredHandler &&
                    AuthenticationRequiredHandler(authenticator->realm(), reply->rawHeaderPairs(),
                                                  name, password)) {
                    authenticator->setUser(name);
                    authenticator->setPassword(password);
                } else if (!Username.isEmpty()) {
                    authenticator->setUser(Username);
                    authenticator->setPassword(Password);
                }
            });
}

HTTPSSocket::~HTTPSSocket() = default;

void HTTPSSocket::SetRequestHeader(const QString& name, const QString& value) {
    SetHeader(mRequestHeaders, name, value);
}

void HTTPSSocket::SetSecure(QString& url) {
    mSecure = ForceSecure ||
              url.trimmed().left(8).compare(QLatin1String("https://"), Qt::CaseInsensitive) == 0;
    // Unlike the asynchronous class, earlier headers are kept; only the no-cache ones are set
    // again.
    SetNoCacheHeaders(mRequestHeaders);
    const AddressCredentials credentials = SplitCredentials(url);
    // Assigned even when the address holds no credentials, so those of an earlier address are
    // cleared.
    Username = credentials.username;
    Password = credentials.password;
    url = credentials.address;
}

QByteArray HTTPSSocket::Get(const QString& url, int timeoutSeconds) {
    return SendRequest(QStringLiteral("GET"), url, timeoutSeconds);
}

std::optional<HeaderList> HTTPSSocket::GetHeaders(const QString& url, int timeoutSeconds) {
    HeaderList headers;
    request(QStringLiteral("HEAD"), url, timeoutSeconds, &headers);
    // mStatus stays 0 only when no HTTP response came, which tells failure apart from an empty
    // header list.
    if (mStatus == 0) {
        return std::nullopt;
    }
    return headers;
}

QByteArray HTTPSSocket::SendRequest(const QString& method, const QString& url, int timeoutSeconds) {
    return request(method, url, timeoutSeconds, nullptr);
}

QByteArray HTTPSSocket::request(const QString& method, const QString& url, int timeoutSeconds,
                                HeaderList* replyHeaders) {
    // Reset first, so a failed request leaves 0 and never the status of the previous one.
    mStatus = 0;
    QString address = url;
    SetSecure(address);
    QUrl target = OutgoingUrl(address);
    // With ForceSecure, an http address is sent as https.
    if (mSecure && target.scheme() == u"http") {
        target.setScheme(QStringLiteral("https"));
    }
    const QNetworkRequest prepared =
        PreparedRequest(target, mRequestHeaders, timeoutSeconds * 1000, true);
    QNetworkReply* reply = SendOn(*mManager, prepared, method.toLatin1(), {});
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    // This timer bounds the whole request, while the transfer timeout set above bounds only pauses
    // between bytes.
    connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline.start(timeoutSeconds * 1000);
    // The reply may already be finished, and quit would then never come.
    if (!reply->isFinished()) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // deleteLater leaves the reply usable for the reads below.
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || TransportFailed(reply)) {
        return {};
    }
    mStatus = status.toLongLong();
    if (replyHeaders) {
        *replyHeaders = reply->rawHeaderPairs();
    }
    // A 3xx is returned like any other status, with its own body, since redirects are not followed
    // here.
    return reply->readAll();
}

QString HTTPSSocket::GetRedirectAddress(const QString& url, int timeoutSeconds, int maxRedirects) {
    if (url.isEmpty()) {
        return url;
    }
    // Example: 0, or a count above kMaxRedirects, gives kMaxRedirects; 3 allows three hops.
    int hopsLeft = maxRedirects < 1 || maxRedirects > HTTPSocketAsync::kMaxRedirects
                       ? HTTPSocketAsync::kMaxRedirects
                       : maxRedirects;
    QString address = url;
    for (;;) {
        const std::optional<HeaderList> headers = GetHeaders(address, timeoutSeconds);
        // A failed HEAD counts like an answer without Location: the walk stops at the current
        // address. A Location is followed whatever the status.
        const QByteArray location = headers ? HeaderValue(*headers, "Location") : QByteArray();
        if (location.isEmpty()) {
            break;
        }
        const QUrl current(address.trimmed(), QUrl::TolerantMode);
        const QUrl next = current.resolved(QUrl::fromEncoded(location.trimmed()));
        // A step from https to any other scheme ends the walk with an empty address rather than
        // returning that address.
        if (current.scheme().compare(u"https", Qt::CaseInsensitive) == 0 &&
            next.scheme() != u"https") {
            return {};
        }
        address = next.toString();
        // The hop that uses up the count is still taken, so the result is the address it pointed
        // to, without asking that address for a further Location.
        if (--hopsLeft == 0) {
            break;
        }
    }
    return address.trimmed();
}

}  // namespace Zazi
