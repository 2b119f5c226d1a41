#include "core/secrets.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include "platform/debugoutput.h"

namespace Corvel {

namespace {
// Very short values would blank out ordinary words; nothing secret is that short.
constexpr qsizetype kMinimumSecretLength = 4;

struct Register {
    // Longest first: a secret that holds another must be replaced whole, or the part
    // around the shorter one would still show.
    QStringList byLength;
    QHash<QString, qint64> holders;
};

Register& secrets() {
    static Register secrets;
    return secrets;
}
}  // namespace

void RegisterSecret(const QString& secret) {
    // Made before the first holder is complete, so that it outlives every static holder.
    Register& known = secrets();
    if (secret.size() < kMinimumSecretLength || known.holders[secret]++ > 0) {
        return;
    }
    const auto longer =
        std::find_if(known.byLength.cbegin(), known.byLength.cend(),
                     [&secret](const QString& s) { return s.size() < secret.size(); });
    known.byLength.insert(longer - known.byLength.cbegin(), secret);
}

void ForgetSecret(const QString& secret) {
    if (secret.size() < kMinimumSecretLength) {
        return;
    }
    Register& known = secrets();
    const auto it = known.holders.find(secret);
    if (it == known.holders.end() || --it.value() > 0) {
        return;
    }
    known.holders.erase(it);
    known.byLength.removeOne(secret);
}

qsizetype RegisteredSecretCount() {
    return secrets().byLength.size();
}

QString Redact(QString text) {
    for (const QString& secret : std::as_const(secrets().byLength)) {
        text.replace(secret, QStringLiteral("<redacted>"));
    }
    return text;
}

void WriteDebugLine(const QString& line) {
    Platform::DebugOutput::Write(Redact(line));
}

}  // namespace Corvel
