/*
 * Runs a local HTTP or HTTPS test server. The Listener accepts connections; when a TLS identity is
 * set it wraps each one in a QSslSocket that starts a server handshake. The Server turns every
 * pending socket into a StandIn::HttpConnection whose parsed requests go to handle. handle logs
 * the request, looks up the route by exact path, and then stalls, drops, asks for Basic
 * credentials or replies, possibly after a timer. listen must run before port or url give a usable
 * address.
 */
#include "tests/support/updateserver/updateserver.h"

#include <QHostAddress>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

namespace UpdateServer {

// Hands out plain sockets, or TLS sockets that present the identity.
class Server::Listener : public QTcpServer {
public:
    std::optional<TlsIdentity> tls;
    Server* owner = nullptr;

protected:
    // Without an identity the base class makes an ordinary socket. With one, the socket is queued
    // while its handshake is still under way, so a failed handshake still counts in tlsHandshakes.
    void incomingConnection(qintptr descriptor) override {
        if (!tls) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto* socket = new QSslSocket(this);
        // A descriptor the socket cannot take over is dropped and no connection is queued.
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(tls->certificate);
        socket->setPrivateKey(tls->key);
        // VerifyNone: the server asks clients for no certificate.
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        ++owner->tlsHandshakes;
        socket->startServerEncryption();
        addPendingConnection(socket);
    }
};

// The listener has no QObject parent and is owned by the unique_ptr. The while loop drains every
// connection queued before one newConnection signal is handled.
Server::Server(QObject* parent) : QObject(parent), mListener(std::make_unique<Listener>()) {
    mListener->owner = this;
    connect(mListener.get(), &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = mListener->nextPendingConnection()) {
            adopt(socket);
        }
    });
}

Server::~Server() = default;

// Port 0 lets the system pick a free port, and port() reads it back afterwards; the scheme url
// uses follows the identity given here.
bool Server::listen(const std::optional<TlsIdentity>& tls) {
    mListener->tls = tls;
    mTls = tls.has_value();
    return mListener->listen(QHostAddress::LocalHost, 0);
}

quint16 Server::port() const {
    return mListener->serverPort();
}

QString Server::url(const QString& path) const {
    return (mTls ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:")) +
           QString::number(port()) + path;
}

// QHash::insert replaces any earlier route for the same path.
void Server::setRoute(const QString& path, const Route& route) {
    mRoutes.insert(path, route);
}

// The redirect has an empty body and the default content type.
void Server::setRedirect(const QString& path, const QByteArray& location, int status) {
    Route route;
    route.status = status;
    route.headers = {{"Location", location}};
    setRoute(path, route);
}

// The connection is a child of the server and is deleted later, once it reports closed, so it is
// not destroyed inside its own signal.
void Server::adopt(QTcpSocket* socket) {
    auto* connection = new StandIn::HttpConnection(
        socket, [this](StandIn::HttpConnection* c, const StandIn::Request& r) { handle(c, r); },
        this);
    connect(connection, &StandIn::HttpConnection::closed, connection, &QObject::deleteLater);
}

// The request is logged and signalled before the route lookup, so 404s, stalls and drops also
// appear in requests.
void Server::handle(StandIn::HttpConnection* connection, const StandIn::Request& request) {
    requests << request;
    emit requestReceived(request);
    const auto found = mRoutes.constFind(request.path);
    if (found == mRoutes.cend()) {
        connection->reply(404, "not found", "text/plain");
        return;
    }
    // The route is copied, so a later setRoute cannot change an answer that is already waiting on
    // a timer.
    const Route route = *found;
    if (route.stall) {
        return;
    }
    if (route.drop) {
        connection->drop();
        return;
    }
    if (route.basicAuth) {
        // For the credentials ("u", "p") the expected header is "Basic dTpw".
        const QByteArray expected =
            "Basic " + (route.basicAuth->first + ':' + route.basicAuth->second).toBase64();
        if (request.header("Authorization") != expected) {
            connection->reply(401, "who are you?", "text/plain",
                              {{"WWW-Authenticate", "Basic realm=\"updates\""}});
            return;
        }
    }
    // QPointer guards the delayed reply: if the connection closes and is deleted before the timer
    // fires, answer does nothing.
    const QPointer<StandIn::HttpConnection> target(connection);
    auto answer = [target, route] {
        if (target) {
            target->reply(route.status, route.body, route.contentType, route.headers);
        }
    };
    if (route.delayMs > 0) {
        // The timer's context object is the server, so it does not fire once the server is gone.
        QTimer::singleShot(route.delayMs, this, answer);
    } else {
        answer();
    }
}

}  // namespace UpdateServer
