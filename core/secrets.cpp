#include "core/secrets.h"

#include <QStringList>

#include <algorithm>
#include "platform/debugoutput.h"

namespace Corvel {

namespace {
// Very short values would blank out ordinary words; nothing secret is that short.
constexpr qsizetype kMinimumSecretLength = 4;

QStringList& secrets() {
    static QStringList list;
    return list;
}
}  // namespace

void RegisterSecret(const QString& secret) {
    if (secret.size() < kMinimumSecretLength || secrets().contains(secret)) {
        return;
    }
    // Longest first: a secret that holds another must be replaced whole, or the part
    // around the shorter one would still show.
    const auto longer =
        std::find_if(secrets().cbegin(), secrets().cend(),
                     [&secret](const QString& s) { return s.size() < secret.size(); });
    secrets().insert(longer - secrets().cbegin(), secret);
}

void ForgetSecret(const QString& secret) {
    secrets().removeAll(secret);
}

QString Redact(QString text) {
    for (const QString& secret : std::as_const(secrets())) {
        text.replace(secret, QStringLiteral("<redacted>"));
    }
    return text;
}

void WriteDebugLine(const QString& line) {
    Platform::DebugOutput::Write(Redact(line));
}

}  // namespace Corvel
