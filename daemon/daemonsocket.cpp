#include "daemon/daemonsocket.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QUrl>

#include "core/secrets.h"
#include "daemon/daemonaddress.h"

namespace Corvel {

QString DaemonUrl(const QString& path, const QList<std::pair<QString, QString>>& query) {
    QString url = GetConnectionString() + path;
    QChar separator = u'?';
    for (const auto& [name, value] : query) {
        url += separator + QString::fromLatin1(QUrl::toPercentEncoding(name)) + u'=' +
               QString::fromLatin1(QUrl::toPercentEncoding(value));
        separator = u'&';
    }
    return url;
}

QString DecodeReplyText(const QByteArray& content) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(content);
    if (decoder.hasError()) {
        throw UnsupportedFormatException(QStringLiteral("The reply is not valid UTF-8 text"));
    }
    return text;
}

QString FailureReplyText(const QByteArray& content, const QString& invalidText) {
    try {
        return DecodeReplyText(content);
    } catch (const RuntimeException& error) {
        WriteDebugLine(invalidText);
        WriteDebugLine(error.Message() + QStringLiteral(" (") +
                       QString::number(error.ErrorNumber()) + u')');
    }
    return {};
}

DaemonSocket::DaemonSocket(QObject* parent)
    : QObject(parent), mManager(std::make_unique<QNetworkAccessManager>()) {
    // The daemon is on this machine; a proxy from the environment must not see the key.
    mManager->setProxy(QNetworkProxy::NoProxy);
    mManager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

DaemonSocket::~DaemonSocket() {
    if (mReply) {
        // Nothing is left to tell about a request whose socket is gone.
        mReply->disconnect(this);
        mReply->abort();
    }
}

void DaemonSocket::SetRequestHeader(const QString& name, const QString& value) {
    const QByteArray rawName = name.toLatin1();
    // Qt drops a header whose value is a null array, which a null text gives: an empty
    // key, the one held before the sign-in, must still go out as an empty header.
    QByteArray rawValue = value.toUtf8();
    if (rawValue.isNull()) {
        rawValue = QByteArray("");
    }
    for (auto& header : mHeaders) {
        if (header.first.compare(rawName, Qt::CaseInsensitive) == 0) {
            header = {rawName, rawValue};
            return;
        }
    }
    mHeaders.append({rawName, rawValue});
}

void DaemonSocket::SetDaemonHeaders(DaemonHeaders headers) {
    const QString json = QStringLiteral("application/json");
    switch (headers) {
        case DaemonHeaders::KeyAndJson:
            SetRequestHeader(QStringLiteral("Accept"), json);
            SetRequestHeader(QStringLiteral("Content-Type"), json);
            RegisterSecret(mAPIKey);
            SetRequestHeader(QStringLiteral("X-API-Key"), mAPIKey);
            break;
        case DaemonHeaders::KeyOnly:
            RegisterSecret(mAPIKey);
            SetRequestHeader(QStringLiteral("x-api-key"), mAPIKey);
            break;
        case DaemonHeaders::JsonOnly:
            SetRequestHeader(QStringLiteral("Accept"), json);
            SetRequestHeader(QStringLiteral("Content-Type"), json);
            break;
    }
}

void DaemonSocket::SetRequestContent(const QByteArray& content, const QString& mimeType) {
    mContent = content;
    SetRequestHeader(QStringLiteral("Content-Type"), mimeType);
}

bool DaemonSocket::Send(const QString& method, const QString& url) {
    // Taken first, so that nothing set for this request, sent or dropped, leaks into the
    // next one.
    const auto headers = std::exchange(mHeaders, {});
    const QByteArray content = std::exchange(mContent, {});
    if (mState == States::Busy) {
        return false;
    }

    QNetworkRequest request{QUrl(url, QUrl::StrictMode)};
    request.setTransferTimeout(mTransferTimeoutMs);
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    const QByteArray verb = method.toLatin1();
    QNetworkReply* reply = verb == "GET" && content.isEmpty()
                               ? mManager->get(request)
                               : mManager->sendCustomRequest(request, verb, content);
    mReply = reply;
    mUrl = url;
    mState = States::Busy;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
    emit requestSent(method, url);
    return true;
}

void DaemonSocket::onFinished(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply != mReply) {
        return;
    }
    const QString url = std::exchange(mUrl, {});
    mReply = nullptr;
    mState = States::Idle;

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors below 100 are the transport's: a connection lost or timed out after the
    // status line leaves a cut-off body, which must not pass for a whole reply.
    const QNetworkReply::NetworkError error = reply->error();
    const bool transportFailed = error != QNetworkReply::NoError && error < 100;
    // A handler may end the socket's life (deleteLater is the way, but be safe).
    const QPointer<DaemonSocket> alive(this);
    if (status.isValid() && !transportFailed) {
        const qint64 code = status.toLongLong();
        Event_PageReceived(url, code, reply->readAll());
        if (alive) {
            emit replyHandled(url, code);
        }
        return;
    }
    Event_Error(NetworkException(reply->errorString(), error));
    if (alive) {
        emit failureHandled(url, error);
    }
}

void DaemonSocket::Event_PageReceived(const QString&, qint64, const QByteArray&) {}

void DaemonSocket::Event_Error(const RuntimeException&) {}

}  // namespace Corvel
