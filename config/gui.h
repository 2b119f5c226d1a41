#pragma once

#include <QString>
#include <QVariantMap>

#include "core/secrets.h"

class QJsonObject;

namespace Corvel {

class DictReader;

// The "gui" section of the daemon's configuration: the daemon's own web interface and
// REST listener. The password and the API key are registered as secrets when read, for as
// long as the record lives, so that no log shows them; GetText holds both and must not be
// logged.
class Gui {
public:
    // Reads the section; a value of the wrong kind throws. A section without "apiKey" gets
    // a new key.
    explicit Gui(const QVariantMap& dict);
    // The same from the parsed document.
    explicit Gui(const QJsonObject& object);

    // The section for the daemon: the ten keys, unknown keys included.
    QVariantMap GetDict() const;
    // See recordfields.h.
    template <class Fields>
    void PutFields(Fields& fields) const;
    QString GetText() const;

    // 32 characters drawn uniformly from A-Z, a-z and 0-9 by the system's secure generator.
    static QString GenerateAPIKey();

    QString address;
    QString apiKey;
    bool debugging = false;
    bool enabled = false;
    bool insecureAdminAccess = false;
    bool insecureSkipHostcheck = false;
    QString password;
    QString theme;
    QString user;
    bool useTLS = false;
    QVariantMap unknownKeys;

private:
    void read(DictReader& reader);

    HeldSecret mPasswordSecret;
    HeldSecret mApiKeySecret;
};

}  // namespace Corvel
