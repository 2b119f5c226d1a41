/*
 * Checks the texts the settings deal with (device IDs, IPv4 and IPv6 addresses, ports, discovery
 * and relay server addresses, numbers typed into fields) and makes new folder IDs. Each pattern
 * check builds its expression through anchored and tests it with matchesWhole, so the whole text
 * must match. The expressions are function-local statics, compiled on first use and reused after.
 * GenerateFolderID and IsThisDevice both read mMyID, so their results depend on it having been set
 * first.
 */
#include "core/identifiers.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <chrono>

#include "core/extensions.h"

namespace Corvel {

QString mMyID;

namespace {

// A plain match is enough only because every expression passed here comes from anchored; an
// unanchored one would accept a match inside longer text.
bool matchesWhole(const QRegularExpression& expression, const QString& text) {
    return expression.match(text).hasMatch();
}

QRegularExpression anchored(const QString& pattern,
                            QRegularExpression::PatternOptions options = {}) {
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern), options);
}

// Shared by IsDeviceId and VerifyMachineId, so both accept exactly the same texts.
const QRegularExpression& deviceIdExpression() {
    static const QRegularExpression expression =
        anchored(QStringLiteral("[A-Z0-9]{7}(?:-[A-Z0-9]{7}){7}"));
    return expression;
}

// c is one colon not followed by another, and d is "::" not followed by a third colon, so ":::"
// never matches. The first seven branches end in an embedded IPv4 address, the last eight are hex
// groups only. For example, "::1" matches through d + leading(6).
QString ipv6Pattern() {
    const QString h = QStringLiteral("[0-9a-f]{1,4}");
    const QString c = QStringLiteral("(?::(?!:))");
    const QString d = QStringLiteral("(?:::(?!:))");
    const QString octet = QStringLiteral("(?:25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]\\d|\\d)");
    const QString v4 = octet + QStringLiteral("(?:\\.") + octet + QStringLiteral("){3}");
    const auto groups = [&](int min, int max) {  // (?:h c){min,max}
        return QStringLiteral("(?:%1%2){%3,%4}").arg(h, c).arg(min).arg(max);
    };
    const auto leading = [&](int max) {  // optional run of up to max+1 groups before "::"
        return QStringLiteral("(?:%1%2)?").arg(groups(0, max), h);
    };
    const QStringList branches = {
        QStringLiteral("(?:%1%2){6}").arg(h, c) + v4,
        leading(4) + d + v4,
        leading(3) + d + QStringLiteral("(?:%1%2)?").arg(h, c) + v4,
        leading(2) + d + groups(0, 2) + v4,
        leading(1) + d + groups(0, 3) + v4,
        QStringLiteral("(?:%1){0,1}").arg(h) + d + groups(0, 4) + v4,
        d + groups(0, 5) + v4,
        QStringLiteral("(?:%1%2){7}").arg(h, c) + h,
        leading(6) + d,
        leading(5) + d + QStringLiteral("(?:%1)?").arg(h),
        leading(4) + d + leading(1),
        leading(3) + d + leading(2),
        leading(2) + d + leading(3),
        leading(1) + d + leading(4),
        QStringLiteral("(?:%1)?").arg(h) + d + leading(5),
        d + leading(6),
    };
    return QStringLiteral("(?:") + branches.join(u'|') + u')';
}

