#pragma once

#include <QVariantMap>

#include "core/observer.h"
#include "daemon/daemonsocket.h"

namespace Corvel {

// A daemon socket that hands what it reads to observers. Besides the observers' Update,
// every notification ends in observersNotified, so a window can listen without being an
// observer and a test can wait for the notification it expects.
class DaemonSubject : public DaemonSocket, public SubjectInterface {
    Q_OBJECT

public:
    using DaemonSocket::DaemonSocket;

signals:
    void observersNotified(const QVariantMap& data);

protected:
    void AfterNotifying(const QVariantMap& data) override { emit observersNotified(data); }
};

}  // namespace Corvel
