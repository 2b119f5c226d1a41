#pragma once

#include "daemon/daemonsocket.h"

namespace Corvel {

class LoginFlow;

// The sign-in's one token socket: sends with Accept and Content-Type application/json and
// never the API key, and hands each reply and failure to the flow.
class LoginTokenSocket : public DaemonSocket {
    Q_OBJECT

public:
    explicit LoginTokenSocket(LoginFlow& flow, QObject* parent = nullptr);

    // The JSON body to the address; false when dropped because a request is in flight.
    bool SendJson(const QString& method, const QString& url, const QByteArray& body);

protected:
    void Event_PageReceived(const QString& url, qint64 status, const QByteArray& content) override;
    void Event_Error(const RuntimeException& error) override;

private:
    LoginFlow& mFlow;
};

}  // namespace Corvel