bool hasPrefix(const QString& text, std::initializer_list<const char*> prefixes) {
    if (text == QLatin1String("default")) {
        return true;
    }
    for (const char* prefix : prefixes) {
        if (text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

}  // namespace

QString GenerateFolderID() {
    const QDateTime now = QDateTime::currentDateTime();
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    // Both clocks go into the seed, so two IDs made in the same millisecond still differ through
    // the nanosecond count.
    const QString seed = mMyID + now.toString(Qt::ISODateWithMs) + QString::number(nanoseconds);
    const QString hex = QString::fromLatin1(
        QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Md5).toHex());
    // The MD5 digest gives 32 hex digits; digits 0–6 and 7–13 form the first two groups.
    return hex.left(7) + u'-' + hex.mid(7, 7) + u'-' + mMyID.left(7);
}

bool IsDeviceId(const QString& text) {
    // Eight groups of seven plus seven dashes is 63 characters; the length test rejects other
    // lengths before the expression runs.
    return text.size() == 63 && matchesWhole(deviceIdExpression(), text);
}

bool VerifyMachineId(const QString& text) {
    return matchesWhole(deviceIdExpression(), text);
}

bool IsThisDevice(const QString& deviceID) {
    return !mMyID.isEmpty() && deviceID.compare(mMyID, Qt::CaseInsensitive) == 0;
}

QString splitDeviceID(const QString& text) {
    if (text.size() != 63) {
        return {};
    }
    // The first 32 characters are four groups, each with its trailing "-", so the line break comes
    // after the fourth dash.
    return text.left(32) + CR() + text.mid(32);
}

bool VerifyIPv4(const QString& text) {
    static const QRegularExpression expression =
        anchored(QStringLiteral("(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}"
                                "(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)"));
    return matchesWhole(expression, text);
}

bool VerifyIPv6(const QString& text) {
    static const QRegularExpression expression =
        anchored(ipv6Pattern(), QRegularExpression::CaseInsensitiveOption);
    if (text.isEmpty()) {
        return false;
    }
    // Only the first '[' and the first ']' are removed, wherever they stand; any other bracket
    // stays and fails the match.
    QString address = text;
    const qsizetype open = address.indexOf(u'[');
    if (open >= 0) {
        address.remove(open, 1);
    }
    const qsizetype close = address.indexOf(u']');
    if (close >= 0) {
        address.remove(close, 1);
    }
    return matchesWhole(expression, address);
}

bool VerifyPort(const QString& text) {
    // At most five digits, so toInt cannot overflow. Then "0" and "65536" fail the range test,
    // while "00080" reads as 80 and passes.
    static const QRegularExpression digits = anchored(QStringLiteral("[0-9]{1,5}"));
    if (!matchesWhole(digits, text)) {
        return false;
    }
    const int port = text.toInt();
    return port >= 1 && port <= 65535;
}

bool VerifyDiscoveryAddress(const QString& text) {
    return hasPrefix(text, {"tcp://", "quic://", "dynamic+https://", "tcp4://", "tcp6://",
                            "http://", "https://"});
}

bool VerifyRelayAddress(const QString& text) {
    return hasPrefix(text,
                     {"tcp://", "quic://", "dynamic+https://", "tcp4://", "tcp6://", "relay://"});
}

bool IsStringIntegerValue(const QString& text) {
    static const QRegularExpression integer = anchored(QStringLiteral("[+-]?[0-9]+"));
    if (!matchesWhole(integer, text)) {
        return false;
    }
    bool ok = false;
    // The expression accepts any number of digits, so toLongLong decides the range:
    // "9223372036854775808" fails.
    text.toLongLong(&ok);
    return ok;
}

std::optional<double> NumericValue(const QString& text) {
    static const QRegularExpression number =
        anchored(QStringLiteral("\\s*[+-]?[0-9]+(?:\\.[0-9]*)?\\s*"));
    if (!matchesWhole(number, text)) {
        return std::nullopt;
    }
    // The whole part decides the range, as a record reading the number would.
    const QString trimmed = text.trimmed();
    bool inRange = false;
    // section takes the sign and the digits before the first '.'. For " -12.5 " the whole part is
    // "-12", which is in range, and the value is -12.5.
    trimmed.section(u'.', 0, 0).toLongLong(&inRange);
    if (!inRange) {
        return std::nullopt;
    }
    const double value = trimmed.toDouble();
    return value;
}

}  // namespace Corvel
