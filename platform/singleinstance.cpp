#include "platform/singleinstance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

namespace Platform {

namespace {

// A running client answers at once: connecting to a local socket needs no work of its own.
constexpr int kAnswerTimeoutMs = 2000;
// "activate" and its line end; anything longer is no request of ours.
constexpr qint64 kLongestRequest = 64;

// A folder this user owns and only this user can enter; made when missing.
bool isPrivateFolder(const QString& path, bool create) {
    const QByteArray native = QFile::encodeName(path);
    if (create) {
        ::mkdir(native.constData(), 0700);  // an existing folder is checked below
    }
    struct stat st {};
    return ::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), mName(std::move(name)) {}

SingleInstance::~SingleInstance() {
    if (mServer) {
        mServer->close();  // removes the socket: the next start is a first one
    }
}

QString SingleInstance::SocketPath(const QString& name) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime, false)) {
        return QDir(runtime).filePath(name);
    }
    // Root shells and CI jobs have no runtime folder. A name in the shared temporary
    // folder itself could be taken by another user first; a private folder cannot.
    const QString folder = QDir::temp().filePath(QStringLiteral("corvel-%1").arg(::getuid()));
    return isPrivateFolder(folder, true) ? QDir(folder).filePath(name) : QString();
}

bool SingleInstance::Claim() {
    const QString path = SocketPath(mName);
    if (path.isEmpty()) {
        return true;
    }
    // Listening first settles two starts at the same moment: only one can bind the name.
    if (listen(path)) {
        return true;
    }
    QLocalSocket running;
    running.connectToServer(path);
    if (running.waitForConnected(kAnswerTimeoutMs)) {
        running.write(kActivate);
        running.write("\n");
        running.waitForBytesWritten(kAnswerTimeoutMs);
        running.disconnectFromServer();
        return false;
    }
    // Nobody answers: a client that ended without removing its socket.
    QLocalServer::removeServer(path);
    listen(path);  // without a socket there is no guard, but the user still gets a client
    return true;
}

bool SingleInstance::listen(const QString& path) {
    // No socket options: with them Qt binds elsewhere and renames the socket into place,
    // over a running client's. The folder is private already.
    auto* server = new QLocalServer(this);
    if (!server->listen(path)) {
        delete server;
        return false;
    }
    mServer = server;
    connect(mServer, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = mServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequests(socket); });
        readRequests(socket);
    }
}

void SingleInstance::readRequests(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        if (socket->readLine().trimmed() == kActivate) {
            emit ActivationRequested();
        }
    }
    if (socket->bytesAvailable() > kLongestRequest) {
        socket->abort();
    }
}

}  // namespace Platform
