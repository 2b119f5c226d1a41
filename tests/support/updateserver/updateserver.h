#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <memory>
#include <optional>
#include <utility>

#include "tests/support/standin/http.h"
#include "tests/support/standin/request.h"

namespace UpdateServer {

// What the server answers on one path.
struct Route {
    int status = 200;
    QByteArray body;
    QByteArray contentType = QByteArrayLiteral("application/octet-stream");
    QList<std::pair<QByteArray, QByteArray>> headers;
    int delayMs = 0;     // answer this much later
    bool stall = false;  // read the request and never answer
    bool drop = false;   // close the connection without an answer
    // When set, a request without exactly these Basic credentials gets 401 with a challenge.
    std::optional<std::pair<QByteArray, QByteArray>> basicAuth;
};

// The certificate and key a TLS server presents.
struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey key;
};

// An HTTP server on 127.0.0.1 for the updater's tests: fixed answers per path, redirects,
// Basic authentication, delays, stalls and dropped connections, optionally over TLS, and a
// log of every request. Paths without a route answer 404.
class Server : public QObject {
    Q_OBJECT

public:
    explicit Server(QObject* parent = nullptr);
    ~Server() override;

    // Listens on a free port of 127.0.0.1; with an identity, speaks TLS only.
    bool listen(const std::optional<TlsIdentity>& tls = std::nullopt);
    quint16 port() const;
    // "http://127.0.0.1:<port>" + path, or https when it speaks TLS.
    QString url(const QString& path) const;

    void setRoute(const QString& path, const Route& route);
    // A redirect answer with this Location, taken as it is (relative ones too).
    void setRedirect(const QString& path, const QByteArray& location, int status = 302);

    // Every request received, in order (a TLS handshake that failed sends none).
    QList<StandIn::Request> requests;
    // Connections that began a TLS handshake.
    int tlsHandshakes = 0;

signals:
    void requestReceived(const StandIn::Request& request);

private:
    class Listener;
    void handle(StandIn::HttpConnection* connection, const StandIn::Request& request);
    void adopt(QTcpSocket* socket);

    std::unique_ptr<Listener> mListener;
    QHash<QString, Route> mRoutes;
    bool mTls = false;
};

}  // namespace UpdateServer
