/*
 * Converts single JSON values of a reply into typed values and throws when a value has the wrong
 * kind, which stops the caller's reading of that reply. Null maps to the kind's empty value,
 * except where an object is expected. The Read overloads assign these conversions to a field, and
 * the header's Take and TakeOrReset call them key by key.
 */
#include "polling/replyvalues.h"

#include "config/jsonreaders.h"
#include "core/exceptions.h"
#include "core/formatting.h"

namespace Corvel {
namespace ReplyValue {

namespace {

// Example: key "uptime" with "a number" gives the message: The value of "uptime" is not a number.
[[noreturn]] void wrongKind(const QString& key, const char* expected) {
    throw TypeMismatchException(
        QStringLiteral("The value of \"%1\" is not %2").arg(key, QLatin1String(expected)));
}

}  // namespace

// Texts and booleans are read straight from the JSON value: the way through QVariant
// costs a conversion per value, which a reply of a thousand devices pays many times.
QString Text(const QJsonValue& value, const QString& key) {
    if (value.isString()) {
        return value.toString();
    }
    // Any value that is neither a string nor null throws, including an undefined one.
    if (!value.isNull()) {
        wrongKind(key, "a text");
    }
    return {};
}

qint64 Integer(const QJsonValue& value, const QString& key) {
    // Goes through a QVariant so that the configuration's integer reader applies the same rules
    // here.
    return Json::ReadInteger(value.toVariant(), key);
}

double Double(const QJsonValue& value, const QString& key) {
    if (value.isNull()) {
        return 0.0;
    }
    // Qt keeps every JSON number as a double, so integers pass this test too.
    if (!value.isDouble()) {
        wrongKind(key, "a number");
    }
    return value.toDouble();
}

bool Boolean(const QJsonValue& value, const QString& key) {
    if (value.isBool()) {
        return value.toBool();
    }
    if (!value.isNull()) {
        wrongKind(key, "true or false");
    }
    return false;
}

QDateTime Date(const QJsonValue& value, const QString& key) {
    return DateFromString(Text(value, key));
}

QJsonObject Object(const QJsonValue& value, const QString& key) {
    // Null throws its own exception, separate from the wrong-kind one.
    if (value.isNull()) {
        throw NilObjectException(QStringLiteral("The value of \"%1\" is null").arg(key));
    }
    if (!value.isObject()) {
        wrongKind(key, "an object");
    }
    return value.toObject();
}

QJsonArray Array(const QJsonValue& value, const QString& key) {
    // An undefined value, as read for a missing key, counts like null and gives an empty array.
    if (value.isNull() || value.isUndefined()) {
        return {};
    }
    if (!value.isArray()) {
        wrongKind(key, "an array");
    }
    return value.toArray();
}

void Read(const QJsonValue& value, const QString& key, QString& into) {
    into = Text(value, key);
}

void Read(const QJsonValue& value, const QString& key, qint64& into) {
    into = Integer(value, key);
}

void Read(const QJsonValue& value, const QString& key, double& into) {
    into = Double(value, key);
}

void Read(const QJsonValue& value, const QString& key, bool& into) {
    into = Boolean(value, key);
}

void Read(const QJsonValue& value, const QString& key, QDateTime& into) {
    into = Date(value, key);
}

void Read(const QJsonValue& value, const QString& key, std::optional<QVariantMap>& into) {
    // Null empties the optional; anything else must be an object, which is converted to a map.
    if (value.isNull()) {
        into.reset();
        return;
    }
    into = Object(value, key).toVariantMap();
}

}  // namespace ReplyValue
}  // namespace Corvel
