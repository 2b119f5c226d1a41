#pragma once

#include <QString>

namespace Corvel {

// Secrets (the daemon's API key, the device token, passwords) are registered here as
// soon as the program holds them, and every text bound for a log passes through Redact.
//
// Registrations are counted: each RegisterSecret is undone by one ForgetSecret, and a text
// stays secret while any registration of it is left. A holder that goes forgets what it
// registered, so the register holds only the secrets of the living and never hides less
// than they hold.
void RegisterSecret(const QString& secret);
void ForgetSecret(const QString& secret);
// How many different texts are registered.
qsizetype RegisteredSecretCount();

// The text with every registered secret replaced by "<redacted>".
QString Redact(QString text);

// One line on the developer's debug channel, with the secrets taken out: replies and
// failures may echo the key.
void WriteDebugLine(const QString& line);

// A secret registered for as long as the object lives; a copy holds a registration of its
// own.
class HeldSecret {
public:
    HeldSecret() = default;
    explicit HeldSecret(const QString& secret) : mSecret(secret) { RegisterSecret(mSecret); }
    HeldSecret(const HeldSecret& other) : HeldSecret(other.mSecret) {}
    HeldSecret& operator=(const HeldSecret& other) {
        RegisterSecret(other.mSecret);  // first, so that holding the same text never lapses
        ForgetSecret(mSecret);
        mSecret = other.mSecret;
        return *this;
    }
    ~HeldSecret() { ForgetSecret(mSecret); }

private:
    QString mSecret;
};

}  // namespace Corvel
