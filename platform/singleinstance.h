#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace Platform {

// One running client per user. The first start holds a local socket named after the
// guard; a later start finds it answering, sends it "activate" so that it comes to the
// front, and leaves. The socket lives in $XDG_RUNTIME_DIR (private to the user and the
// session); where that is unset, in a private folder of the user in the temporary folder.
// A socket left by a client that crashed answers nobody and is taken over.
//
// The name is held until this object goes, normally when the process ends; the next start
// is then a first one again.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first and now holds the name. False when another
    // process holds it and has been sent "activate". Where no private place for the socket
    // exists or the socket cannot be made, there is no guard: true.
    bool Claim();

    // The socket's path: $XDG_RUNTIME_DIR/<name>, else <temp>/corvel-<uid>/<name>; empty
    // when neither is a folder only this user can enter.
    static QString SocketPath(const QString& name);

    static constexpr char kActivate[] = "activate";

signals:
    // A later start asked this one to come to the front.
    void ActivationRequested();

private:
    void acceptConnections();
    void readRequests(QLocalSocket* socket);
    bool listen(const QString& path);

    QString mName;
    QLocalServer* mServer = nullptr;
};

}  // namespace Platform
