/*
 * Links the daemon socket to LoginFlow: SendJson sets JSON-only daemon headers and the body on
 * each call before Send, and the two event overrides pass each reply and each failure straight to
 * the flow, which decides what follows.
 */
#include "signin/logintokensocket.h"

#include "signin/loginflow.h"

namespace Corvel {

LoginTokenSocket::LoginTokenSocket(LoginFlow& flow, QObject* parent)
    : DaemonSocket(parent), mFlow(flow) {}

bool LoginTokenSocket::SendJson(const QString& method, const QString& url, const QByteArray& body) {
    SetDaemonHeaders(DaemonHeaders::JsonOnly);
    SetRequestContent(body, QStringLiteral("application/json"));
    return Send(method, url);
}

void LoginTokenSocket::Event_PageReceived(const QString& url, qint64 status,
                                          const QByteArray& content) {
    mFlow.TokenReplyReceived(url, status, content);
}

void LoginTokenSocket::Event_Error(const RuntimeException& error) {
    mFlow.CorvelLoginHTTPSocket_Error(error);
}

}  // namespace Corvel
