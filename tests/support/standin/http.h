#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>
#include <functional>

#include "tests/support/standin/request.h"

namespace StandIn {

// One accepted TCP connection speaking HTTP/1.1. It reads one request at a time and hands
// it on; the next request on the same connection is read only after this one is answered
// or dropped, so a held request (a long poll, a scripted delay) keeps its place in line.
class HttpConnection : public QObject {
    Q_OBJECT

public:
    using RequestHandler = std::function<void(HttpConnection*, const Request&)>;

    HttpConnection(QTcpSocket* socket, RequestHandler handler, QObject* parent = nullptr);

    // Sends the answer to the request in hand, always with Content-Length, and the extra
    // headers as given. The answer to a HEAD request carries no body.
    void reply(int status, const QByteArray& body,
               const QByteArray& contentType = QByteArrayLiteral("application/json"),
               const QList<std::pair<QByteArray, QByteArray>>& extraHeaders = {});
    // Closes the connection without any answer to the request in hand.
    void drop();

    bool awaitingReply() const { return mAwaitingReply; }

signals:
    void closed(StandIn::HttpConnection* connection);

private:
    void readAvailable();
    void parseNext();
    void fail(int status, const QByteArray& text);
    void markClosed();

    QTcpSocket* mSocket;
    RequestHandler mHandler;
    QByteArray mBuffer;
    bool mAwaitingReply = false;
    bool mHeadRequest = false;
    bool mCloseAfterReply = false;
    bool mClosing = false;
    bool mClosedSignalled = false;
};

QByteArray ReasonPhrase(int status);

}  // namespace StandIn
