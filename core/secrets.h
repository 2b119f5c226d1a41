#pragma once

#include <QString>

namespace Corvel {

// Secrets (the daemon's API key, the device token, passwords) are registered here as
// soon as the program holds them, and every text bound for a log passes through Redact.
void RegisterSecret(const QString& secret);
void ForgetSecret(const QString& secret);

// The text with every registered secret replaced by "<redacted>".
QString Redact(QString text);

// One line on the developer's debug channel, with the secrets taken out: replies and
// failures may echo the key.
void WriteDebugLine(const QString& line);

}  // namespace Corvel
