#pragma once

#include "daemon/daemonaddress.h"
#include "tests/support/standin/daemon.h"

namespace TestSupport {

// Makes the stand-in listen (on its last port, after a close) and points the client's
// daemon address and API key at it. False when it cannot listen.
inline bool UseStandIn(StandIn::Daemon& daemon) {
    if (!daemon.isListening() && !daemon.listen(daemon.port())) {
        return false;
    }
    Corvel::mHost = QStringLiteral("127.0.0.1");
    Corvel::mPort = daemon.port();
    Corvel::mSSL = false;
    Corvel::SetAPIKey(daemon.apiKey());
    return true;
}

}  // namespace TestSupport
