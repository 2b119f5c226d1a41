#include "core/secrets.h"

#include <QStringList>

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
    if (secret.size() >= kMinimumSecretLength && !secrets().contains(secret)) {
        secrets().append(secret);
    }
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

}  // namespace Corvel
